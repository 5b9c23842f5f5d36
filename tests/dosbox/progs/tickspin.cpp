// TICKSPIN: a program for the resident tests that keeps the machine busy
// without calling DOS or INT 16h, while a handler of its own on INT 08h
// calls INT 16h function 01h before chaining on, as the clocks and status
// lines of resident programs do. It writes "READY 0", spins until a key is
// in the BIOS keyboard buffer (read from memory), takes the key out, puts
// INT 08h back and ends with exit code 0.
#include "platform/dos/dos.h"

namespace zem {

namespace {
// pushf; push ax; mov ah, 01h; int 16h; pop ax; popf; jmp far (previous)
uint8_t g_handler[13] = {0x9C, 0x50, 0xB4, 0x01, 0xCD, 0x16, 0x58, 0x9D, 0xEA};
}  // namespace

void ProgramMain() {
  FarPtr old = GetVector(0x08);
  uint16_t off = FarOff(old), seg = FarSeg(old);
  g_handler[9] = uint8_t(off);
  g_handler[10] = uint8_t(off >> 8);
  g_handler[11] = uint8_t(seg);
  g_handler[12] = uint8_t(seg >> 8);
  SetVector(0x08, MakeFar(CodeSegment(), uint16_t(uintptr_t(g_handler))));
  DosWriteZ("READY 0\r\n");
  while (PeekW(0x40, 0x1A) == PeekW(0x40, 0x1C)) {
  }
  uint16_t next = uint16_t(PeekW(0x40, 0x1A) + 2);
  if (next >= PeekW(0x40, 0x82)) next = PeekW(0x40, 0x80);
  PokeW(0x40, 0x1A, next);
  SetVector(0x08, old);
}

}  // namespace zem
