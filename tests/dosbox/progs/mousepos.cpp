// MOUSEPOS S: puts the mouse cursor at 100, 80 (INT 33h function 4).
// MOUSEPOS G: writes where it is (function 3) into MOUSEPOS.OUT: "pos X Y".
#include "platform/dos/dos.h"
#include "platform/textfile.h"
#include "tests/dosbox/progs/progtext.h"

namespace zem {

void ProgramMain() {
  Regs r = NewRegs();
  if ((PeekB(PspSegment(), 0x82) | 0x20) == 's') {
    r.eax = 0x0004;
    r.ecx = 100;
    r.edx = 80;
    Intr(0x33, r);
    return;
  }
  r.eax = 0x0003;
  Intr(0x33, r);
  TextFile out;
  if (out.Rewrite("MOUSEPOS.OUT") != 0) return;
  out.Write("pos ", 4);
  WriteNumber(out, uint32_t(r.cx()));
  out.Write(" ", 1);
  WriteNumber(out, uint32_t(r.dx()));
  out.WriteLine("", 0);
  out.Close();
}

}  // namespace zem
