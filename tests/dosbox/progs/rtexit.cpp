// RTEXIT X: a run that DOS or the processor ends. It hooks the timer
// interrupt (08h) with a far jump kept in its PSP and unhooks it in an exit
// procedure, writes "ready" and then, by X:
//   D  divides by zero;
//   C  calls INT 23h as DOS does on Ctrl-C;
//   F  calls INT 24h with Fail allowed and writes the answer ("answer 3");
//   E  calls INT 24h as for "drive not ready" with only Abort allowed.
// The exit procedure writes "unhooked".
#include "platform/dos/dos.h"

namespace zem {

namespace {
ExitProcedure g_previous;

void Unhook() {
  ExitProc = g_previous;
  uint16_t psp = PspSegment();
  SetVector(0x08, MakeFar(PeekW(psp, 0x5F), PeekW(psp, 0x5D)));
  DosWriteZ("unhooked\r\n");
}

volatile uint16_t g_zero = 0;
}  // namespace

void ProgramMain() {
  char tail[8];
  uint8_t n = CommandTail(tail, sizeof tail);
  char mode = n >= 2 ? tail[1] : 'D';
  uint16_t psp = PspSegment();
  FarPtr old = GetVector(0x08);
  PokeB(psp, 0x5C, 0xEA);
  PokeW(psp, 0x5D, FarOff(old));
  PokeW(psp, 0x5F, FarSeg(old));
  SetVector(0x08, MakeFar(psp, 0x5C));
  g_previous = ExitProc;
  ExitProc = &Unhook;
  DosWriteZ("ready\r\n");
  Regs r = NewRegs();
  switch (mode) {
    case 'D': {
      volatile uint16_t q = uint16_t(1000 / g_zero);
      (void)q;
      break;
    }
    case 'C':
      Intr(0x23, r);
      break;
    case 'F':
    case 'E': {
      r.eax = mode == 'F' ? 0x1800 : 0x0000;
      r.edi = 0x0002;
      Intr(0x24, r);
      char text[] = "answer 0\r\n";
      text[7] = char('0' + (r.eax & 0xFF));
      DosWriteZ(text);
      break;
    }
  }
  DosWriteZ("returned\r\n");
}

}  // namespace zem
