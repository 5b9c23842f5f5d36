// Interrupt hooks, release and removal.
#include "resident/manager/manager_state.h"
#include "resident/manager/manager_sys.h"
#include "resident/kernel/kernel_layout.h"

namespace zem {

bool HookVector(uint8_t vector, uint8_t hookNumber, FarPtr handler) {
  if (hookNumber < 1 || hookNumber > kVectorHooksMax) return false;
  VectorHookEntry& e = Kd.VectorHook[hookNumber - 1];
  if (e.Active) return false;
  e.Vector = vector;
  e.Previous = ToFarP(Sys().GetVector(vector));
  Sys().SetVector(vector, handler);
  e.Handler = ToFarP(handler);
  e.Active = 1;
  return true;
}

void UnhookVector(uint8_t hookNumber) {
  if (hookNumber < 1 || hookNumber > kVectorHooksMax) return;
  VectorHookEntry& e = Kd.VectorHook[hookNumber - 1];
  if (!e.Active) return;
  Sys().SetVector(e.Vector, FromFarP(e.Previous));
  e.Active = 0;
  e.Previous = FarP{0, 0};
}

void RestoreAllVectors() {
  for (uint8_t n = kVectorHooksMax; n >= 1; --n) UnhookVector(n);
}

void PatchVectorCopy() {
  for (int n = kVectorHooksMax; n >= 1; --n) {
    const VectorHookEntry& e = Kd.VectorHook[n - 1];
    if (e.Active) VectorSnapshot[e.Vector] = e.Previous;
  }
}

// The interrupted program's vector while the image is swapped in: the
// snapshot, except where the kernel has led a vector away from the region
// being exchanged for the time of the pop-up.
static FarPtr InterruptedVector(uint8_t vector) {
  for (int i = 0; i < Ks.RegionVectorCount && i < kRegionVectorsMax; ++i)
    if (Ks.RegionVectors[i].Vector == vector) return FromFarP(Ks.RegionVectors[i].Handler);
  return FromFarP(VectorSnapshot[vector]);
}

bool VectorsIntact() {
  if (!Manager.ResidentMode) return false;
  uint8_t seen[32] = {};
  for (int n = kVectorHooksMax; n >= 1; --n) {
    const VectorHookEntry& e = Kd.VectorHook[n - 1];
    if (!e.Active) continue;
    FarPtr current = Kd.SwapActive == 1 ? InterruptedVector(e.Vector)
                                        : Sys().GetVector(e.Vector);
    bool wasSeen = seen[e.Vector >> 3] & (1 << (e.Vector & 7));
    if (current != FromFarP(e.Handler) && !wasSeen) return false;
    seen[e.Vector >> 3] |= uint8_t(1 << (e.Vector & 7));
  }
  return true;
}

// A foreign resident program of one kind announces itself with "SKBI" just
// before its timer handler; its wait for its own hot key is turned into a
// plain jump so that it does not hold back other programs' timer work.
// Only a run that goes resident does this (StayResident).
void AdjustForeignTimer() {
  // The handler the kernel's own timer handler calls on, once it is hooked.
  FarPtr h = Sys().GetVector(0x08);
  for (const VectorHookEntry& e : Kd.VectorHook)
    if (e.Active && e.Vector == 0x08) h = FromFarP(e.Previous);
  uint8_t before[5];
  Sys().ReadFar(before, MakeFar(FarSeg(h), uint16_t(FarOff(h) - 5)), 5);
  if (!(before[1] == 'S' && before[2] == 'K' && before[3] == 'B' &&
        before[4] == 'I' && before[0] != 0xCB))
    return;
  Manager.ForeignTimerPending = true;
  uint16_t p = FarOff(h);
  for (int i = 0; i < 101; ++i) {
    uint8_t b[5];
    Sys().ReadFar(b, MakeFar(FarSeg(h), p), 5);
    if (b[0] == 0x8C && b[1] == 0xCB && b[2] == 0x3B && b[3] == 0xC3) {
      p = uint16_t(p + 4);
      if (b[4] == 0x74 || b[4] == 0xEB) {
        const uint8_t jmp = 0xEB;
#if defined(ZEM_DOS)
        asm volatile("cli");
#endif
        Sys().WriteFar(MakeFar(FarSeg(h), p), &jmp, 1);
#if defined(ZEM_DOS)
        asm volatile("sti");
#endif
        Manager.ForeignTimerPending = false;
      }
    }
    p = uint16_t(p + 1);
  }
}

void InstallHooks() {
  if (Manager.HooksInstalled) return;
  bool all = (Kd.DosVersion >> 8) >= 10;
  for (int i = 0; i < kHookCount; ++i) {
    const KernelHook& h = kKernelHooks[i];
    if (!h.Always && !all) continue;
    FarPtr handler = MakeFar(Sys().KernelSegment(), Ki.HandlerTable[i]);
    if (!HookVector(h.Vector, uint8_t(h.Index + 1), handler)) {
      ManagerCannotInstall();
      return;
    }
  }
  Kd.KernelFlags |= KF_HOOKED;
  Manager.HooksInstalled = true;
}

bool ReleaseResident() {
  if (Ki.BeforeRemoval.Off || Ki.BeforeRemoval.Seg) {
    CallFar(FromFarP(Ki.BeforeRemoval));
  }
  if (!VectorsIntact()) return false;
  DisablePopups();
  Manager.KernelLinked = false;
  if (Kd.SwapActive == 1)
    PatchVectorCopy();
  else
    RestoreAllVectors();
  UnregisterModule();
  Kd.RemovalRequested = 1;
  for (uint16_t h = 0; h < 20; ++h) Sys().CloseHandle(h);
  return true;
}

void RemovalProcedure() { Kd.RemovalResult = ReleaseResident() ? 1 : 0; }

void SetPopupCleanup(PopupProcedure procedure) { Manager.PopupCleanup = procedure; }

void LeavePopupUnreleased() {
  if (Manager.PopupCleanup) Manager.PopupCleanup();
  // Handles 0 to 4 are the copy's standard ones.
  for (uint16_t h = 5; h < 20; ++h) Sys().CloseHandle(h);
}

}  // namespace zem
