// Going resident: linking to the kernel, swap set-up, the exit procedure and
// the removal call of a later run. DOS only; the host build gets stand-ins.
#include "resident/manager/manager_state.h"
#include "resident/manager/manager_sys.h"
#include "resident/kernel/kernel.h"
#include "resident/kernel/kernel_layout.h"

#if defined(ZEM_DOS)
#include "platform/dos/dos.h"

namespace zem {

namespace {
GoResidentEntry g_goResident;
InitialSaveEntry g_initialSave;
GoResidentWholeEntry g_goResidentWhole;
ExitProcedure g_previousExit;
// The vectors the run-time may replace, as they were at start-up.
const uint8_t kRuntimeVectors[17] = {0x00, 0x02, 0x1B, 0x23, 0x24, 0x34, 0x35,
                                     0x36, 0x37, 0x38, 0x39, 0x3A, 0x3B, 0x3C,
                                     0x3D, 0x3E, 0x3F};
FarPtr g_startVectors[18];
}  // namespace

void ManagerCannotInstall() {
  DosWriteZ("TSR-Manager kann nicht installiert werden\r\n");
  Halt(1);
}

void CallFar(FarPtr procedure) { KernelRemovalCall(procedure); }

static void ManagerExit();

static void LinkKernel() {
  g_goResident = reinterpret_cast<GoResidentEntry>(uintptr_t(NearOf(KernelService(0))));
  g_initialSave = reinterpret_cast<InitialSaveEntry>(uintptr_t(NearOf(KernelService(1))));
  g_goResidentWhole =
      reinterpret_cast<GoResidentWholeEntry>(uintptr_t(NearOf(KernelService(3))));
  Manager.KernelLinked = true;
  InstallHooks();
}

void ManagerStart() {
  // As before the run-time hooked 00h, 23h and 24h for its own run.
  for (int i = 0; i < 17; ++i) g_startVectors[i] = RuntimeStartVector(kRuntimeVectors[i]);
  g_startVectors[17] = GetVector(0x75);
  Sys().XmsPresent();  // the driver look-up happens on the first question
  g_previousExit = ExitProc;
  ExitProc = &ManagerExit;
  KernelInit();
  LinkKernel();
}

uint16_t ProgramParagraphs() {
  return uint16_t(HeapPtrSegment() - PspSegment() + 1);
}

uint16_t BlockParagraphs() {
  return uint16_t(PeekW(PspSegment(), PSP_MemoryTop) - PspSegment());
}

// Only when going resident: a reset would also reset the mouse state of the
// shell that started this run. The software reset (21h) leaves the
// hardware alone; a driver that does not know it gets the full one.
static void ProbeMouse() {
  if (GetVector(0x33) == 0) return;
  static const uint16_t kResets[2] = {0x21, 0x00};
  for (uint16_t function : kResets) {
    Regs r = NewRegs();
    r.eax = function;
    Intr(0x33, r);
    if (r.ax() == 0xFFFF) {
      Kd.KernelFlags |= KF_MOUSE;
      return;
    }
  }
}

static void MarkBusyComPorts() {
  for (int n = 0; n < 4; ++n) {
    uint16_t base = PeekW(BDA_SEG, uint16_t(BDA_ComBase + 2 * n));
    if (base != 0 && InB(uint16_t(base + 1)) != 0) {
      Kd.ComPortSave[n][0] = 0x00;
      Kd.ComPortSave[n][1] = 0xFF;
    }
  }
}

void StayResident(uint16_t paragraphs, uint8_t exitCode, StrRef file1,
                  StrRef file2, bool swap) {
  uint16_t heapEnd = HeapEndSegment();
  uint8_t enabled = Kd.HotKeysEnabled;
  Kd.HotKeysEnabled = 0;
  FarPtr end = MakeFar(uint16_t(PspSegment() + paragraphs), 0);
  AdjustForeignTimer();
  if (Manager.ForeignTimerPending || ProgramParagraphs() > paragraphs ||
      BlockParagraphs() < paragraphs) {
    Kd.HotKeysEnabled = enabled;
    return;
  }
  Kd.ProgramParas = paragraphs;
  ProbeMouse();
  SetHeapEnd(FarSeg(end));
  Manager.ResidentMode = true;
  for (int i = 0; i < 17; ++i) SetVector(kRuntimeVectors[i], g_startVectors[i]);
  SetVector(0x75, g_startVectors[17]);
  if (swap) {
    Manager.SwapRequested = true;
    MarkBusyComPorts();
    StoreKind kind = ChooseSwapStore(end, file1, file2);
    if (kind == kStoreNone) {
      SetHeapEnd(heapEnd);
      Manager.ResidentMode = false;
      Kd.HotKeysEnabled = enabled;
      return;
    }
    if (!g_initialSave()) {
      // The reserved store is given back before the program ends.
      Regs r = NewRegs();
      if (kind == kStoreEms) {
        r.eax = 0x4500;
        r.edx = Kd.StoreHandle;
        Intr(0x67, r);
      } else if (kind == kStoreXms) {
        r.eax = 0x0A00;
        r.edx = Kd.StoreHandle;
        XmsCall(FromFarP(Kd.XmsEntry), &r);
      } else {
        const char* names[] = {Kd.SwapFileName, Kd.SwapTempName};
        for (const char* name : names) {
          FileSetAttributes(name, 0);
          FileDelete(name);
        }
      }
      DosWriteZ(kind == kStoreDisk
                    ? "Fehler beim Swappen des Speichers - Program abgebrochen\r\n"
                    : "Fehler beim Swappen des Speichers - Programm abgebrochen\r\n");
      Halt(1);
    }
  }
  Kd.HotKeysEnabled = enabled;
  // The environment block is not needed any more: it goes before the copy
  // stays, as with classic resident programs.
  uint16_t env = PeekW(PspSegment(), PSP_Environment);
  if (env != 0) {
    DosFree(env);
    PokeW(PspSegment(), PSP_Environment, 0);
  }
  if (Manager.SwapRequested)
    g_goResident(exitCode);
  else
    g_goResidentWhole(paragraphs, exitCode);
}

static void ManagerExit() {
  ExitProc = g_previousExit;
  if (!Manager.KernelLinked) return;
  if (Manager.ResidentMode && Kd.InPopup == 1) {
    // The program ended inside a pop-up: the copy removes itself and the
    // interrupted program goes on. When another program sits on one of the
    // hooked vectors the copy cannot be released; it then stays resident
    // and working, and the pop-up is left all the same.
    if (!ReleaseResident()) {
      g_previousExit = ExitProc;
      ExitProc = &ManagerExit;
      LeavePopupUnreleased();
    }
    KernelAbandonPopup();
  }
  UnregisterModule();
  DisablePopups();
  if (!Manager.SwapRequested || Kd.SwapActive == 0) RestoreAllVectors();
}

// The installed copy could not bring its image in for the removal (its file
// gone or short, the store failing): it is removed from here without it,
// when every vector it hooked still leads to it. Its previous handlers go
// back, its module leaves the chain, and its store, environment block and
// memory are freed. 1 when removed.
static uint32_t RemoveWithoutImage(FarPtr record, const ModuleRecord& r) {
  const uint16_t seg = r.Owner.Seg, kd = r.Owner.Off;
  auto at = [&](uint16_t offset) { return MakeFar(seg, uint16_t(kd + offset)); };
  VectorHookEntry hooks[kVectorHooksMax];
  FarRead(hooks, at(KD_VectorHook), sizeof hooks);
  for (const VectorHookEntry& h : hooks)
    if (h.Active && GetVector(h.Vector) != FromFarP(h.Handler)) return 0;
  for (VectorHookEntry& h : hooks)
    if (h.Active) {
      SetVector(h.Vector, FromFarP(h.Previous));
      h.Active = 0;
    }
  FarWrite(at(KD_VectorHook), hooks, sizeof hooks);
  if (PeekB(seg, uint16_t(kd + KD_ModuleLinked)) == 1) {
    if (r.Older.Seg || r.Older.Off)
      FarWrite(MakeFar(r.Older.Seg, uint16_t(r.Older.Off + MR_Newer)), &r.Newer, 4);
    if (r.Newer.Seg || r.Newer.Off)
      FarWrite(MakeFar(r.Newer.Seg, uint16_t(r.Newer.Off + MR_Older)), &r.Older, 4);
    PokeB(seg, uint16_t(kd + KD_ModuleLinked), 0);
  }
  const uint32_t removed = 1;
  FarWrite(MakeFar(FarSeg(record), uint16_t(FarOff(record) + MR_RemovalResult)), &removed, 4);
  // KernelState lies directly below KernelData.
  const uint16_t psp = PeekW(seg, uint16_t(kd - KS_SIZE + KS_ProgramPSP));
  const uint16_t env = PeekW(psp, PSP_Environment);
  if (env) DosFree(env);
  if (PeekB(seg, uint16_t(kd + KD_SwapActive))) {
    const uint16_t flags = PeekW(seg, uint16_t(kd + KD_KernelFlags));
    Regs regs = NewRegs();
    regs.edx = PeekW(seg, uint16_t(kd + KD_StoreHandle));
    if (flags & KF_EMS) {
      regs.eax = 0x4500;
      Intr(0x67, regs);
    } else if (flags & KF_XMS) {
      FarP entry;
      FarRead(&entry, at(KD_XmsEntry), sizeof entry);
      regs.eax = 0x0A00;
      XmsCall(FromFarP(entry), &regs);
    } else {
      const uint16_t fields[] = {KD_SwapFileName, KD_SwapTempName};
      for (uint16_t field : fields) {
        char name[sizeof Kd.SwapFileName];
        FarRead(name, at(field), sizeof name);
        name[sizeof name - 1] = 0;
        FileSetAttributes(name, 0);
        FileDelete(name);
      }
    }
  }
  DosFree(psp);
  return removed;
}

uint32_t CallRemovalEntry(FarPtr record) {
  ModuleRecord r;
  FarRead(&r, record, sizeof r);
  if (r.Entry.Off == 0 && r.Entry.Seg == 0) return 0;
  KernelRemovalCall(FromFarP(r.Entry));
  uint32_t result;
  FarRead(&result, MakeFar(FarSeg(record), uint16_t(FarOff(record) + MR_RemovalResult)), 4);
  if (result != 1 &&
      PeekW(r.Owner.Seg, uint16_t(r.Owner.Off - KS_SIZE + KS_SwapError)) != 0)
    result = RemoveWithoutImage(record, r);
  return result;
}

}  // namespace zem

#else  // host stand-ins

namespace zem {
void ManagerCannotInstall() {}
void CallFar(FarPtr) {}
}  // namespace zem

#endif
