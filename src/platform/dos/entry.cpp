// The first instruction of a .COM program, at offset 100h. DOS starts it
// with CS = DS = ES = SS = the program segment prefix and SP near the end
// of the segment, but leaves the high half of ESP, the direction flag and
// the memory behind the loaded image as they happen to be. Compiled code
// uses ESP and expects uninitialised data to be zero, so this sets them
// up before any of it runs, then calls dos_main, which never returns.

extern "C" {
[[noreturn]] void dos_main();

// __bss_start and __bss_end come from the linker script.

[[gnu::naked, gnu::section(".text.entry"), gnu::used]] void dos_entry() {
    asm("cld\n\t"
        "movzwl %sp, %esp\n\t"
        "andl $-16, %esp\n\t"
        "movw $__bss_start, %di\n\t"
        "movw $__bss_end, %cx\n\t"
        "subw %di, %cx\n\t"
        "xorb %al, %al\n\t"
        "rep stosb\n\t"
        "calll dos_main\n\t");
}
}
