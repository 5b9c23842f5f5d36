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
#define KD_ComPortSave 0x27d
#define KD_UnloadSlot 0x285
#define KD_BeforeRemoval 0x286
#define KD_PopupEntrySS 0x28a
#define KD_PopupEntrySP 0x28c
#define KD_ResumePoint 0x28e
#define KD_OverlayVector 0x292
#define KD_KernelFlags 0x296
#define KD_SavedMouseHandler 0x298
#define KD_SwapFileAttr 0x29e
#define KD_InDosPtr 0x2a0
#define KD_ProgramParas 0x2a4
#define KD_XmsEntry 0x2a6
#define KD_CritErrPtr 0x2aa
#define KD_CurrentSlotOffset 0x2ae
#define KD_RequestLifetime 0x2b0
#define KD_InPopup 0x2b2
#define KD_XmsMove 0x2b3
#define KD_MsgSwapIn 0x2c3
#define KD_MsgSwapOut 0x2d2
#define KD_MsgFatal 0x2e2
#define KD_CurrentProc 0x331
#define KD_CurrentSlotIndex 0x335
#define KD_SIZE 0x337
#define KS_KernelStack 0x0
#define KS_KernelStackTop 0x400
#define KS_SwapError 0x402
#define KS_Remaining 0x404
#define KS_ReturnScratch 0x408
#define KS_ImageInMemory 0x40c
#define KS_NetLoggedInAtStart 0x40d
#define KS_CritErrKnown 0x40e
#define KS_ChainVectors 0x40f
#define KS_CritErrCode 0x43b
#define KS_ProgramDS 0x43c
#define KS_ProgramDTA 0x43e
#define KS_ProgramPSP 0x442
#define KS_EnhancedKeyboard 0x444
#define KS_FailAllowed 0x445
#define KS_BusyBits 0x446
#define KS_IntSS 0x448
#define KS_IntSP 0x44a
#define KS_IntPSP 0x44c
#define KS_IntDTA 0x44e
#define KS_IntBreak 0x452
#define KS_LineCells 0x453
#define KS_LineColumns 0x4f3
#define KS_LineMode 0x4f4
#define KS_LinePage 0x4f5
#define KS_LineCursor 0x4f6
#define KS_McbType 0x4f8
#define KS_McbSize 0x4f9
#define KS_HookReturn 0x4fb
#define KS_LightSave 0x527
#define KS_LineCrtc 0x537
#define KS_RegionVectors 0x539
#define KS_RegionVectorCount 0x589
#define KS_IrqMasks 0x58a
#define KS_ErrorInfo 0x58c
#define KS_SIZE 0x5a2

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
