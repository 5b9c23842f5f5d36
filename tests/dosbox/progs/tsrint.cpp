// TSRINT: calls INT 25h (absolute read of C:, which returns with a far RET
// and leaves the caller's flags word on the stack) and INT 13h function 08h
// for drive 80h/81h (carry result), and prints what came back: the stack
// depth after INT 25h, the carry flags and AX. The resident tests compare the
// output with and without a copy installed.
#include "platform/dos/dos.h"

namespace zem {

namespace {
uint8_t g_sector[2048];

void PutHex(char*& o, uint16_t v) {
  for (int i = 0; i < 4; ++i) {
    uint8_t d = (v >> (12 - 4 * i)) & 15;
    *o++ = char(d < 10 ? '0' + d : 'A' + d - 10);
  }
}
}  // namespace

void ProgramMain() {
  uint16_t depth, flags25, ax25;
  asm volatile(
      "pushl %%ebp\n\t"
      "movw %%sp, %%si\n\t"
      "movb $2, %%al\n\t"
      "movw $1, %%cx\n\t"
      "xorw %%dx, %%dx\n\t"
      "int $0x25\n\t"
      "pushfw\n\t"
      "popw %%di\n\t"
      "subw %%sp, %%si\n\t"    // bytes left on the stack by the call
      "popfw\n\t"
      "popl %%ebp\n\t"
      : "=S"(depth), "=D"(flags25), "=a"(ax25)
      : "b"(uint32_t(uintptr_t(g_sector)))
      : "ecx", "edx", "memory", "cc");
  char out[80];
  char* o = out;
  const char* t = "int25 ";
  while (*t) *o++ = *t++;
  PutHex(o, depth);
  *o++ = ' ';
  PutHex(o, flags25 & 1);
  *o++ = ' ';
  PutHex(o, ax25);
  static const uint16_t drives[2] = {0x80, 0x81};
  for (uint16_t drive : drives) {
    Regs r = NewRegs();
    r.eax = 0x0800;
    r.edx = drive;
    Intr(0x13, r);
    t = " int13 ";
    while (*t) *o++ = *t++;
    PutHex(o, r.flags & 1);
    *o++ = ' ';
    PutHex(o, r.ax());
  }
  *o++ = '\r';
  *o++ = '\n';
  *o = 0;
  DosWriteZ(out);
}

}  // namespace zem
