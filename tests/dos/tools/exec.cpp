// EXEC.COM, a helper of the DOS tests: it starts a program through DOS's
// EXEC call (int 21h function 4Bh) with a command tail of its own choosing,
// as DOS's COMMAND.COM does, and ends with that program's exit status.
//
//   EXEC KEEP program tail      the program inherits every handle
//   EXEC CLOSE1 program tail    handle 1 (standard output) is closed first
//   EXEC NOCR program tail      as KEEP, but the tail fills all 127 bytes
//                               behind the length, with no CR: blanks,
//                               then the text, which ends at the last byte
//
// The tail handed over is everything behind the one blank that follows the
// program's name, as typed but for blanks at its end (the shell leaves the
// one before a redirection): "EXEC KEEP FOLIAN.COM /ABC" gives the tail
// "/ABC", with no blank in front. ERRORLEVEL is the program's; 250
// when the command is not understood, 251 when the EXEC call fails.
#include <cstdint>

#include "machine.hpp"

extern "C" const unsigned char psp_command_tail[128];

namespace {

constexpr std::uint8_t badCommand = 250;
constexpr std::uint8_t execFailed = 251;

// The program's name (ending in a zero byte) and the tail to hand over
// (its length, the text, a CR), both copied out of this program's tail.
constinit char program[128] = {};
constinit unsigned char childTail[128] = {};

// The EXEC call's parameter block: the environment (0: this program's),
// then far pointers to the tail and the two FCBs.
struct [[gnu::packed]] ExecBlock {
    std::uint16_t environment;
    std::uint16_t tailOffset;
    std::uint16_t tailSegment;
    std::uint16_t fcb1Offset;
    std::uint16_t fcb1Segment;
    std::uint16_t fcb2Offset;
    std::uint16_t fcb2Segment;
};
constinit ExecBlock block = {};
// SS:ESP and EBP across the call: DOS 2 keeps no register but CS and IP.
constinit std::uint32_t savedEsp = 0;
constinit std::uint32_t savedEbp = 0;

std::uint16_t offset_of(const void* p) noexcept {
    return static_cast<std::uint16_t>(reinterpret_cast<__UINTPTR_TYPE__>(p));
}

std::uint16_t own_segment() noexcept {
    std::uint16_t segment = 0;
    asm volatile("movw %%cs, %0" : "=r"(segment));
    return segment;
}

bool starts_with_word(const unsigned char*& at, const unsigned char* end, const char* upper) noexcept {
    const unsigned char* p = at;
    for (; *upper != '\0'; ++p, ++upper) {
        if (p == end) {
            return false;
        }
        const unsigned char c = *p >= 'a' && *p <= 'z' ? static_cast<unsigned char>(*p - 'a' + 'A') : *p;
        if (c != static_cast<unsigned char>(*upper)) {
            return false;
        }
    }
    if (p != end && *p != ' ') {
        return false;
    }
    at = p;
    return true;
}

// Gives back the memory behind this program's 64 KiB, so that DOS has room
// to load the other one (a .COM is given all of it).
bool shrink() noexcept {
    std::uint16_t ax = 0x4A00;
    std::uint8_t carry = 0;
    asm volatile("int $0x21\n\tsetc %1" : "+a"(ax), "=qm"(carry) : "b"(std::uint16_t{0x1000}) : "memory", "cc");
    return carry == 0;
}

bool execute() noexcept {
    const std::uint16_t segment = own_segment();
    block = {0, offset_of(childTail), segment, 0x5C, segment, 0x6C, segment};
    std::uint16_t ax = 0x4B00;
    std::uint16_t bx = offset_of(&block);
    std::uint16_t dx = offset_of(program);
    asm volatile(
        "movl %%ebp, %[ebp]\n\t"
        "movl %%esp, %[esp]\n\t"
        "int $0x21\n\t"
        "setc %%bl\n\t"
        "movw %%cs, %%cx\n\t"
        "movw %%cx, %%ss\n\t"
        "movl %%cs:%[esp], %%esp\n\t"
        "movw %%cx, %%ds\n\t"
        "movw %%cx, %%es\n\t"
        "movl %[ebp], %%ebp"
        : "+a"(ax), "+b"(bx), "+d"(dx), [esp] "=m"(savedEsp), [ebp] "=m"(savedEbp)
        :
        : "ecx", "esi", "edi", "memory", "cc");
    return (bx & 0xFF) == 0;
}

std::uint8_t child_status() noexcept {
    std::uint16_t ax = 0x4D00;
    asm volatile("int $0x21" : "+a"(ax) : : "cc");
    return static_cast<std::uint8_t>(ax & 0xFF);
}

}  // namespace

extern "C" [[noreturn]] void dos_main() {
    const std::uint8_t length = psp_command_tail[0] < 126 ? psp_command_tail[0] : 126;
    const unsigned char* at = psp_command_tail + 1;
    const unsigned char* end = at + length;
    while (at != end && *at == ' ') {
        ++at;
    }
    bool closeOutput = false;
    bool noCr = false;
    if (starts_with_word(at, end, "CLOSE1")) {
        closeOutput = true;
    } else if (starts_with_word(at, end, "NOCR")) {
        noCr = true;
    } else if (!starts_with_word(at, end, "KEEP")) {
        dos::exit(badCommand);
    }
    while (at != end && *at == ' ') {
        ++at;
    }
    std::uint8_t n = 0;
    while (at != end && *at != ' ' && *at != '\r') {
        program[n++] = static_cast<char>(*at++);
    }
    if (n == 0) {
        dos::exit(badCommand);
    }
    if (at != end && *at == ' ') {
        ++at;  // the one blank that ends the name
    }
    std::uint8_t tailLength = 0;
    while (at != end && *at != '\r') {
        childTail[1 + tailLength++] = *at++;
    }
    while (tailLength > 0 && childTail[tailLength] == ' ') {
        --tailLength;
    }
    childTail[0] = tailLength;
    childTail[1 + tailLength] = '\r';
    if (noCr) {
        constexpr std::uint8_t full = sizeof childTail - 1;
        for (std::uint8_t i = full; i > full - tailLength; --i) {
            childTail[i] = childTail[i - (full - tailLength)];
        }
        for (std::uint8_t i = 1; i <= full - tailLength; ++i) {
            childTail[i] = ' ';
        }
        childTail[0] = full;
    }

    if (!shrink()) {
        dos::exit(execFailed);
    }
    if (closeOutput) {
        static_cast<void>(dos::close(1));
    }
    if (!execute()) {
        dos::exit(execFailed);
    }
    dos::exit(child_status());
}
