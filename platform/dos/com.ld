/* Flat .COM image (linked as ELF, then copied out as binary): PSP at 0,
   start-up block at 100h, then the resident kernel, the swap boundary and
   everything that may be swapped out. */
OUTPUT_FORMAT(elf32-i386)
OUTPUT_ARCH(i386)
ENTRY(_start)

/* Deep enough for the look-up cycle and the toolkit's overlays. */
STACK_SIZE = 0x1000;

SECTIONS
{
  . = 0x100;
  .startup : { KEEP(*(.startup)) }
  __startup_end = .;

  /* The resident kernel's stack: from offset 80h of the PSP (the command
     tail) over the start-up block, both dead once the program is resident
     (resident/kernel/kernel_constants.h). The kernel begins at its top,
     KernelStackEnd (resident/kernel/data.S). */
  . = DEFINED(KernelStackEnd) ? KernelStackEnd : ALIGN(16);
  __kernel_start = .;
  .kernel : {
    KEEP(*(.kernel.head))
    KEEP(*(.kernel.text .kernel.text.*))
    KEEP(*(.kernel.rodata .kernel.rodata.*))
    KEEP(*(.kernel.data .kernel.data.*))
    KEEP(*(.kernel.bss .kernel.bss.*))
  }
  __kernel_end = .;

  . = ALIGN(16);
  SwapRegionStart = .;

  .text : { *(.text .text.*) }
  .rodata : { *(.rodata .rodata.*) }
  .init_array : {
    __init_array_start = .;
    KEEP(*(SORT_BY_INIT_PRIORITY(.init_array.*)))
    KEEP(*(.init_array))
    __init_array_end = .;
  }
  .data : { *(.data .data.*) }

  /* Everything from here on is not stored in the file. */
  __bss_start = .;
  .bss (NOLOAD) : {
    *(.bss .bss.*)
    *(COMMON)
    . = ALIGN(16);
    __stack_bottom = .;
    . += STACK_SIZE;
    __stack_top = .;
  }
  __image_end = .;

  /DISCARD/ : { *(.comment) *(.note*) *(.eh_frame*) *(.fini_array*) *(.dtors*) }
}
ASSERT(__image_end <= 0xFFF0, "program image does not fit into 64 KB")
ASSERT(SIZEOF(.kernel) == 0 || __startup_end <= __kernel_start,
       "the start-up block must end below the kernel")
