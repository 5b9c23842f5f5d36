#include "core/scan.h"

#ifndef ZEM_DOS
#include <stdlib.h>
#endif

namespace zem {

#ifdef ZEM_DOS

ReaderMemory AllocateReaderMemory(uint16_t size) { return HeapAlloc(size); }

Status BufRead(uint16_t handle, ReaderMemory b, uint16_t count, uint16_t& got) {
  Regs r = NewRegs();
  r.eax = 0x3F00;
  r.ebx = handle;
  r.ecx = count;
  r.ds = FarSeg(b);
  r.edx = FarOff(b);
  Intr(0x21, r);
  if (r.carry()) {
    got = 0;
    return Status(r.ax());
  }
  got = r.ax();
  return 0;
}

#else

ReaderMemory AllocateReaderMemory(uint16_t size) {
  return static_cast<uint8_t*>(malloc(size ? size : 1));
}

Status BufRead(uint16_t handle, ReaderMemory b, uint16_t count, uint16_t& got) {
  return FileRead(handle, b, count, got);
}

#endif

}  // namespace zem
