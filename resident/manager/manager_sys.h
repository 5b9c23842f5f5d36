// What the manager needs from the machine, behind one interface so that its
// decisions run in unit tests with a fake machine. manager_dos.cpp has the
// DOS implementation.
#pragma once
#include <stdint.h>
#include "platform/platform.h"

namespace zem {

class ManagerSystem {
 public:
  virtual FarPtr GetVector(uint8_t n) = 0;
  virtual void SetVector(uint8_t n, FarPtr handler) = 0;
  // INT 16h with AX and ES:DI; AX and ES:DI come back.
  virtual void KeyService(uint16_t& ax, FarPtr& esdi) = 0;
  virtual void ReadFar(void* dst, FarPtr src, uint16_t count) = 0;
  virtual void WriteFar(FarPtr dst, const void* src, uint16_t count) = 0;
  // Far address of an object of this program (KernelData and its fields).
  virtual FarPtr AddressOf(const void* object) = 0;
  virtual uint16_t KernelSegment() = 0;
  virtual uint16_t PspSegment() = 0;
  virtual FarPtr SwapRegion() = 0;  // where the swappable region begins
  virtual void CloseHandle(uint16_t handle) = 0;

  // Stores.
  virtual bool EmsPresent() = 0;
  virtual uint16_t EmsPageFrame() = 0;          // 0 on error
  virtual uint16_t EmsFreePages() = 0;          // FFFFh on error
  virtual uint16_t EmsAllocate(uint16_t pages) = 0;  // handle, FFFFh on error
  virtual bool XmsPresent() = 0;
  virtual uint8_t XmsQueryFree(uint16_t& totalKb, uint16_t& largestKb) = 0;
  virtual uint8_t XmsAllocate(uint16_t kilobytes, uint16_t& handle) = 0;
  virtual FarPtr XmsEntry() = 0;
  virtual char CurrentDriveLetter() = 0;
  virtual int32_t DiskFreeBytes(uint8_t drive) = 0;  // 1 = A; -1 invalid
  virtual ~ManagerSystem() {}
};

ManagerSystem& Sys();
void SetManagerSystem(ManagerSystem* system);  // tests install a fake

}  // namespace zem
