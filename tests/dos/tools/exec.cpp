// EXEC.COM, a helper of the DOS tests: it starts a program through DOS's
// EXEC call (int 21h function 4Bh) with a command tail of its own choosing,
// as DOS's COMMAND.COM does, and ends with that program's exit status.
//
//   EXEC KEEP program tail      the program inherits every handle
//   EXEC CLOSE1 program tail    handle 1 (standard output) is closed first
//   EXEC NOCR program tail      as KEEP, but the tail fills all 127 bytes
//                               behind the length, with no CR: blanks,
//                               then the text, which ends at the last byte
//   EXEC STD program tail       as KEEP, with the direction flag set
//   EXEC ESP program tail       as KEEP, with the high half of ESP not 0
//   EXEC STDESP program tail    both (DOS passes both on as they are)
//   EXEC TTY program tail       as KEEP, with int 10h hooked: behind the
//                               program's output it writes "TTY n m" to
//                               standard output, n the BIOS teletype calls
//                               (AH 0Eh) made, m those of them whose BH was
//                               not the active page or BL not 07h
//
// The tail handed over is everything behind the one blank that follows the
// program's name, as typed but for blanks at its end (the shell leaves the
// one before a redirection): "EXEC KEEP FOLIAN.COM /ABC" gives the tail
// "/ABC", with no blank in front. ERRORLEVEL is the program's; 250
// when the command is not understood, 251 when the EXEC call fails.
#include <cstdint>

#include "machine.hpp"

extern "C" const unsigned char psp_command_tail[128];

// The int 10h hook: the vector it replaced (offset, segment), and what it
// counted. Reached through CS, whatever the caller's DS.
extern "C" {
[[gnu::used]] constinit std::uint16_t oldInt10[2] = {};
[[gnu::used]] constinit std::uint16_t ttyCalls = 0;
[[gnu::used]] constinit std::uint16_t ttyWrong = 0;

// Counts each teletype call, and those whose page (BH) is not the active
// one (40:62h) or whose colour (BL) is not light grey, then goes on to the
// BIOS. Changes no register and no flag that the BIOS is given.
[[gnu::naked, gnu::used]] void tty_hook() {
    asm("pushfw\n\t"
        "cmpb $0x0E, %ah\n\t"
        "jne 2f\n\t"
        "incw %cs:ttyCalls\n\t"
        "pushw %ds\n\t"
        "pushw %ax\n\t"
        "movw $0x40, %ax\n\t"
        "movw %ax, %ds\n\t"
        "movb 0x62, %al\n\t"
        "cmpb %al, %bh\n\t"
        "popw %ax\n\t"
        "popw %ds\n\t"
        "jne 1f\n\t"
        "cmpb $0x07, %bl\n\t"
        "je 2f\n"
        "1:\n\t"
        "incw %cs:ttyWrong\n"
        "2:\n\t"
        "popfw\n\t"
        "ljmpw *%cs:oldInt10");
}
}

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

// The start state the program is given: the direction flag set, and what
// is or-ed into the high half of ESP.
constinit bool directionDown = false;
constinit std::uint32_t espHigh = 0;

// Sets the int 10h vector to the hook, keeping the old one; and back.
void hook_int10() noexcept {
    std::uint16_t es = 0;
    std::uint16_t bx = 0;
    asm volatile("pushw %%es\n\tint $0x21\n\tmovw %%es, %0\n\tpopw %%es"
                 : "=r"(es), "=b"(bx)
                 : "a"(std::uint16_t{0x3510})
                 : "cc", "memory");
    oldInt10[0] = bx;
    oldInt10[1] = es;
    asm volatile("int $0x21" : : "a"(std::uint16_t{0x2510}), "d"(&tty_hook) : "cc", "memory");
}

void unhook_int10() noexcept {
    asm volatile("pushw %%ds\n\tmovw %%cx, %%ds\n\tint $0x21\n\tpopw %%ds"
                 :
                 : "a"(std::uint16_t{0x2510}), "d"(oldInt10[0]), "c"(oldInt10[1])
                 : "cc", "memory");
}

// Writes number in decimal to standard output.
void write_number(std::uint16_t number) noexcept {
    char digits[5];
    std::uint8_t n = 0;
    do {
        digits[4 - n++] = static_cast<char>('0' + number % 10);
        number = static_cast<std::uint16_t>(number / 10);
    } while (number != 0);
    static_cast<void>(dos::write(1, digits + 5 - n, n));
}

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
    std::uint32_t ecx = espHigh;
    std::uint32_t down = directionDown ? 1 : 0;
    // The state asked for is set last, right before the call; the compiled
    // code after it needs the direction flag clear again.
    asm volatile(
        "movl %%ebp, %[ebp]\n\t"
        "movl %%esp, %[esp]\n\t"
        "orl %%ecx, %%esp\n\t"
        "testl %%esi, %%esi\n\t"
        "jz 1f\n\t"
        "std\n"
        "1:\n\t"
        "int $0x21\n\t"
        "cld\n\t"
        "setc %%bl\n\t"
        "movw %%cs, %%cx\n\t"
        "movw %%cx, %%ss\n\t"
        "movl %%cs:%[esp], %%esp\n\t"
        "movw %%cx, %%ds\n\t"
        "movw %%cx, %%es\n\t"
        "movl %[ebp], %%ebp"
        : "+a"(ax), "+b"(bx), "+d"(dx), "+c"(ecx), "+S"(down), [esp] "=m"(savedEsp), [ebp] "=m"(savedEbp)
        :
        : "edi", "memory", "cc");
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
    bool hookTeletype = false;
    if (starts_with_word(at, end, "CLOSE1")) {
        closeOutput = true;
    } else if (starts_with_word(at, end, "NOCR")) {
        noCr = true;
    } else if (starts_with_word(at, end, "STDESP")) {
        directionDown = true;
        espHigh = 0xA5C30000;
    } else if (starts_with_word(at, end, "STD")) {
        directionDown = true;
    } else if (starts_with_word(at, end, "ESP")) {
        espHigh = 0xA5C30000;
    } else if (starts_with_word(at, end, "TTY")) {
        hookTeletype = true;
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
    if (hookTeletype) {
        hook_int10();
    }
    const bool executed = execute();
    if (hookTeletype) {
        unhook_int10();
        static_cast<void>(dos::write(1, "TTY ", 4));
        write_number(ttyCalls);
        static_cast<void>(dos::write(1, " ", 1));
        write_number(ttyWrong);
        static_cast<void>(dos::write(1, "\r\n", 2));
    }
    if (!executed) {
        dos::exit(execFailed);
    }
    dos::exit(child_status());
}
