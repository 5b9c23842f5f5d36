// Pop-up definitions and the chain of installed modules.
#include "resident/manager/manager_state.h"
#include "resident/manager/manager_sys.h"
#include "resident/kernel/kernel_layout.h"

#if defined(ZEM_DOS)
extern "C" char ManagerSlotEntry[];
#endif

namespace zem {

ManagerState Manager;

// The far procedure of every slot: ManagerSlotEntry runs the slot's C++
// procedure (swappable.S).
extern "C" void ManagerRunSlot() {
  uint16_t i = Kd.CurrentSlotIndex;
  // An index past the table, or a slot without a procedure, runs nothing.
  if (i < 8 && Manager.SlotProcedures[i]) Manager.SlotProcedures[i]();
}

// All slots share this one entry; ManagerRunSlot then picks the procedure by Kd.CurrentSlotIndex.
static FarP SlotEntry() {
#if defined(ZEM_DOS)
  return FarP{uint16_t(uintptr_t(ManagerSlotEntry)), Sys().KernelSegment()};
#else
  // The offset must not be zero together with the segment, because DefinePopupSlot takes a nil
  // entry for a free slot.
  return FarP{0x0100, Sys().KernelSegment()};
#endif
}

static bool IsNil(FarP p) { return p.Off == 0 && p.Seg == 0; }

FarPtr CurrentStackPosition() {
#if defined(ZEM_DOS)
  uint16_t ss, sp;
  asm volatile("movw %%ss, %0\n\tmovw %%sp, %1" : "=r"(ss), "=r"(sp));
  return MakeFar(ss, sp);
#else
  return MakeFar(0x2000, 0xFFF0);
#endif
}

// Takes the first slot whose PopupProc is nil and returns its number counted from 1. With all
// eight taken it returns false and leaves slot unchanged.
bool DefinePopupSlot(uint8_t& slot, PopupProcedure procedure, FarPtr stack) {
  for (uint8_t n = 0; n < 8; ++n) {
    if (!IsNil(Ki.PopupProc[n])) continue;
    Ki.PopupProc[n] = SlotEntry();
    Ki.PopupStack[n] = ToFarP(stack);
    Kd.SlotBusy[n] = 0;
    Manager.SlotProcedures[n] = procedure;
    slot = uint8_t(n + 1);
    return true;
  }
  return false;
}

bool DefinePopup(uint16_t hotKey, PopupProcedure procedure, FarPtr stack) {
  uint8_t scan = uint8_t(hotKey), shift = uint8_t(hotKey >> 8);
  if (scan < 1 || scan > 88) return false;
  // The shift state does not make a second binding possible: KernelHotKey stops at the first entry
  // with the scan code and compares only that entry's shift. The test comes before DefinePopupSlot
  // so that a refused key uses up no slot.
  for (const HotKeyEntry& e : Kd.HotKeys)
    if (e.Scan == scan) return false;  // bound already
  uint8_t n;
  if (!DefinePopupSlot(n, procedure, stack)) return false;
  // The hot key must sit at the slot's own index, since KernelHotKey uses the position it finds as
  // the slot number. 080Fh in slot 3 becomes HotKeys[2] with scan 0Fh and shift 08h.
  Kd.HotKeys[n - 1] = HotKeyEntry{scan, shift};
  return true;
}

void SetRemovalProcedure(PopupProcedure procedure) {
  if (!procedure) {
    Kd.Module.Entry = FarP{0, 0};
    return;
  }
  Kd.Module.Entry = FarP{Ki.HandlerTable[kHandlerRemovalEntry], Sys().KernelSegment()};
  // The removal procedure needs a slot like any pop-up; when none is free the entry goes back to
  // nil, which CallRemovalEntry treats as not removable.
  if (!DefinePopupSlot(Kd.UnloadSlot, procedure, CurrentStackPosition()))
    Kd.Module.Entry = FarP{0, 0};
}

static FarPtr Field(FarPtr record, uint16_t offset) {
  return MakeFar(FarSeg(record), uint16_t(FarOff(record) + offset));
}

// The record is linked in as the newest, ahead of the former head. Once linked, a further call
// leaves name and links alone and only sets the removal procedure.
void RegisterModule(StrRef name, PopupProcedure removalProcedure) {
  if (Kd.ModuleLinked == 0) {
    FarPtr head = FindChainHead();
    FarP self = ToFarP(Sys().AddressOf(&Kd.Module));
    if (head) {
      Sys().WriteFar(Field(head, MR_Newer), &self, 4);
      Kd.Module.Older = ToFarP(head);
    } else {
      Kd.Module.Older = FarP{0, 0};
    }
    // Stored as a length byte and at most 20 characters. FindModule compares whole names, so a
    // 25-character name would be cut here and not found under its full form.
    uint8_t n = name.Len < 20 ? name.Len : 20;
    Kd.ModuleName[0] = n;
    for (uint8_t i = 0; i < n; ++i) Kd.ModuleName[1 + i] = uint8_t(name.Ptr[i]);
    Kd.Module.Name = ToFarP(Sys().AddressOf(Kd.ModuleName));
    Kd.Module.Newer = FarP{0, 0};
    Kd.Module.Version = 0x0400;
    Kd.Module.Owner = ToFarP(Sys().AddressOf(&Kd));
    Kd.ModuleLinked = 1;
  }
  SetRemovalProcedure(removalProcedure);
}

// Joins the two neighbours to each other. Clearing ModuleLinked makes a repeated call harmless, as
// when ManagerExit follows ReleaseResident.
void UnregisterModule() {
  if (Kd.ModuleLinked != 1) return;
  if (!IsNil(Kd.Module.Older))
    Sys().WriteFar(Field(FromFarP(Kd.Module.Older), MR_Newer), &Kd.Module.Newer, 4);
  if (!IsNil(Kd.Module.Newer))
    Sys().WriteFar(Field(FromFarP(Kd.Module.Newer), MR_Older), &Kd.Module.Older, 4);
  Kd.ModuleLinked = 0;
}

FarPtr FindChainHead() {
  const FarPtr area = MakeFar(BDA_SEG, BDA_InterApp);
  uint8_t saved[4];
  const uint8_t zero[4] = {0, 0, 0, 0};
  Sys().ReadFar(saved, area, 4);
  // Cleared before asking, so that old contents of the area cannot pass for an answer; the saved
  // bytes go back at the end whatever the outcome.
  Sys().WriteFar(area, zero, 4);
  FarPtr head = 0;
  uint16_t ax = CHAIN_HEAD_QUERY;
  FarPtr esdi = 0;
  Sys().KeyService(ax, esdi);
  if (ax == CHAIN_HEAD_REPLY) {
    if (esdi) {
      head = esdi;
    } else {
      // The reply came without a pointer in ES:DI, so a second query asks for the head to be left
      // in the shared area instead.
      ax = CHAIN_AREA_QUERY;
      Sys().KeyService(ax, esdi);
      if (ax == CHAIN_AREA_REPLY) Sys().ReadFar(&head, area, 4);
    }
  }
  Sys().WriteFar(area, saved, 4);
  return head;
}

FarPtr FindModule(StrRef name) {
  FarPtr p = FindChainHead();
  // A damaged chain must not loop for ever.
  for (int guard = 0; p && guard < 256; ++guard) {
    ModuleRecord r;
    Sys().ReadFar(&r, p, sizeof r);
    uint8_t text[256];
    // The length byte is read first, and the text only when the length matches; the buffer holds
    // the longest possible name, 255 characters.
    Sys().ReadFar(text, FromFarP(r.Name), 1);
    if (text[0] == name.Len) {
      Sys().ReadFar(text + 1, Field(FromFarP(r.Name), 1), text[0]);
      if (StrRef(reinterpret_cast<char*>(text + 1), text[0]) == name) return p;
    }
    p = FromFarP(r.Older);
  }
  return 0;
}

bool IsModuleInstalled(StrRef name) { return FindModule(name) != 0; }

void EnablePopups() {
  Kd.HotKeysEnabled = 1;
  if (!Manager.OverlayVectorSaved) {
    Ki.OverlayVector = ToFarP(Sys().GetVector(0x3F));
    Manager.OverlayVectorSaved = true;
  }
}

// KernelHotKey still consumes hot keys but records no new request, and KernelClaimRequest refuses
// one already pending, which goes on ageing in KernelCountDown.
void DisablePopups() { Kd.HotKeysEnabled = 0; }

}  // namespace zem
