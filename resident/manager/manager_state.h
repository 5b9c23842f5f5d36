// The manager's own flags and the pieces its parts share. Not for the front
// end.
#pragma once
#include <stdint.h>
#include "resident/manager/manager.h"

namespace zem {

struct ManagerState {
  bool HooksInstalled;
  bool ForeignTimerPending;
  bool KernelLinked;
  bool ResidentMode;
  bool SwapRequested;
  bool OverlayVectorSaved;
  PopupProcedure SlotProcedures[8];
  PopupProcedure PopupCleanup;
};
extern ManagerState Manager;

// Build settings of the swap stores.
#ifndef ZEM_USE_XMS
#define ZEM_USE_XMS 0
#endif
const bool kUseEms = true;
extern bool UseXms;  // ZEM_USE_XMS; a variable so that tests reach both paths
const bool kPreferEms = true;

inline FarP ToFarP(FarPtr p) { return FarP{FarOff(p), FarSeg(p)}; }
inline FarPtr FromFarP(FarP p) { return MakeFar(p.Seg, p.Off); }
inline uint32_t Linear(FarPtr p) { return uint32_t(FarSeg(p)) * 16u + FarOff(p); }

enum StoreKind { kStoreNone, kStoreEms, kStoreXms, kStoreDisk };

// Sizes of the stores for a swappable region of swapSize bytes.
uint16_t EmsPagesFor(uint32_t swapSize);
uint16_t XmsKilobytesFor(uint32_t swapSize);
bool DiskRoomFor(int32_t freeBytes, uint32_t swapSize);
int32_t SwapBytes(uint16_t paragraphs);
bool EmsFits(uint16_t paragraphs);
bool XmsFits(uint16_t paragraphs);
// Chooses, reserves and describes the store in KernelData (without the first
// save); kStoreNone when none is possible.
StoreKind ChooseSwapStore(FarPtr endAddress, StrRef file1, StrRef file2);

void InstallHooks();
void AdjustForeignTimer();
// ManagerExit's part when the copy cannot be released inside a pop-up: the
// front end's clean-up, the pop-up's files closed.
void LeavePopupUnreleased();
extern "C" void ManagerRunSlot();
// Platform parts (resident.cpp): "TSR-Manager kann nicht installiert werden"
// and exit code 1; a far call of a parameterless far procedure.
void ManagerCannotInstall();
void CallFar(FarPtr procedure);

}  // namespace zem
