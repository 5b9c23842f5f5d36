// The resident kernel's shared block (KernelData), its private state
// (KernelState) and the module record of the chain of installed copies.
// KernelData and ModuleRecord are read by other copies of the program and by
// the kernel's assembly code: their layout is fixed and checked below against
// kernel_layout.h, which the assembly includes.
#pragma once
#include <stdint.h>
#include <stddef.h>
#include "resident/kernel/kernel_layout.h"

namespace zem {

#pragma pack(push, 1)

struct FarP {  // offset, then segment
  uint16_t Off, Seg;
};

struct ModuleRecord {
  FarP Name;       // short string
  uint16_t Version;  // 0400h
  FarP Entry;      // RemovalEntry of the owning copy, or nil
  FarP Older;
  FarP Newer;
  FarP Owner;      // the owning copy's KernelData
};

struct VectorHookEntry {
  uint8_t Vector;
  FarP Previous;
  FarP Handler;
  uint8_t Active;
};

struct XmsMoveBlock {
  uint32_t Length;
  uint16_t SourceHandle;
  uint32_t SourceOffset;
  uint16_t DestHandle;
  uint32_t DestOffset;
};

// The hot key of a pop-up slot.
struct HotKeyEntry {
  uint8_t Scan;   // scan code 1..88; 0 = the slot has no hot key
  uint8_t Shift;  // the shift state it needs: 01h right Shift, 02h left
                  // Shift, 04h Ctrl, 08h Alt
};
const int kHotKeysMax = 8;  // one per slot
// The manager's record of hooked vectors: one entry per interrupt the kernel
// hooks (hooks.def), hook numbers 1..kVectorHooksMax.
const int kVectorHooksMax = 11;

struct KernelData {
  uint8_t SlotBusy[8];
  HotKeyEntry HotKeys[kHotKeysMax];  // by slot: entry 0 for slot 1
  VectorHookEntry VectorHook[kVectorHooksMax];
  uint16_t RequestTicks;
  uint8_t RequestedSlot;
  uint8_t HotKeysEnabled;
  uint16_t DosVersion;  // minor in the first byte, major in the second
  uint16_t StoreUnits;
  uint32_t SwapSize;
  uint16_t StoreHandle;
  uint16_t PageFrame;
  uint16_t SwapFileHandle;
  uint16_t Spare;
  uint8_t EmsChosen;
  uint8_t DiskChosen;
  uint8_t ShowSwapMessages;
  uint8_t MessageAttr;
  uint8_t MessageRow;
  ModuleRecord Module;
  uint32_t RemovalResult;
  uint8_t ModuleName[21];  // short string of 20
  uint8_t ModuleLinked;
  uint8_t RemovalRequested;
  uint8_t SwapActive;
  char SwapFileName[16];  // zero-terminated, at most 15 characters
  char SwapTempName[16];
  uint8_t ComPortSave[4][2];  // saved IER, exclusion marker
  uint8_t UnloadSlot;
  uint16_t KernelFlags;
  uint16_t SavedMouseHandler[3];
  uint16_t SwapFileAttr;
  FarP InDosPtr;
  uint16_t ProgramParas;
  FarP XmsEntry;
  FarP CritErrPtr;
  uint16_t CurrentSlotOffset;
  uint16_t RequestLifetime;
  uint8_t InPopup;
  XmsMoveBlock XmsMove;
  char MsgSwapIn[15];
  char MsgSwapOut[16];
  char MsgFatal[79];
  uint16_t CurrentSlotIndex;
};

// The part of the kernel's shared data that is used only while the whole
// image is in memory (by the manager, and by the pop-up after the exchange
// that brings the image in): it lies in the swappable region.
struct KernelImageData {
  FarP PopupProc[8];
  FarP PopupStack[8];
  uint16_t HandlerTable[13];
  FarP BeforeRemoval;
  uint16_t PopupEntrySS, PopupEntrySP;
  FarP ResumePoint;
  FarP OverlayVector;
};

// The interrupts the kernel hooks (hooks.def), in the order of HandlerTable.
struct KernelHook {
  uint8_t Vector;
  uint8_t Index;  // in ChainVectors and HookReturn; bit in BusyBits
  bool Always;    // false: hooked only when the DOS major version is >= 10
};
#define ZEM_HOOK(tag, vector, index, handler, always) {vector, index, always != 0},
inline constexpr KernelHook kKernelHooks[] = {
#include "resident/kernel/hooks.def"
};
#undef ZEM_HOOK
constexpr int kHookCount = int(sizeof kKernelHooks / sizeof kKernelHooks[0]);
static_assert(kVectorHooksMax == kHookCount, "one VectorHook entry per hook");
// HandlerTable: the hooks' handlers, then the do-nothing handler and
// RemovalEntry.
constexpr int kHandlerDoNothing = kHookCount;
constexpr int kHandlerRemovalEntry = kHookCount + 1;

// A vector that led into the region being exchanged, kept while it leads
// elsewhere.
struct RegionVector {
  uint8_t Vector;
  FarP Handler;
};
const int kRegionVectorsMax = 16;

struct KernelState {
  // The kernel's stack lies directly below (KERNEL_STACK_SIZE bytes from
  // KERNEL_STACK_BOTTOM of the PSP); its top is this block's address.
  uint16_t KernelStackTop;
  uint16_t SwapError;
  uint32_t Remaining;
  uint16_t ReturnScratch[2];
  uint8_t ImageInMemory;
  uint8_t NetLoggedInAtStart;
  uint8_t CritErrKnown;
  FarP ChainVectors[kHookCount];
  uint8_t CritErrCode;
  uint16_t ProgramDS;
  FarP ProgramDTA;
  uint16_t ProgramPSP;
  uint8_t EnhancedKeyboard;
  uint8_t FailAllowed;
  uint16_t BusyBits;
  uint16_t IntSS, IntSP, IntPSP;
  FarP IntDTA;
  uint8_t IntBreak;
  // The screen row under a swap message (character and attribute per
  // column) is kept on the kernel stack for the length of the exchange,
  // LINE_SAVE_SIZE bytes from here.
  uint16_t LineSave;
  uint8_t LineColumns, LineMode, LinePage;
  uint16_t LineCursor;
  uint8_t McbType;
  uint16_t McbSize;
  FarP HookReturn[kHookCount];
  FarP LightSave[4];  // 1Bh, 23h, 24h, 3Fh
  uint16_t LineCrtc;  // CRT controller cursor location around the message
  RegionVector RegionVectors[kRegionVectorsMax];
  uint8_t RegionVectorCount;
  uint8_t IrqMasks[2];  // the interrupt controllers' masks, master first
  // The interrupted program's extended error information during a pop-up,
  // as the parameter list of DOS function 5D0Ah: AX, BX, CX, DX, SI, DI,
  // DS, ES, reserved, computer, PSP.
  uint16_t ErrorInfo[11];
  uint8_t CrtcIndex;  // a VGA's CRT controller index during a pop-up
};

#pragma pack(pop)

#define ZEM_CHECK(type, field, off) \
  static_assert(offsetof(type, field) == (off), #type "." #field " offset")
ZEM_CHECK(ModuleRecord, Name, 0);
ZEM_CHECK(ModuleRecord, Version, 4);
ZEM_CHECK(ModuleRecord, Entry, 6);
ZEM_CHECK(ModuleRecord, Older, 10);
ZEM_CHECK(ModuleRecord, Newer, 14);
ZEM_CHECK(ModuleRecord, Owner, 18);
static_assert(sizeof(ModuleRecord) == 22, "ModuleRecord size");
static_assert(sizeof(VectorHookEntry) == 10, "VectorHook entry size");
static_assert(sizeof(XmsMoveBlock) == 16, "XMS move block size");

ZEM_CHECK(KernelData, SlotBusy, KD_SlotBusy);
ZEM_CHECK(KernelData, HotKeys, KD_HotKeys);
ZEM_CHECK(KernelData, VectorHook, KD_VectorHook);
ZEM_CHECK(KernelData, RequestTicks, KD_RequestTicks);
ZEM_CHECK(KernelData, RequestedSlot, KD_RequestedSlot);
ZEM_CHECK(KernelData, HotKeysEnabled, KD_HotKeysEnabled);
ZEM_CHECK(KernelData, DosVersion, KD_DosVersion);
ZEM_CHECK(KernelData, StoreUnits, KD_StoreUnits);
ZEM_CHECK(KernelData, SwapSize, KD_SwapSize);
ZEM_CHECK(KernelData, StoreHandle, KD_StoreHandle);
ZEM_CHECK(KernelData, PageFrame, KD_PageFrame);
ZEM_CHECK(KernelData, SwapFileHandle, KD_SwapFileHandle);
ZEM_CHECK(KernelData, EmsChosen, KD_EmsChosen);
ZEM_CHECK(KernelData, DiskChosen, KD_DiskChosen);
ZEM_CHECK(KernelData, ShowSwapMessages, KD_ShowSwapMessages);
ZEM_CHECK(KernelData, MessageAttr, KD_MessageAttr);
ZEM_CHECK(KernelData, MessageRow, KD_MessageRow);
ZEM_CHECK(KernelData, Module, KD_Module);
ZEM_CHECK(KernelData, RemovalResult, KD_RemovalResult);
ZEM_CHECK(KernelData, ModuleName, KD_ModuleName);
ZEM_CHECK(KernelData, ModuleLinked, KD_ModuleLinked);
ZEM_CHECK(KernelData, RemovalRequested, KD_RemovalRequested);
ZEM_CHECK(KernelData, SwapActive, KD_SwapActive);
ZEM_CHECK(KernelData, SwapFileName, KD_SwapFileName);
ZEM_CHECK(KernelData, SwapTempName, KD_SwapTempName);
ZEM_CHECK(KernelData, ComPortSave, KD_ComPortSave);
ZEM_CHECK(KernelData, UnloadSlot, KD_UnloadSlot);
ZEM_CHECK(KernelData, KernelFlags, KD_KernelFlags);
ZEM_CHECK(KernelData, SavedMouseHandler, KD_SavedMouseHandler);
ZEM_CHECK(KernelData, SwapFileAttr, KD_SwapFileAttr);
ZEM_CHECK(KernelData, InDosPtr, KD_InDosPtr);
ZEM_CHECK(KernelData, ProgramParas, KD_ProgramParas);
ZEM_CHECK(KernelData, XmsEntry, KD_XmsEntry);
ZEM_CHECK(KernelData, CritErrPtr, KD_CritErrPtr);
ZEM_CHECK(KernelData, CurrentSlotOffset, KD_CurrentSlotOffset);
ZEM_CHECK(KernelData, RequestLifetime, KD_RequestLifetime);
ZEM_CHECK(KernelData, InPopup, KD_InPopup);
ZEM_CHECK(KernelData, XmsMove, KD_XmsMove);
ZEM_CHECK(KernelData, MsgSwapIn, KD_MsgSwapIn);
ZEM_CHECK(KernelData, MsgSwapOut, KD_MsgSwapOut);
ZEM_CHECK(KernelData, MsgFatal, KD_MsgFatal);
ZEM_CHECK(KernelData, CurrentSlotIndex, KD_CurrentSlotIndex);
static_assert(sizeof(KernelData) == KD_SIZE, "KernelData size");
ZEM_CHECK(KernelImageData, PopupProc, KI_PopupProc);
ZEM_CHECK(KernelImageData, PopupStack, KI_PopupStack);
ZEM_CHECK(KernelImageData, HandlerTable, KI_HandlerTable);
ZEM_CHECK(KernelImageData, BeforeRemoval, KI_BeforeRemoval);
ZEM_CHECK(KernelImageData, PopupEntrySS, KI_PopupEntrySS);
ZEM_CHECK(KernelImageData, PopupEntrySP, KI_PopupEntrySP);
ZEM_CHECK(KernelImageData, ResumePoint, KI_ResumePoint);
ZEM_CHECK(KernelImageData, OverlayVector, KI_OverlayVector);
static_assert(sizeof(KernelImageData) == KI_SIZE, "KernelImageData size");
static_assert(sizeof(KernelImageData().HandlerTable) == 2 * (kHookCount + 2),
              "HandlerTable: one handler per hook, then two entries");

ZEM_CHECK(KernelState, SwapError, KS_SwapError);
ZEM_CHECK(KernelState, Remaining, KS_Remaining);
ZEM_CHECK(KernelState, ReturnScratch, KS_ReturnScratch);
ZEM_CHECK(KernelState, KernelStackTop, KS_KernelStackTop);
ZEM_CHECK(KernelState, ImageInMemory, KS_ImageInMemory);
ZEM_CHECK(KernelState, NetLoggedInAtStart, KS_NetLoggedInAtStart);
ZEM_CHECK(KernelState, CritErrKnown, KS_CritErrKnown);
ZEM_CHECK(KernelState, ChainVectors, KS_ChainVectors);
ZEM_CHECK(KernelState, CritErrCode, KS_CritErrCode);
ZEM_CHECK(KernelState, ProgramDS, KS_ProgramDS);
ZEM_CHECK(KernelState, ProgramDTA, KS_ProgramDTA);
ZEM_CHECK(KernelState, ProgramPSP, KS_ProgramPSP);
ZEM_CHECK(KernelState, EnhancedKeyboard, KS_EnhancedKeyboard);
ZEM_CHECK(KernelState, FailAllowed, KS_FailAllowed);
ZEM_CHECK(KernelState, BusyBits, KS_BusyBits);
ZEM_CHECK(KernelState, IntSS, KS_IntSS);
ZEM_CHECK(KernelState, IntSP, KS_IntSP);
ZEM_CHECK(KernelState, IntPSP, KS_IntPSP);
ZEM_CHECK(KernelState, IntDTA, KS_IntDTA);
ZEM_CHECK(KernelState, IntBreak, KS_IntBreak);
ZEM_CHECK(KernelState, LineSave, KS_LineSave);
ZEM_CHECK(KernelState, LineColumns, KS_LineColumns);
ZEM_CHECK(KernelState, LineMode, KS_LineMode);
ZEM_CHECK(KernelState, LinePage, KS_LinePage);
ZEM_CHECK(KernelState, LineCursor, KS_LineCursor);
ZEM_CHECK(KernelState, McbType, KS_McbType);
ZEM_CHECK(KernelState, McbSize, KS_McbSize);
ZEM_CHECK(KernelState, HookReturn, KS_HookReturn);
ZEM_CHECK(KernelState, LightSave, KS_LightSave);
ZEM_CHECK(KernelState, LineCrtc, KS_LineCrtc);
ZEM_CHECK(KernelState, RegionVectors, KS_RegionVectors);
ZEM_CHECK(KernelState, RegionVectorCount, KS_RegionVectorCount);
ZEM_CHECK(KernelState, IrqMasks, KS_IrqMasks);
ZEM_CHECK(KernelState, ErrorInfo, KS_ErrorInfo);
ZEM_CHECK(KernelState, CrtcIndex, KS_CrtcIndex);
static_assert(sizeof(KernelState) == KS_SIZE, "KernelState size");
#undef ZEM_CHECK

// The kernel's blocks: defined in data.S on DOS, in kernel_init.cpp on the
// host (unit tests).
extern "C" KernelData Kd;
extern "C" KernelState Ks;
extern "C" KernelImageData Ki;
// The copy of the whole interrupt vector table taken when the image is first
// saved, exchanged with the live table at every swap (swappable.S). It lies
// in the swappable region: between pop-ups it is in the store with the
// image.
extern "C" FarP VectorSnapshot[256];

}  // namespace zem
