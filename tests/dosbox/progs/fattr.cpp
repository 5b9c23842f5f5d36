// FATTR NAME: the DOS attributes of a file (INT 21h function 4300h) as the
// exit code; 255 when DOS cannot find the file.
#include "platform/dos/dos.h"

namespace zem {

void ProgramMain() {
  char tail[128];
  uint8_t len = CommandTail(tail, sizeof tail), pos = 0;
  while (pos < len && tail[pos] == ' ') ++pos;
  char name[80];
  uint8_t n = 0;
  while (pos < len && tail[pos] != ' ' && n < sizeof name - 1) name[n++] = tail[pos++];
  name[n] = 0;
  Regs r = NewRegs();
  r.eax = 0x4300;
  r.edx = uint16_t(uintptr_t(name));
  Intr(0x21, r);
  Halt(r.carry() ? 255 : uint8_t(r.cx()));
}

}  // namespace zem
