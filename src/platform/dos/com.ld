/* A flat .COM image: DOS loads it at offset 100h of one segment that also
   holds the data and the stack. The entry comes first. The link makes an
   ELF file; objcopy -O binary writes its loaded sections, from .text to
   .data, as the image. */
ENTRY(dos_entry)

/* The command tail in the program segment prefix: its length, then the
   text, ended by a CR. */
psp_command_tail = 0x80;

SECTIONS
{
    . = 0x100;
    .text : { KEEP(*(.text.entry)) *(.text .text.*) }
    .rodata : { *(.rodata .rodata.*) }
    .data : { *(.data .data.*) }
    /* Program-wide variables are constant-initialised: nothing may need
       a constructor, since no code runs any. Kept, though nothing refers
       to them, so that --gc-sections does not drop them unseen. */
    .init_array : { KEEP(*(.init_array .init_array.* .ctors .ctors.*)) }
    ASSERT(SIZEOF(.init_array) == 0, "a program-wide variable needs a constructor")
    __image_end = .;
    ASSERT(__image_end - 0x100 <= 16384, "the .COM image is larger than 16 KiB")

    .bss (NOLOAD) : { __bss_start = .; *(.bss .bss.* COMMON) __bss_end = .; }
    /* The rest of the segment, below FFFFh, is the stack. */
    ASSERT(__bss_end <= 0xC000, "too little room left for the stack")

    /DISCARD/ : { *(.comment) *(.note .note.*) *(.eh_frame .eh_frame_hdr) }
}
