// DMAPLAY: a program for the resident tests that plays a buffer in its own
// memory through a Sound Blaster (DSP at 220h) with auto-initialising DMA on
// channel 1, as a game plays its sound. It writes "READY 0" when the DMA
// address moves ("STILL 0" when it does not within two timer ticks), reads
// keys with INT 16h function 00h until ESC, then stops the sound. Exit code:
// the number of keys before ESC.
#include "platform/dos/dos.h"
#include "tests/dosbox/progs/progtext.h"

namespace zem {

namespace {
uint8_t g_buffer[8192];
const uint16_t kLength = 4096;

void DspWrite(uint8_t v) {
  for (uint16_t n = 0; n < 0xFFFF && (InB(0x22C) & 0x80); ++n) {
  }
  OutB(0x22C, v);
}

uint16_t DmaAddress() {
  OutB(0x0C, 0);
  uint16_t low = InB(0x02);
  return uint16_t(low | InB(0x02) << 8);
}

void WaitTick() {
  uint16_t t = PeekW(0x40, 0x6C);
  while (PeekW(0x40, 0x6C) == t) {
  }
}
}  // namespace

void ProgramMain() {
  uint32_t lin = uint32_t(CodeSegment()) * 16 + uint16_t(uintptr_t(g_buffer));
  if ((lin & 0xFFFF) + kLength > 0x10000) lin = (lin + 0xFFFF) & ~0xFFFFul;
  for (uint16_t i = 0; i < sizeof g_buffer; ++i) g_buffer[i] = uint8_t(0x80 + (i & 8));
  OutB(0x226, 1);
  WaitTick();
  OutB(0x226, 0);
  OutB(0x0A, 0x05);                        // mask channel 1
  OutB(0x0C, 0);
  OutB(0x0B, 0x59);                        // single, auto-initialise, read, channel 1
  OutB(0x02, uint8_t(lin));
  OutB(0x02, uint8_t(lin >> 8));
  OutB(0x83, uint8_t(lin >> 16));
  OutB(0x03, uint8_t(kLength - 1));
  OutB(0x03, uint8_t((kLength - 1) >> 8));
  OutB(0x0A, 0x01);                        // unmask
  DspWrite(0xD1);                          // speaker on
  DspWrite(0x40);                          // 8 kHz
  DspWrite(131);
  DspWrite(0x48);                          // blocks of 2 KB
  DspWrite(0xFF);
  DspWrite(0x07);
  DspWrite(0x1C);                          // auto-initialised 8-bit output
  uint16_t before = DmaAddress();
  WaitTick();
  WaitTick();
  DosWriteZ(DmaAddress() != before ? "READY 0\r\n" : "STILL 0\r\n");
  uint8_t keys = KeysBeforeEscape();
  DspWrite(0xDA);                          // end of the auto-initialised output
  DspWrite(0xD3);
  OutB(0x0A, 0x05);
  Halt(keys);
}

}  // namespace zem
