// SCREEN.COM, a helper of the DOS tests: it sets up and records the text
// screen around a run of another program.
//
//   SCREEN FILL row col   fills all 80 by 25 cells with a known pattern
//                         and puts the BIOS cursor at row, col
//   SCREEN SAVE file      writes the 4000 bytes of screen memory, then the
//                         cursor's row and column and the screen segment
//                         (two bytes, low first): 4004 bytes
//
// Both use the screen memory that the BIOS equipment word names. The tool
// shows nothing itself. ERRORLEVEL 0 when done, 3 for a command it does
// not know, 4 when the file can't be written.
#include <cstdint>

#include "machine.hpp"

extern "C" const unsigned char psp_command_tail[128];

namespace {

constexpr std::uint16_t columns = 80;
constexpr std::uint16_t rows = 25;
constexpr std::uint16_t cells = columns * rows;
constexpr std::uint16_t monochromeBits = 0x30;
constexpr std::uint8_t badCommand = 3;
constexpr std::uint8_t writeFailed = 4;

// The image SAVE writes: cells (character, attribute), cursor, segment.
constexpr std::uint16_t saveSize = cells * 2 + 4;
constinit char saved[saveSize] = {};

std::uint16_t screen_segment() noexcept {
    return (bios::equipment_word() & monochromeBits) == monochromeBits ? 0xB000 : 0xB800;
}

// The cell of the pattern at row, col: a printable character that is
// never a blank, on an attribute from 10h to 6Fh (never 07h). Both change
// from row to row, so a row moved up shows. The host tests compute it too.
std::uint16_t pattern_cell(std::uint16_t row, std::uint16_t col) noexcept {
    const auto character = static_cast<std::uint16_t>(0x21 + (row * 7 + col) % 94);
    const auto attribute = static_cast<std::uint16_t>(0x10 + (row * 5 + col) % 0x60);
    return static_cast<std::uint16_t>(attribute << 8 | character);
}

std::uint16_t peek(std::uint16_t segment, std::uint16_t at) noexcept {
    std::uint16_t value = 0;
    asm volatile("movw %1, %%fs\n\tmovw %%fs:(%2), %0" : "=r"(value) : "r"(segment), "b"(at) : "memory");
    return value;
}

// Creates (or empties) a file for writing; the name ends in a zero byte.
dos::Result create(const char* name) noexcept {
    std::uint16_t ax = 0x3C00;
    std::uint8_t carry = 0;
    const auto dx = static_cast<std::uint16_t>(reinterpret_cast<__UINTPTR_TYPE__>(name));
    asm volatile("int $0x21\n\tsetc %1" : "+a"(ax), "=qm"(carry) : "c"(std::uint16_t{0}), "d"(dx) : "memory", "cc");
    return {ax, carry != 0};
}

// The command tail, split at blanks into at most three words, each ended
// by a zero byte in a copy of the tail.
struct Words {
    char text[128];
    const char* word[3];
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
        if (!inWord && words.count < 3) {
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

// A decimal number below 256, or -1.
int number(const char* word) noexcept {
    int n = 0;
    if (*word == '\0') {
        return -1;
    }
    for (; *word != '\0'; ++word) {
        if (*word < '0' || *word > '9' || n > 25) {
            return -1;
        }
        n = n * 10 + (*word - '0');
    }
    return n;
}

void fill(std::uint8_t row, std::uint8_t col) noexcept {
    const std::uint16_t segment = screen_segment();
    for (std::uint16_t r = 0; r < rows; ++r) {
        for (std::uint16_t c = 0; c < columns; ++c) {
            video::put(segment, static_cast<std::uint16_t>(r * columns + c), pattern_cell(r, c));
        }
    }
    bios::cursor_set({row, col});
}

bool save(const char* name) noexcept {
    const std::uint16_t segment = screen_segment();
    for (std::uint16_t at = 0; at < cells * 2; at = static_cast<std::uint16_t>(at + 2)) {
        const std::uint16_t value = peek(segment, at);
        saved[at] = static_cast<char>(value & 0xFF);
        saved[at + 1] = static_cast<char>(value >> 8);
    }
    constexpr std::uint16_t tail = cells * 2;
    const bios::Cursor cursor = bios::cursor_get();
    saved[tail] = static_cast<char>(cursor.row);
    saved[tail + 1] = static_cast<char>(cursor.column);
    saved[tail + 2] = static_cast<char>(segment & 0xFF);
    saved[tail + 3] = static_cast<char>(segment >> 8);

    const dos::Result file = create(name);
    if (file.failed) {
        return false;
    }
    const dos::Result put = dos::write(file.value, saved, saveSize);
    const dos::Result closed = dos::close(file.value);
    return !put.failed && put.value == saveSize && !closed.failed;
}

}  // namespace

extern "C" [[noreturn]] void dos_main() {
    split_tail();
    if (words.count == 2 && is_word(words.word[0], "SAVE")) {
        dos::exit(save(words.word[1]) ? 0 : writeFailed);
    }
    if (words.count == 3 && is_word(words.word[0], "FILL")) {
        const int row = number(words.word[1]);
        const int col = number(words.word[2]);
        if (row >= 0 && row < rows && col >= 0 && col < columns) {
            fill(static_cast<std::uint8_t>(row), static_cast<std::uint8_t>(col));
            dos::exit(0);
        }
    }
    dos::exit(badCommand);
}
