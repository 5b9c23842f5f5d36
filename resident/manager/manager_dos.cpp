// The manager's view of the machine: DOS, BIOS and the EMS/XMS drivers.
#include "resident/manager/manager_sys.h"
#include "resident/kernel/kernel.h"

#if defined(ZEM_DOS)
#include "platform/dos/dos.h"
#endif

namespace zem {

#if defined(ZEM_DOS)
namespace {

// The low 16 bits are the object's offset in CodeSegment(); AddressOf and SwapRegion pair the two,
// so this holds only for objects lying in that segment.
uint16_t Near(const void* p) { return uint16_t(uintptr_t(p)); }

class DosSystem : public ManagerSystem {
 public:
  FarPtr GetVector(uint8_t n) override { return zem::GetVector(n); }
  void SetVector(uint8_t n, FarPtr handler) override { zem::SetVector(n, handler); }
  void KeyService(uint16_t& ax, FarPtr& esdi) override {
    Regs r = NewRegs();
    r.eax = ax;
    r.es = FarSeg(esdi);
    r.edi = FarOff(esdi);
    Intr(0x16, r);
    ax = r.ax();
    esdi = MakeFar(r.es, uint16_t(r.edi));
  }
  void ReadFar(void* dst, FarPtr src, uint16_t count) override { FarRead(dst, src, count); }
  void WriteFar(FarPtr dst, const void* src, uint16_t count) override {
    zem::FarWrite(dst, src, count);
  }
  FarPtr AddressOf(const void* object) override { return MakeFar(CodeSegment(), Near(object)); }
  uint16_t KernelSegment() override { return CodeSegment(); }
  uint16_t PspSegment() override { return zem::PspSegment(); }
  FarPtr SwapRegion() override { return MakeFar(CodeSegment(), Near(SwapRegionStart)); }
  void CloseHandle(uint16_t handle) override { FileClose(handle); }

  // Cheap tests come first: a nil INT 67h vector, or one leading straight to an IRET (CFh), means
  // no driver. Only then is the device opened by name and questioned through DOS IOCTL calls.
  bool EmsPresent() override {
    FarPtr v = zem::GetVector(0x67);
    if (v == 0 || PeekB(FarSeg(v), FarOff(v)) == 0xCF) return false;
    uint16_t h;
    if (FileOpen("EMMXXXX0", 2, h) != 0) return false;
    bool answer = false;
    Regs r = NewRegs();
    r.eax = 0x4400;
    r.ebx = h;
    Intr(0x21, r);
    // Bit 7 of DX marks a character device; without it the open has merely found a disk file of
    // that name.
    if (!r.carry() && (r.dx() & 0x80)) {
      r = NewRegs();
      r.eax = 0x4407;
      r.ebx = h;
      Intr(0x21, r);
      if (!r.carry() && r.al() != 0) {
        answer = true;
        uint16_t v30 = DosVersion();
        // DosVersion() has the major number in its low byte, so the bytes are swapped before
        // comparing: 3.10 arrives as 0A03h and becomes 030Ah. From there on DOS can tell whether a
        // handle is remote (bit 15 of DX), and a remote one does not count.
        if (((v30 & 0xFF) << 8 | (v30 >> 8)) >= 0x030A) {
          r = NewRegs();
          r.eax = 0x440A;
          r.ebx = h;
          Intr(0x21, r);
          if (!r.carry() && (r.dx() & 0x8000)) answer = false;
        }
      }
    }
    FileClose(h);
    return answer;
  }
  uint16_t EmsPageFrame() override {
    Regs r = NewRegs();
    r.eax = 0x4100;
    Intr(0x67, r);
    return r.ah() == 0 ? r.bx() : 0;
  }
  uint16_t EmsFreePages() override {
    Regs r = NewRegs();
    r.eax = 0x4200;
    Intr(0x67, r);
    // Zero is a valid count of free pages, so an error needs its own value. A caller must test for
    // FFFFh before comparing sizes, or the error looks like ample room.
    return r.ah() == 0 ? r.bx() : 0xFFFF;
  }
  uint16_t EmsAllocate(uint16_t pages) override {
    Regs r = NewRegs();
    r.eax = 0x4300;
    r.ebx = pages;
    Intr(0x67, r);
    return r.ah() == 0 ? r.dx() : 0xFFFF;
  }
  // The driver is looked up once and the result kept, also when there is none. XmsQueryFree and
  // XmsAllocate call through entry_ unchecked, so this must have returned true before either is
  // used.
  bool XmsPresent() override {
    if (!looked_) {
      looked_ = true;
      if ((DosVersion() & 0xFF) >= 3) {
        Regs r = NewRegs();
        r.eax = 0x4300;
        Intr(0x2F, r);
        if (r.al() == 0x80) {
          r = NewRegs();
          r.eax = 0x4310;
          Intr(0x2F, r);
          entry_ = MakeFar(r.es, r.bx());
        }
      }
    }
    return entry_ != 0;
  }
  // Returns 0 on success, otherwise the driver's error code from BL, and then leaves both sizes
  // untouched.
  uint8_t XmsQueryFree(uint16_t& totalKb, uint16_t& largestKb) override {
    Regs r = NewRegs();
    r.eax = 0x0800;
    XmsCall(entry_, &r);
    if (r.ax() == 0) return uint8_t(r.bx());
    totalKb = r.dx();
    largestKb = r.ax();
    return 0;
  }
  uint8_t XmsAllocate(uint16_t kilobytes, uint16_t& handle) override {
    Regs r = NewRegs();
    r.eax = 0x0900;
    r.edx = kilobytes;
    XmsCall(entry_, &r);
    if (r.ax() & 1) {
      handle = r.dx();
      return 0;
    }
    return uint8_t(r.bx());
  }
  FarPtr XmsEntry() override { return entry_; }
  char CurrentDriveLetter() override {
    Regs r = NewRegs();
    r.eax = 0x1900;
    Intr(0x21, r);
    return char('A' + r.al());
  }
  int32_t DiskFreeBytes(uint8_t drive) override {
    Regs r = NewRegs();
    r.eax = 0x3600;
    r.edx = drive;
    Intr(0x21, r);
    if (r.ax() == 0xFFFF) return -1;
    uint16_t cluster = uint16_t(r.ax() * r.cx());
    return int32_t(uint32_t(cluster) * r.bx());
  }

 private:
  bool looked_ = false;
  FarPtr entry_ = 0;
};

DosSystem g_dos;
ManagerSystem* g_system = &g_dos;

}  // namespace
#else
namespace {
// The host build starts without a machine: SetManagerSystem must run before anything that calls
// Sys(), which dereferences this pointer unchecked.
ManagerSystem* g_system = nullptr;
}
#endif

ManagerSystem& Sys() { return *g_system; }
void SetManagerSystem(ManagerSystem* system) { g_system = system; }

}  // namespace zem
