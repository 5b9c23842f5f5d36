// DOSFLAG I|C: a program for the resident tests. It sets the DOS InDOS flag
// (I) or the critical-error flag, the byte before it (C), as DOS does while
// it runs a call or handles a critical error, writes "READY 0" and waits for
// a key through INT 16h function 00h. Then it clears the flag, writes
// "READY 1" and waits for ESC in the same way.
#include "platform/dos/dos.h"

namespace zem {

namespace {
uint16_t WaitKey() {
  Regs r = NewRegs();
  r.eax = 0x0000;
  Intr(0x16, r);
  return r.ax();
}
}  // namespace

void ProgramMain() {
  bool crit = (PeekB(PspSegment(), 0x82) | 0x20) == 'c';
  FarPtr indos = InDosFlagAddress();
  uint16_t seg = FarSeg(indos), off = uint16_t(FarOff(indos) - (crit ? 1 : 0));
  DosWriteZ("READY 0\r\n");
  PokeB(seg, off, 1);
  WaitKey();
  PokeB(seg, off, 0);
  DosWriteZ("READY 1\r\n");
  while ((WaitKey() & 0xFF) != 27) {
  }
}

}  // namespace zem
