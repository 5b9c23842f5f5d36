// VICTIM [H] [C] [P] [F] [G] [S] [L]: the text-mode program that the zemtsr tests
// pop up over. It fills the whole 80x25 screen with a known pattern of
// characters and attributes (cell i: character (7i + 1) & FFh, attribute
// (11i + 3) & FFh), puts the cursor on row 17, column 43 (shape 2..4, or
// hidden with start line 20h when H is given; C moves it to row 9, column 61
// through the CRT controller alone, leaving the BIOS variable as it was),
// then reads keys with INT 16h function 00h until ESC. Its exit code is the
// number of keys read before the ESC; with P or L it sets mode 3 again
// before it ends.
//   P: the pattern on page 0, a second one on page 1 (cell i: character
//      (5i + 2) & FFh, attribute (13i + 7) & FFh), and page 1 shown, with
//      the cursor on it.
//   F: the two patterns of P, but page 1 is shown by writing the CRT
//      controller's start address alone: the BIOS still names page 0 (and
//      holds page 0's cursor); C then places the cursor on page 1.
//   G: as F, but the start address is cell 400h, where no page of the
//      BIOS begins (the second half of page 0, the first of page 1).
//   S: after the BIOS's shape, the CRT controller alone gets cursor start
//      line 3 and end line 9.
//   L: 50 rows (8x8 font), all 4000 cells in the pattern, the cursor on row
//      40, column 11, and the BIOS's page size set back to 4096 bytes as
//      some BIOSes leave it in 43- and 50-line modes.
#include "platform/dos/dos.h"
#include "tests/dosbox/progs/progtext.h"

namespace zem {

namespace {
bool HasOption(const char* tail, uint8_t len, char option) {
  for (uint8_t i = 0; i < len; ++i)
    if ((tail[i] | 0x20) == (option | 0x20)) return true;
  return false;
}

void Video(uint16_t ax, uint16_t bx, uint16_t cx, uint16_t dx) {
  Regs r = NewRegs();
  r.eax = ax;
  r.ebx = bx;
  r.ecx = cx;
  r.edx = dx;
  Intr(0x10, r);
}

void WriteCrt(uint8_t reg, uint8_t value) {
  uint16_t port = PeekW(0x40, 0x63);
  OutB(port, reg);
  OutB(uint16_t(port + 1), value);
}
}  // namespace

void ProgramMain() {
  char tail[128];
  uint8_t len = CommandTail(tail, sizeof tail);
  bool half = HasOption(tail, len, 'G');
  bool flip = half || HasOption(tail, len, 'F');
  bool page1 = flip || HasOption(tail, len, 'P');
  bool lines50 = HasOption(tail, len, 'L');
  if (lines50) Video(0x1112, 0, 0, 0);
  uint16_t cells = lines50 ? 4000 : 2000;
  for (uint16_t i = 0; i < cells; ++i)
    PokeW(0xB800, uint16_t(i * 2),
          uint16_t(uint8_t(i * 11 + 3) << 8 | uint8_t(i * 7 + 1)));
  if (page1) {
    for (uint16_t i = 0; i < 2000; ++i)
      PokeW(0xB900, uint16_t(i * 2),
            uint16_t(uint8_t(i * 13 + 7) << 8 | uint8_t(i * 5 + 2)));
    if (!flip) Video(0x0501, 0, 0, 0);
  }
  uint16_t shown = uint16_t(PeekW(0x40, 0x4E) / 2);
  if (flip) {
    shown = half ? 0x0400 : 0x0800;  // cell 800h: page 1
    WriteCrt(0x0C, uint8_t(shown >> 8));
    WriteCrt(0x0D, 0x00);
  }
  uint16_t page = page1 && !flip ? 0x0100 : 0;
  Video(0x0200, page, 0, lines50 ? 0x270A : 0x102A);  // row, column from 0
  Video(0x0100, 0, HasOption(tail, len, 'H') ? 0x2000 : 0x0204, 0);
  if (HasOption(tail, len, 'S')) {
    WriteCrt(0x0A, 3);
    WriteCrt(0x0B, 9);
  }
  if (HasOption(tail, len, 'C')) {
    uint16_t location = uint16_t(8 * 80 + 60 + shown);
    WriteCrt(0x0E, uint8_t(location >> 8));
    WriteCrt(0x0F, uint8_t(location));
  }
  if (lines50) PokeW(0x40, 0x4C, 0x1000);
  uint8_t keys = KeysBeforeEscape();
  if (page1 || lines50) Video(0x0003, 0, 0, 0);
  Halt(keys);
}

}  // namespace zem
