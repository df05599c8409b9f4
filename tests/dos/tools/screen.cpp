// SCREEN.COM, a helper of the DOS tests: it sets up and records the
// screen around a run of another program.
//
//   SCREEN MODE hh          sets video mode hh (hexadecimal) by int 10h
//   SCREEN FONT8            loads the 8 by 8 font (int 10h AX=1112h): 50
//                           rows on a VGA, 43 on an EGA
//   SCREEN PAGE n           shows display page n
//   SCREEN FILL seg row col fills the 32 KiB of screen memory at segment
//                           seg (hexadecimal) with a known pattern and puts
//                           the active page's cursor at row, col (0 to
//                           255 each, also off the screen)
//   SCREEN SAVE seg file    writes those 32 KiB, then what the BIOS says
//                           of the screen (see saveTail)
//
// The segments are given, not looked up, so that the tests and not this
// tool say which screen memory is shown. The tool shows nothing itself.
// ERRORLEVEL 0 when done, 3 for a command it does not know, 4 when the
// file can't be written.
#include <cstdint>

#include "machine.hpp"

extern "C" const unsigned char psp_command_tail[128];

namespace {

constexpr std::uint16_t memoryBytes = 0x8000;
constexpr std::uint8_t badCommand = 3;
constexpr std::uint8_t writeFailed = 4;

// Behind the memory, SAVE writes 14 bytes: the active page's cursor (row,
// column), the mode (40:49h), the active page (40:62h), the columns
// (40:4Ah, a word, low byte first), the rows less one (40:84h), a zero
// byte, the page's start (40:4Eh), the CRT controller's port (40:63h) and
// the equipment word (40:10h).
constexpr std::uint16_t saveTail = 14;
constinit char saved[saveTail] = {};

// The pattern's word at byte offset 2 * i: a printable character that is
// never a blank, on an attribute from 10h to 6Fh (never 07h). Cells one
// row of 40, 80 or 132 columns apart differ, so a row moved up shows. The
// host tests compute it too.
std::uint16_t pattern_cell(std::uint16_t i) noexcept {
    const auto character = static_cast<std::uint16_t>(0x21 + i % 94);
    const auto attribute = static_cast<std::uint16_t>(0x10 + i / 3 % 0x60);
    return static_cast<std::uint16_t>(attribute << 8 | character);
}

std::uint16_t peek(std::uint16_t segment, std::uint16_t at) noexcept {
    std::uint16_t value = 0;
    asm volatile("movw %1, %%fs\n\tmovw %%fs:(%2), %0" : "=r"(value) : "r"(segment), "b"(at) : "memory");
    return value;
}

void video_call(std::uint16_t ax, std::uint16_t bx) noexcept {
    asm volatile("pushl %%ebp\n\tint $0x10\n\tpopl %%ebp" : "+a"(ax), "+b"(bx) : : "cx", "dx", "cc", "memory");
}

// Creates (or empties) a file for writing; the name ends in a zero byte.
dos::Result create(const char* name) noexcept {
    std::uint16_t ax = 0x3C00;
    std::uint8_t carry = 0;
    const auto dx = static_cast<std::uint16_t>(reinterpret_cast<__UINTPTR_TYPE__>(name));
    asm volatile("int $0x21\n\tsetc %1" : "+a"(ax), "=qm"(carry) : "c"(std::uint16_t{0}), "d"(dx) : "memory", "cc");
    return {ax, carry != 0};
}

// Writes the 32 KiB at segment to a file, through a buffer in the
// program's own segment.
bool write_memory(std::uint16_t file, std::uint16_t segment) noexcept {
    constexpr std::uint16_t bufferSize = 512;
    static constinit char buffer[bufferSize] = {};
    for (std::uint32_t from = 0; from < memoryBytes; from += bufferSize) {
        for (std::uint16_t i = 0; i < bufferSize; i = static_cast<std::uint16_t>(i + 2)) {
            const std::uint16_t value = peek(segment, static_cast<std::uint16_t>(from + i));
            buffer[i] = static_cast<char>(value & 0xFF);
            buffer[i + 1] = static_cast<char>(value >> 8);
        }
        const dos::Result put = dos::write(file, buffer, bufferSize);
        if (put.failed || put.value != bufferSize) {
            return false;
        }
    }
    return true;
}

// The command tail, split at blanks into at most four words, each ended
// by a zero byte in a copy of the tail.
struct Words {
    char text[128];
    const char* word[4];
    int count;
};
constinit Words words = {};

void split_tail() noexcept {
    const std::uint8_t length = psp_command_tail[0] < 126 ? psp_command_tail[0] : 126;
    bool inWord = false;
    for (std::uint8_t i = 0; i < length; ++i) {
        const char c = static_cast<char>(psp_command_tail[1 + i]);
        if (c == '\r') {
            break;
        }
        if (c == ' ' || c == '\t') {
            words.text[i] = '\0';
            inWord = false;
            continue;
        }
        words.text[i] = c;
        if (!inWord && words.count < 4) {
            words.word[words.count++] = &words.text[i];
        }
        inWord = true;
    }
}

bool is_word(const char* word, const char* upper) noexcept {
    for (; *upper != '\0'; ++word, ++upper) {
        const char c = *word >= 'a' && *word <= 'z' ? static_cast<char>(*word - 'a' + 'A') : *word;
        if (c != *upper) {
            return false;
        }
    }
    return *word == '\0';
}

// A number below 10000h in that base (10 or 16), or -1.
std::int32_t number(const char* word, std::int32_t base) noexcept {
    std::int32_t n = 0;
    if (*word == '\0') {
        return -1;
    }
    for (; *word != '\0'; ++word) {
        const char c = *word >= 'a' && *word <= 'z' ? static_cast<char>(*word - 'a' + 'A') : *word;
        std::int32_t digit = 0;
        if (c >= '0' && c <= '9') {
            digit = c - '0';
        } else if (c >= 'A' && c <= 'F') {
            digit = c - 'A' + 10;
        } else {
            return -1;
        }
        if (digit >= base || n >= 0x10000) {
            return -1;
        }
        n = n * base + digit;
    }
    return n < 0x10000 ? n : -1;
}

void fill(std::uint16_t segment, std::uint8_t row, std::uint8_t col) noexcept {
    for (std::uint16_t i = 0; i < memoryBytes / 2; ++i) {
        video::put(segment, static_cast<std::uint16_t>(i * 2), pattern_cell(i));
    }
    bios::cursor_set(bios::data_byte(0x62), {row, col});
}

void put_word(char* at, std::uint16_t value) noexcept {
    at[0] = static_cast<char>(value & 0xFF);
    at[1] = static_cast<char>(value >> 8);
}

bool save(std::uint16_t segment, const char* name) noexcept {
    const std::uint8_t page = bios::data_byte(0x62);
    const bios::Cursor cursor = bios::cursor_get(page);
    saved[0] = static_cast<char>(cursor.row);
    saved[1] = static_cast<char>(cursor.column);
    saved[2] = static_cast<char>(bios::data_byte(0x49));
    saved[3] = static_cast<char>(page);
    put_word(saved + 4, bios::data_word(0x4A));
    saved[6] = static_cast<char>(bios::data_byte(0x84));
    saved[7] = 0;
    put_word(saved + 8, bios::data_word(0x4E));
    put_word(saved + 10, bios::data_word(0x63));
    put_word(saved + 12, bios::data_word(0x10));

    const dos::Result file = create(name);
    if (file.failed) {
        return false;
    }
    const bool memoryWritten = write_memory(file.value, segment);
    const dos::Result put = dos::write(file.value, saved, saveTail);
    const dos::Result closed = dos::close(file.value);
    return memoryWritten && !put.failed && put.value == saveTail && !closed.failed;
}

std::uint8_t command() noexcept {
    const int n = words.count;
    const auto arg = [](int i, std::int32_t base) { return number(words.word[i], base); };
    if (n == 2 && is_word(words.word[0], "MODE") && arg(1, 16) >= 0 && arg(1, 16) < 0x100) {
        video_call(static_cast<std::uint16_t>(arg(1, 16)), 0);
        return 0;
    }
    if (n == 1 && is_word(words.word[0], "FONT8")) {
        video_call(0x1112, 0);
        return 0;
    }
    if (n == 2 && is_word(words.word[0], "PAGE") && arg(1, 10) >= 0 && arg(1, 10) < 8) {
        video_call(static_cast<std::uint16_t>(0x0500 | arg(1, 10)), 0);
        return 0;
    }
    if (n == 3 && is_word(words.word[0], "SAVE") && arg(1, 16) >= 0) {
        return save(static_cast<std::uint16_t>(arg(1, 16)), words.word[2]) ? 0 : writeFailed;
    }
    if (n == 4 && is_word(words.word[0], "FILL") && arg(1, 16) >= 0) {
        const std::int32_t row = arg(2, 10);
        const std::int32_t col = arg(3, 10);
        if (row >= 0 && row < 256 && col >= 0 && col < 256) {
            fill(static_cast<std::uint16_t>(arg(1, 16)), static_cast<std::uint8_t>(row),
                 static_cast<std::uint8_t>(col));
            return 0;
        }
    }
    return badCommand;
}

}  // namespace

extern "C" [[noreturn]] void dos_main() {
    split_tail();
    dos::exit(command());
}
