/* Byte offsets of the fields of KernelData and KernelState, shared by the
   kernel's assembly code and the C++ declarations in kernel_data.h (which
   checks every value at compile time). */
#ifndef ZEM_KERNEL_LAYOUT_H
#define ZEM_KERNEL_LAYOUT_H

#define KD_PopupProc 0x0
#define KD_PopupStack 0x20
#define KD_SlotBusy 0x40
#define KD_HotKeySlot 0x48
#define KD_HotKeyShift 0xa1
#define KD_VectorHook 0xfa
#define KD_RequestTicks 0x190
#define KD_RequestedSlot 0x192
#define KD_HotKeysEnabled 0x193
#define KD_DosVersion 0x194
#define KD_StoreUnits 0x196
#define KD_SwapSize 0x198
#define KD_StoreHandle 0x19c
#define KD_PageFrame 0x19e
#define KD_SwapFileHandle 0x1a0
#define KD_Spare 0x1a2
#define KD_EmsChosen 0x1a4
#define KD_DiskChosen 0x1a5
#define KD_ShowSwapMessages 0x1a6
#define KD_MessageAttr 0x1a7
#define KD_MessageRow 0x1a8
#define KD_Module 0x1a9
#define KD_RemovalResult 0x1bf
#define KD_ModuleName 0x1c3
#define KD_ModuleLinked 0x1d8
#define KD_RemovalRequested 0x1d9
#define KD_SwapActive 0x1da
#define KD_SwapFileName 0x1db
#define KD_SwapTempName 0x21f
#define KD_HandlerTable 0x263
#define KD_VectorSnapshot 0x27d
#define KD_ComPortSave 0x67d
#define KD_UnloadSlot 0x685
#define KD_BeforeRemoval 0x686
#define KD_PopupEntrySS 0x68a
#define KD_PopupEntrySP 0x68c
#define KD_ResumePoint 0x68e
#define KD_OverlayVector 0x692
#define KD_KernelFlags 0x696
#define KD_SavedMouseHandler 0x698
#define KD_SwapFileAttr 0x69e
#define KD_InDosPtr 0x6a0
#define KD_ProgramParas 0x6a4
#define KD_XmsEntry 0x6a6
#define KD_CritErrPtr 0x6aa
#define KD_CurrentSlotOffset 0x6ae
#define KD_RequestLifetime 0x6b0
#define KD_InPopup 0x6b2
#define KD_XmsMove 0x6b3
#define KD_MsgSwapIn 0x6c3
#define KD_MsgSwapOut 0x6d2
#define KD_MsgFatal 0x6e2
#define KD_CurrentProc 0x731
#define KD_CurrentSlotIndex 0x735
#define KD_SIZE 0x737
#define KS_SwapError 0x0
#define KS_Remaining 0x2
#define KS_ReturnScratch 0x6
#define KS_KernelStack 0xa
#define KS_KernelStackTop 0x10a
#define KS_ImageInMemory 0x10c
#define KS_NetLoggedInAtStart 0x10d
#define KS_CritErrKnown 0x10e
#define KS_ChainVectors 0x10f
#define KS_ProgramVectors 0x13b
#define KS_PopupDosVector 0x16f
#define KS_CritErrCode 0x173
#define KS_ProgramDS 0x174
#define KS_ProgramDTA 0x176
#define KS_ProgramPSP 0x17a
#define KS_EnhancedKeyboard 0x17c
#define KS_FailAllowed 0x17d
#define KS_BusyBits 0x17e
#define KS_IntSS 0x180
#define KS_IntSP 0x182
#define KS_IntPSP 0x184
#define KS_IntDTA 0x186
#define KS_IntBreak 0x18a
#define KS_LineCells 0x18b
#define KS_LineColumns 0x22b
#define KS_LineMode 0x22c
#define KS_LinePage 0x22d
#define KS_LineCursor 0x22e
#define KS_McbType 0x230
#define KS_McbSize 0x231
#define KS_HookReturn 0x233
#define KS_LightSave 0x25f
#define KS_LineCrtc 0x26f
#define KS_SIZE 0x271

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
#define PSP_Environment 0x2C   /* segment of the environment block */
#define PSP_CommandTail 0x80

/* A memory control block, one paragraph below the block it describes. */
#define MCB_Type 0             /* 'M' a block follows, 'Z' the last block */
#define MCB_Owner 1            /* PSP segment of the owner, 0 = free */
#define MCB_Size 3             /* paragraphs */
#define MCB_LAST 0x5A

#endif
