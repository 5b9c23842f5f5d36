// VICTIM [H] [C]: the text-mode program that the zemtsr tests pop up over.
// It fills the whole 80x25 screen with a known pattern of characters and
// attributes (cell i: character (7i + 1) & FFh, attribute (11i + 3) & FFh),
// puts the cursor on row 17, column 43 (shape 2..4, or hidden with start
// line 20h when H is given; C moves it to row 9, column 61 through the CRT
// controller alone, leaving the BIOS variable as it was), then reads keys
// with INT 16h function 00h until ESC. Its exit code is the number of keys
// read before the ESC.
#include "platform/dos/dos.h"

namespace zem {

namespace {
bool HasOption(const char* tail, uint8_t len, char option) {
  for (uint8_t i = 0; i < len; ++i)
    if ((tail[i] | 0x20) == (option | 0x20)) return true;
  return false;
}
}  // namespace

void ProgramMain() {
  char tail[128];
  uint8_t len = CommandTail(tail, sizeof tail);
  for (uint16_t i = 0; i < 2000; ++i)
    PokeW(0xB800, uint16_t(i * 2),
          uint16_t(uint8_t(i * 11 + 3) << 8 | uint8_t(i * 7 + 1)));
  Regs r = NewRegs();
  r.eax = 0x0200;
  r.edx = 0x102A;  // row 16, column 42 from 0
  Intr(0x10, r);
  r = NewRegs();
  r.eax = 0x0100;
  r.ecx = HasOption(tail, len, 'H') ? 0x2000 : 0x0204;
  Intr(0x10, r);
  if (HasOption(tail, len, 'C')) {
    uint16_t port = PeekW(0x40, 0x63);
    uint16_t location = 8 * 80 + 60;
    OutB(port, 0x0E);
    OutB(uint16_t(port + 1), uint8_t(location >> 8));
    OutB(port, 0x0F);
    OutB(uint16_t(port + 1), uint8_t(location));
  }
  uint8_t keys = 0;
  for (;;) {
    r = NewRegs();
    r.eax = 0;
    Intr(0x16, r);
    if (r.al() == 27) break;
    ++keys;
  }
  Halt(keys);
}

}  // namespace zem
