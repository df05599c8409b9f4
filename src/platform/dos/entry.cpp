// The first instruction of a .COM program, at offset 100h. DOS starts it
// with CS = DS = ES = SS = the program segment prefix and SP near the end
// of the segment, but leaves the high half of ESP, the direction flag and
// the memory behind the loaded image as they happen to be. Compiled code
// uses ESP and expects uninitialised data to be zero, so this sets them
// up before any of it runs, then calls dos_main, which never returns.
//
// The compiled code needs a 386. Before its first 32-bit instruction the
// entry makes sure of one, with 8086 instructions only: flags bits 12-15
// are always set on an 8086 or 8088 and can't be set on a 286 in real
// mode. On an older processor it says so on standard error (the console:
// DOS's shell does not redirect it) and ends with the status of a run
// failure.

#include <cstdint>

#include "exit.hpp"

extern "C" {
[[noreturn]] void dos_main();

// __bss_start and __bss_end come from the linker script.
[[gnu::naked, gnu::section(".text.entry"), gnu::used]] void dos_entry() {
    asm("cld\n\t"
        "pushfw\n\t"
        "popw %%ax\n\t"
        "movw %%ax, %%cx\n\t"
        "andw $0x0FFF, %%ax\n\t"
        "pushw %%ax\n\t"
        "popfw\n\t"
        "pushfw\n\t"
        "popw %%ax\n\t"
        "andw $0xF000, %%ax\n\t"
        "cmpw $0xF000, %%ax\n\t"
        "je 1f\n\t"
        "movw %%cx, %%ax\n\t"
        "orw $0xF000, %%ax\n\t"
        "pushw %%ax\n\t"
        "popfw\n\t"
        "pushfw\n\t"
        "popw %%ax\n\t"
        "pushw %%cx\n\t"
        "popfw\n\t"
        "testw $0xF000, %%ax\n\t"
        "jz 1f\n\t"

        "movzwl %%sp, %%esp\n\t"
        "andl $-16, %%esp\n\t"
        "movw $__bss_start, %%di\n\t"
        "movw $__bss_end, %%cx\n\t"
        "subw %%di, %%cx\n\t"
        "xorb %%al, %%al\n\t"
        "rep stosb\n\t"
        "calll dos_main\n\t"

        "1:\n\t"
        "movw $0x4000, %%ax\n\t"
        "movw $2, %%bx\n\t"
        "movw $(3f - 2f), %%cx\n\t"
        "movw $2f, %%dx\n\t"
        "int $0x21\n\t"
        "movw %0, %%ax\n\t"
        "int $0x21\n\t"
        ".pushsection .rodata.entry, \"a\"\n"
        "2: .ascii \"folian needs an 80386 or later.\\r\\n\"\n"
        "3:\n\t"
        ".popsection"
        :
        : "i"(0x4C00 | static_cast<std::uint8_t>(ExitStatus::run_failed)));
}
}
