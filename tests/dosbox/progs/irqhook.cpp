// IRQHOOK: a program for the resident tests with a device interrupt of its
// own: it hooks INT 0Bh (IRQ 3) with a handler in its memory and unmasks
// IRQ 3, writes "READY 0", waits for a key through INT 16h function 00h,
// then writes the master interrupt controller's mask into IRQHOOK.OUT
// ("mask XX", hex) and puts vector and mask back.
#include "platform/dos/dos.h"
#include "platform/textfile.h"

namespace zem {

namespace {
// push ax; mov al, 20h; out 20h, al; pop ax; iret
uint8_t g_handler[7] = {0x50, 0xB0, 0x20, 0xE6, 0x20, 0x58, 0xCF};
}  // namespace

void ProgramMain() {
  FarPtr old = GetVector(0x0B);
  uint8_t mask = InB(0x21);
  SetVector(0x0B, MakeFar(CodeSegment(), uint16_t(uintptr_t(g_handler))));
  OutB(0x21, uint8_t(mask & ~0x08));
  DosWriteZ("READY 0\r\n");
  Regs r = NewRegs();
  r.eax = 0x0000;
  Intr(0x16, r);
  uint8_t now = InB(0x21);
  OutB(0x21, mask);
  SetVector(0x0B, old);
  char text[8] = "mask ";
  for (int i = 0; i < 2; ++i) {
    uint8_t h = (now >> (4 - 4 * i)) & 15;
    text[5 + i] = char(h < 10 ? '0' + h : 'A' + h - 10);
  }
  TextFile out;
  if (out.Rewrite("IRQHOOK.OUT") != 0) return;
  out.WriteLine(text, 7);
  out.Close();
}

}  // namespace zem
