// A fake machine for the resident manager's unit tests: one megabyte of
// memory, a vector table inside it, EMS/XMS/disk answers set by the test,
// and the INT 16h chain queries answered by the kernel block of this program
// (Kd) or by "installed copies" whose records live in the fake memory.
#pragma once
#include <cstring>
#include <vector>

#include "resident/kernel/kernel_data.h"
#include "resident/kernel/kernel_layout.h"
#include "resident/manager/manager_state.h"
#include "resident/manager/manager_sys.h"

namespace zem {

class FakeMachine : public ManagerSystem {
 public:
  static constexpr uint16_t kKernelSeg = 0x5000;  // where Kd appears to lie
  std::vector<uint8_t> mem = std::vector<uint8_t>(1 << 20);
  // Installed copies below this program, newest last: record addresses.
  std::vector<FarPtr> copies;
  bool copyAnswersByArea = false;  // the newest copy answers through 0040:00F0

  bool ems = false;
  uint16_t pageFrame = 0xE000, emsFree = 100, emsHandle = 7;
  int emsAllocations = 0;
  bool xms = false;
  uint16_t xmsLargest = 1000;
  uint16_t xmsAllocatedKb = 0;
  char drive = 'C';
  int32_t freeBytes[27] = {};
  uint8_t lastDriveAsked = 0;

  FakeMachine() {
    std::memset(&Kd, 0, sizeof Kd);
    std::memset(&Ks, 0, sizeof Ks);
    std::memset(&Ki, 0, sizeof Ki);
    Manager = ManagerState();
    Kd.RequestLifetime = 36;
    Ki.HandlerTable[12] = 0x0ABC;
    for (auto& f : freeBytes) f = -1;
    SetManagerSystem(this);
  }
  ~FakeMachine() override { SetManagerSystem(nullptr); }

  uint8_t* At(FarPtr p) {
    if (FarSeg(p) == kKernelSeg) return reinterpret_cast<uint8_t*>(&Kd) + FarOff(p);
    return &mem[Linear(p)];
  }
  FarPtr GetVector(uint8_t n) override {
    FarPtr v;
    std::memcpy(&v, &mem[4 * n], 4);
    return v;
  }
  void SetVector(uint8_t n, FarPtr h) override { std::memcpy(&mem[4 * n], &h, 4); }
  void KeyService(uint16_t& ax, FarPtr& esdi) override {
    FarPtr answer = 0;
    bool byArea = false;
    if (Kd.ModuleLinked == 1) {
      answer = AddressOf(&Kd.Module);
    } else if (!copies.empty()) {
      answer = copies.back();
      byArea = copyAnswersByArea;
    }
    if (!answer) return;  // nobody answers: AX unchanged
    FarP nil = {0, 0};
    std::memcpy(At(answer) + MR_Newer, &nil, 4);
    if (ax == CHAIN_HEAD_QUERY) {
      ax = CHAIN_HEAD_REPLY;
      esdi = byArea ? 0 : answer;
    } else if (ax == CHAIN_AREA_QUERY) {
      ax = CHAIN_AREA_REPLY;
      std::memcpy(&mem[0x4F0], &answer, 4);
    }
  }
  void ReadFar(void* dst, FarPtr src, uint16_t n) override { std::memcpy(dst, At(src), n); }
  void WriteFar(FarPtr dst, const void* src, uint16_t n) override { std::memcpy(At(dst), src, n); }
  FarPtr AddressOf(const void* object) override {
    return MakeFar(kKernelSeg, uint16_t(static_cast<const uint8_t*>(object) -
                                        reinterpret_cast<uint8_t*>(&Kd)));
  }
  uint16_t KernelSegment() override { return kKernelSeg; }
  uint16_t PspSegment() override { return kKernelSeg; }
  FarPtr SwapRegion() override { return MakeFar(kKernelSeg, 0x1800); }
  void CloseHandle(uint16_t) override {}

  bool EmsPresent() override { return ems; }
  uint16_t EmsPageFrame() override { return pageFrame; }
  uint16_t EmsFreePages() override { return emsFree; }
  uint16_t EmsAllocate(uint16_t pages) override {
    ++emsAllocations;
    return pages <= emsFree ? emsHandle : 0xFFFF;
  }
  bool XmsPresent() override { return xms; }
  uint8_t XmsQueryFree(uint16_t& total, uint16_t& largest) override {
    total = largest = xmsLargest;
    return 0;
  }
  uint8_t XmsAllocate(uint16_t kb, uint16_t& handle) override {
    if (kb > xmsLargest) return 0xA0;
    xmsAllocatedKb = kb;
    handle = 3;
    return 0;
  }
  FarPtr XmsEntry() override { return MakeFar(0xF000, 0x1234); }
  char CurrentDriveLetter() override { return drive; }
  int32_t DiskFreeBytes(uint8_t d) override {
    lastDriveAsked = d;
    return d >= 1 && d <= 26 ? freeBytes[d] : -1;
  }

  // An installed copy: a ModuleRecord with its name at seg:0, linked as the
  // newest below this program.
  FarPtr AddCopy(uint16_t seg, const char* name) {
    FarPtr rec = MakeFar(seg, 0x40);
    uint8_t* p = At(MakeFar(seg, 0));
    p[0] = uint8_t(std::strlen(name));
    std::memcpy(p + 1, name, p[0]);
    ModuleRecord r = {};
    r.Name = FarP{0, seg};
    r.Version = 0x400;
    if (!copies.empty()) {
      r.Older = FarP{FarOff(copies.back()), FarSeg(copies.back())};
      FarP me = {FarOff(rec), FarSeg(rec)};
      std::memcpy(At(copies.back()) + MR_Newer, &me, 4);
    }
    std::memcpy(At(rec), &r, sizeof r);
    copies.push_back(rec);
    return rec;
  }
  ModuleRecord Record(FarPtr p) {
    ModuleRecord r;
    std::memcpy(&r, At(p), sizeof r);
    return r;
  }
};

}  // namespace zem
