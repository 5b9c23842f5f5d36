// The resident kernel's shared block (KernelData), its private state
// (KernelState) and the module record of the chain of installed copies.
// KernelData and ModuleRecord are read by other copies of the program and by
// the kernel's assembly code, which addresses the fields through the offsets
// that kernel_layout_gen writes from these declarations into kernel_layout.h
// at build time; the record layout other copies read is checked below.
#pragma once
#include <stdint.h>
#include <stddef.h>
#include "resident/kernel/kernel_constants.h"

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

static_assert(sizeof(KernelImageData().HandlerTable) == 2 * (kHookCount + 2),
              "HandlerTable: one handler per hook, then two entries");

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
