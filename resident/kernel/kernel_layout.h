/* Byte offsets of the fields of KernelData and KernelState, shared by the
   kernel's assembly code and the C++ declarations in kernel_data.h (which
   checks every value at compile time). */
#ifndef ZEM_KERNEL_LAYOUT_H
#define ZEM_KERNEL_LAYOUT_H

#define KD_SlotBusy 0x0
#define KD_HotKeys 0x8
#define KD_VectorHook 0x18
#define KD_RequestTicks 0x86
#define KD_RequestedSlot 0x88
#define KD_HotKeysEnabled 0x89
#define KD_DosVersion 0x8a
#define KD_StoreUnits 0x8c
#define KD_SwapSize 0x8e
#define KD_StoreHandle 0x92
#define KD_PageFrame 0x94
#define KD_SwapFileHandle 0x96
#define KD_Spare 0x98
#define KD_EmsChosen 0x9a
#define KD_DiskChosen 0x9b
#define KD_ShowSwapMessages 0x9c
#define KD_MessageAttr 0x9d
#define KD_MessageRow 0x9e
#define KD_Module 0x9f
#define KD_RemovalResult 0xb5
#define KD_ModuleName 0xb9
#define KD_ModuleLinked 0xce
#define KD_RemovalRequested 0xcf
#define KD_SwapActive 0xd0
#define KD_SwapFileName 0xd1
#define KD_SwapTempName 0xe1
#define KD_ComPortSave 0xf1
#define KD_UnloadSlot 0xf9
#define KD_KernelFlags 0xfa
#define KD_SavedMouseHandler 0xfc
#define KD_SwapFileAttr 0x102
#define KD_InDosPtr 0x104
#define KD_ProgramParas 0x108
#define KD_XmsEntry 0x10a
#define KD_CritErrPtr 0x10e
#define KD_CurrentSlotOffset 0x112
#define KD_RequestLifetime 0x114
#define KD_InPopup 0x116
#define KD_XmsMove 0x117
#define KD_MsgSwapIn 0x127
#define KD_MsgSwapOut 0x136
#define KD_MsgFatal 0x146
#define KD_CurrentSlotIndex 0x195
#define KD_SIZE 0x197
/* The kernel's stack: 1 KB below KernelState, from offset 5Ch of the PSP
   (the two file control blocks DOS fills in at the start, the command tail
   and the start-up block, all dead once the program is resident; the
   program's DTA lies in the image, kernel_init.cpp). Below it lie the PSP's
   live fields. */
#define KERNEL_STACK_BOTTOM 0x5C
#define KERNEL_STACK_SIZE 0x400
#define LINE_SAVE_SIZE (2 * 80)   /* the message row on the kernel stack */
#define KS_KernelStackTop 0x0
#define KS_SwapError 0x2
#define KS_Remaining 0x4
#define KS_ReturnScratch 0x8
#define KS_ImageInMemory 0xc
#define KS_NetLoggedInAtStart 0xd
#define KS_CritErrKnown 0xe
#define KS_ChainVectors 0xf
#define KS_CritErrCode 0x3b
#define KS_ProgramDS 0x3c
#define KS_ProgramDTA 0x3e
#define KS_ProgramPSP 0x42
#define KS_EnhancedKeyboard 0x44
#define KS_FailAllowed 0x45
#define KS_BusyBits 0x46
#define KS_IntSS 0x48
#define KS_IntSP 0x4a
#define KS_IntPSP 0x4c
#define KS_IntDTA 0x4e
#define KS_IntBreak 0x52
#define KS_LineSave 0x53
#define KS_LineColumns 0x55
#define KS_LineMode 0x56
#define KS_LinePage 0x57
#define KS_LineCursor 0x58
#define KS_McbType 0x5a
#define KS_McbSize 0x5b
#define KS_HookReturn 0x5d
#define KS_LightSave 0x89
#define KS_LineCrtc 0x99
#define KS_RegionVectors 0x9b
#define KS_RegionVectorCount 0xeb
#define KS_IrqMasks 0xec
#define KS_ErrorInfo 0xee
#define KS_SIZE 0x104
/* KernelImageData, in the swappable region. */
#define KI_PopupProc 0x0
#define KI_PopupStack 0x20
#define KI_HandlerTable 0x40
#define KI_BeforeRemoval 0x5a
#define KI_PopupEntrySS 0x5e
#define KI_PopupEntrySP 0x60
#define KI_ResumePoint 0x62
#define KI_OverlayVector 0x66
#define KI_SIZE 0x6a

/* ModuleRecord fields. */
#define MR_Name 0
#define MR_Entry 6
#define MR_Older 10
#define MR_Newer 14
#define MR_Owner 18
#define MR_RemovalResult 22

/* VectorHook entries. */
#define VH_Vector 0
#define VH_Previous 1
#define VH_Handler 5
#define VH_Active 9
#define VH_SIZE 10

/* RegionVectors entries. */
#define RV_Vector 0
#define RV_Handler 1
#define RV_SIZE 5

/* XmsMove fields. */
#define XM_Length 0
#define XM_SourceHandle 4
#define XM_SourceOffset 6
#define XM_DestHandle 10
#define XM_DestOffset 12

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
