// TICKS.COM, the benchmark's clock: writes the time since midnight to
// standard output as two numbers, the BIOS tick count at 0040:006C and
// the count of the timer chip's channel 0 within the tick (0 to 65535,
// rising, 1193182 a second). Run as "TICKS /2" first: it puts channel 0
// into mode 2, whose count falls once per tick (the BIOS's mode 3 passes
// through its count twice a tick, so a reading can't be placed), with the
// same period of 65536, so the BIOS clock keeps its rate.
#include <cstdint>

#include "machine.hpp"

// The command tail at 80h of the program segment prefix (the linker
// script places it): its length, then the text.
extern "C" const unsigned char psp_command_tail[128];

namespace {

std::uint32_t bios_ticks() noexcept {
    std::uint32_t ticks = 0;
    asm volatile("pushw %%fs\n\tmovw $0x40, %%bx\n\tmovw %%bx, %%fs\n\tmovl %%fs:0x6C, %0\n\tpopw %%fs"
                 : "=r"(ticks)
                 :
                 : "bx", "memory");
    return ticks;
}

// Latches channel 0 and reads its count, low byte first.
std::uint16_t timer_count() noexcept {
    std::uint16_t count = 0;
    asm volatile(
        "xorb %%al, %%al\n\toutb %%al, $0x43\n\t"
        "inb $0x40, %%al\n\tmovb %%al, %%ah\n\tinb $0x40, %%al\n\txchgb %%al, %%ah"
        : "=a"(count)
        :
        : "memory");
    return count;
}

// Channel 0, low byte then high byte, mode 2, binary; a count of 0 is 65536.
void timer_mode2() noexcept {
    asm volatile(
        "cli\n\tmovb $0x34, %%al\n\toutb %%al, $0x43\n\t"
        "xorb %%al, %%al\n\toutb %%al, $0x40\n\toutb %%al, $0x40\n\tsti"
        :
        :
        : "ax", "memory");
}

// Decimal digits of value into the end of text; gives the first one.
char* digits(std::uint32_t value, char* end) noexcept {
    do {
        *--end = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    return end;
}

}  // namespace

extern "C" [[noreturn]] void dos_main() {
    const auto* tail = reinterpret_cast<const char*>(psp_command_tail);
    for (std::uint8_t i = 1; i + 1 <= tail[0]; ++i) {
        if (tail[i] == '/' && tail[i + 1] == '2') {
            timer_mode2();
        }
    }
    // A tick that passes between the readings changes the tick count:
    // then the count may belong to either tick, and it is read again.
    std::uint32_t ticks = 0;
    std::uint16_t count = 0;
    for (;;) {
        ticks = bios_ticks();
        count = timer_count();
        if (bios_ticks() == ticks) {
            break;
        }
    }
    char text[24];
    char* const end = text + sizeof text;
    end[-2] = '\r';
    end[-1] = '\n';
    char* first = digits(static_cast<std::uint16_t>(0 - count), end - 2);
    *--first = ' ';
    first = digits(ticks, first);
    static_cast<void>(dos::write(dos::standardOutput, first, static_cast<std::uint16_t>(end - first)));
    dos::exit(0);
}
