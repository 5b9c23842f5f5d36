// IRQHOOK: a program for the resident tests with a device interrupt of its
// own: it hooks INT 0Bh (IRQ 3) with a handler in its memory and unmasks
// IRQ 3, and unmasks IRQ 5 and IRQ 12 too, whose vectors stay where they
// were (devices with drivers of their own elsewhere); it writes "READY 0",
// waits for a key through INT 16h function 00h, then writes the interrupt
// controllers' masks into IRQHOOK.OUT ("mask XXYY", hex, master first) and
// puts vector and masks back.
#include "platform/dos/dos.h"
#include "platform/textfile.h"

namespace zem {

namespace {
// push ax; mov al, 20h; out 20h, al; pop ax; iret
uint8_t g_handler[7] = {0x50, 0xB0, 0x20, 0xE6, 0x20, 0x58, 0xCF};
}  // namespace

void ProgramMain() {
  FarPtr old = GetVector(0x0B);
  uint8_t mask = InB(0x21), slave = InB(0xA1);
  SetVector(0x0B, MakeFar(CodeSegment(), uint16_t(uintptr_t(g_handler))));
  OutB(0x21, uint8_t(mask & ~0x28));
  OutB(0xA1, uint8_t(slave & ~0x10));
  DosWriteZ("READY 0\r\n");
  Regs r = NewRegs();
  r.eax = 0x0000;
  Intr(0x16, r);
  uint16_t now = uint16_t(InB(0x21) << 8 | InB(0xA1));
  OutB(0x21, mask);
  OutB(0xA1, slave);
  SetVector(0x0B, old);
  char text[10] = "mask ";
  for (int i = 0; i < 4; ++i) {
    uint8_t h = (now >> (12 - 4 * i)) & 15;
    text[5 + i] = char(h < 10 ? '0' + h : 'A' + h - 10);
  }
  TextFile out;
  if (out.Rewrite("IRQHOOK.OUT") != 0) return;
  out.WriteLine(text, 9);
  out.Close();
}

}  // namespace zem
