// Kernel start-up and the going-resident services. All of this lies in the
// swappable region: it runs only while the whole image is in memory.
#include "resident/kernel/kernel.h"
#include "resident/kernel/kernel_logic.h"

#if defined(ZEM_DOS)
#include "platform/dos/dos.h"

namespace zem {

// Records the machine state the resident kernel relies on and supplies the calls that end the
// program while keeping its memory. KernelInit fills Kd and Ks; KernelService then gives out the
// entries by number, as far addresses in the code segment. The two going-resident entries differ
// in how much memory they keep.
FarPtr KernelDataAddress;

static FarP ToFarP(FarPtr p) { return FarP{FarOff(p), FarSeg(p)}; }
static uint16_t Near(const void* p) { return uint16_t(uintptr_t(p)); }

static bool NetLoggedIn() {
  struct {
    uint16_t Length;
    uint8_t Function;
  } __attribute__((packed)) request = {1, 0x46};
  // Length counts the bytes after itself, 1 + 4 = 5, and packing keeps Object directly behind
  // Level. Object starts at 0, so an unfilled reply reads as not logged in.
  struct {
    uint16_t Length;
    uint8_t Level;
    uint32_t Object;
  } __attribute__((packed)) reply = {5, 0, 0};
  Regs r = NewRegs();
  r.eax = 0xE300;
  r.esi = Near(&request);
  r.edi = Near(&reply);
  Intr(0x21, r);
  return r.al() == 0 && reply.Object != 0;
}

static void GoResident(uint8_t exitCode) {
  Regs r = NewRegs();
  r.eax = 0x3100 | exitCode;
  // DOS counts the paragraphs to keep from the PSP, hence the distance to the code segment is
  // added. The rounding up keeps the last partial paragraph: an offset of 1234h gives 124h
  // paragraphs.
  r.edx = (CodeSegment() - Ks.ProgramPSP) + (Near(SwapRegionStart) + 15u) / 16u;
  Intr(0x21, r);
  for (;;) {
  }
}

// Keeps as many paragraphs as the caller asks for, without the cut at SwapRegionStart.
static void GoResidentWhole(uint16_t paragraphs, uint8_t exitCode) {
  KernelTakeSnapshot();
  Regs r = NewRegs();
  r.eax = 0x3100 | exitCode;
  r.edx = paragraphs;
  Intr(0x21, r);
  for (;;) {
  }
}

FarPtr KernelService(uint8_t selector) {
  uint16_t cs = CodeSegment();
  switch (selector) {
    case 0: return MakeFar(cs, Near(reinterpret_cast<void*>(&GoResident)));
    case 1: return MakeFar(cs, Near(reinterpret_cast<void*>(&KernelInitialSave)));
    case 2: return MakeFar(cs, Near(SwapRegionStart));
    case 3: return MakeFar(cs, Near(reinterpret_cast<void*>(&GoResidentWhole)));
  }
  return 0;
}

void KernelInit() {
  KernelDataAddress = MakeFar(CodeSegment(), Near(&Kd));
  Ks.NetLoggedInAtStart = NetLoggedIn() ? 1 : 0;
  Ki.BeforeRemoval = FarP{0, 0};
  Kd.InPopup = 0;
  // The pop-up's disk transfer area: in the image, not in the PSP, whose
  // command tail becomes the kernel's stack.
  static uint8_t dta[128];
  SetDta(MakeFar(CodeSegment(), Near(dta)));
  Ks.ProgramDTA = ToFarP(GetDta());
  Ks.ProgramPSP = PspSegment();
  Ks.ProgramDS = DataSegment();
  Kd.ProgramParas = uint16_t(PeekW(Ks.ProgramPSP, PSP_MemoryTop) - Ks.ProgramPSP);
  Ks.EnhancedKeyboard = (PeekB(BDA_SEG, BDA_KeyboardFlags3) & 0x10) ? 1 : 0;
  for (const KernelHook& h : kKernelHooks)
    Ks.ChainVectors[h.Index] = ToFarP(GetVector(h.Vector));
  for (int i = 0; i < int(sizeof ProgramVectors / sizeof ProgramVectors[0]); ++i)
    ProgramVectors[i] = ToFarP(GetVector(ProgramVectorNumbers[i]));
  Regs r = NewRegs();
  r.eax = 0xC000;
  Intr(0x15, r);
  // After a failure ES:BX points to no table, so a 0 is passed instead of the byte at offset 5.
  bool failed = r.carry() || r.ah() != 0;
  if (SecondPicPresent(failed, failed ? 0 : PeekB(r.es, uint16_t(r.bx() + 5)),
                       PeekB(0xF000, 0xFFFE)))
    Kd.KernelFlags |= KF_SLAVE_PIC;
  r = NewRegs();
  r.eax = 0x1A00;
  Intr(0x10, r);
  if (VgaActive(r.al(), uint8_t(r.bx()))) Kd.KernelFlags |= KF_VGA;
  uint16_t v = DosVersion();  // major in the low byte
  // Swapped so that versions compare as plain numbers: 3.30 arrives as 1E03h and becomes 031Eh.
  Kd.DosVersion = uint16_t((v << 8) | (v >> 8));
  Kd.InDosPtr = ToFarP(InDosFlagAddress());
  // Needs both DosVersion and InDosPtr, so these are set first.
  CritErrLocation c = LocateCritErrFlag(Kd.DosVersion, Kd.InDosPtr);
  Kd.CritErrPtr = c.Ptr;
  Ks.CritErrKnown = c.Known;
  Ks.FailAllowed = c.FailAllowed;
}

}  // namespace zem

#else  // host: the blocks that data.S defines on DOS

namespace zem {
extern "C" {
KernelData Kd;
KernelState Ks;
KernelImageData Ki;
FarP VectorSnapshot[256];
}
}  // namespace zem

#endif
