/* The resident kernel's constants, shared by its assembly code and the C++
   code: stack placement, hook indices and busy bits, flag bits, chain
   replies and the DOS and BIOS fields it reads. The byte offsets of the
   fields of its records are generated from the C++ declarations
   (kernel_data.h) at build time into kernel_layout.h, which includes this
   file (kernel_layout_gen.cpp). */
#ifndef ZEM_KERNEL_CONSTANTS_H
#define ZEM_KERNEL_CONSTANTS_H

/* The kernel's stack: 1 KB below KernelState, from offset 5Ch of the PSP
   (the two file control blocks DOS fills in at the start, the command tail
   and the start-up block, all dead once the program is resident; the
   program's DTA lies in the image, kernel_init.cpp). Below it lie the PSP's
   live fields. */
#define KERNEL_STACK_BOTTOM 0x5C
#define KERNEL_STACK_SIZE 0x400
#define LINE_SAVE_SIZE (2 * 80)   /* the message row on the kernel stack */

/* Hook indices (order of ChainVectors, HookReturn and BusyBits) H_xx and
   busy bits BB_xx of the hooked interrupts, from hooks.def. */
#if defined(__ASSEMBLER__)
#define ZEM_HOOK(tag, vector, index, handler, always) \
  .equ H_##tag, index; .equ BB_##tag, 1 << (index);
#include "resident/kernel/hooks.def"
#undef ZEM_HOOK
#else
#define ZEM_HOOK(tag, vector, index, handler, always) \
  H_##tag = index, BB_##tag = 1 << (index),
enum HookConstant : unsigned {
#include "resident/kernel/hooks.def"
};
#undef ZEM_HOOK
#endif
/* Busy bit of a pop-up being run. */
#define BB_POPUP 0x0800

/* KernelFlags bits. */
#define KF_MOUSE 0x0001
#define KF_SLAVE_PIC 0x0002      /* a second interrupt controller (ports A0h, A1h) */
#define KF_VGA 0x0004            /* a VGA: the CRT controller's index reads back */
#define KF_EMS 0x0008
#define KF_XMS 0x0010
#define KF_HOOKED 0x0020
#define KF_IMAGE_B 0x4000        /* the image out of memory is in XMS half B / SwapTempName */

/* Replies to the chain queries on INT 16h. */
#define CHAIN_HEAD_QUERY 0xF0F0
#define CHAIN_AREA_QUERY 0xE0E0
#define CHAIN_HEAD_REPLY 0x5A0F
#define CHAIN_AREA_REPLY 0x5A0E

/* The BIOS data area (segment BDA_SEG) and the fields the kernel reads. */
#define BDA_SEG 0x40
#define BDA_ComBase 0x00       /* four words: base ports of COM1..COM4 */
#define BDA_ShiftFlags 0x17    /* keyboard shift-flag byte */
#define BDA_CrtcPort 0x63      /* base port of the CRT controller */
#define BDA_Ticks 0x6C         /* timer ticks since midnight (low word first) */
#define BDA_KeyboardFlags3 0x96  /* bit 4: 101/102-key keyboard */
#define BDA_InterApp 0xF0      /* inter-application communication area */

/* The program segment prefix. */
#define PSP_MemoryTop 0x02     /* segment just past the program's block */
#define PSP_Parent 0x16        /* PSP segment of the parent program */
#define PSP_Environment 0x2C   /* segment of the environment block */
#define PSP_CommandTail 0x80

/* A memory control block, one paragraph below the block it describes. */
#define MCB_Type 0             /* 'M' a block follows, 'Z' the last block */
#define MCB_Owner 1            /* PSP segment of the owner, 0 = free */
#define MCB_Size 3             /* paragraphs */
#define MCB_LAST 0x5A

#endif
