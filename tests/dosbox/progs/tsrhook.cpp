// TSRHOOK NN: a later resident program for the removal tests. It hooks
// interrupt NN (hex) with a far jump to the previous handler, kept in its
// PSP, and stays resident with the PSP only.
// TSRHOOK /H NN: the same hook from a block of upper memory, as a program
// loaded high would have it; the program itself ends without staying.
// TSRHOOK /C 21: the same from upper memory, counting the DOS opens (function
// 3Dh) that pass it in the word at offset 5Ah of its block.
// TSRHOOK /U NN: takes that hook away again and frees the program.
#include "platform/dos/dos.h"

namespace zem {

namespace {
uint8_t Hex(char c) {
  if (c >= '0' && c <= '9') return uint8_t(c - '0');
  return uint8_t((c | 0x20) - 'a' + 10);
}
}  // namespace

void ProgramMain() {
  char tail[128];
  FarRead(tail, MakeFar(PspSegment(), 0x80), 128);
  int i = 1;
  while (tail[i] == ' ') ++i;
  bool remove = tail[i] == '/' && (tail[i + 1] | 0x20) == 'u';
  bool count = tail[i] == '/' && (tail[i + 1] | 0x20) == 'c';
  bool high = count || (tail[i] == '/' && (tail[i + 1] | 0x20) == 'h');
  if (tail[i] == '/') {
    i += 2;
    while (tail[i] == ' ') ++i;
  }
  uint8_t vector = uint8_t(Hex(tail[i]) << 4 | Hex(tail[i + 1]));
  if (remove) {
    FarPtr v = GetVector(vector);
    uint16_t seg = FarSeg(v), off = FarOff(v);
    if (PeekB(seg, off) != 0xEA) {
      DosWriteZ("not hooked\r\n");
      return;
    }
    SetVector(vector, MakeFar(PeekW(seg, uint16_t(off + 3)), PeekW(seg, uint16_t(off + 1))));
    uint16_t env = PeekW(seg, 0x2C);
    if (env) DosFree(env);
    DosFree(seg);
    DosWriteZ("unhooked\r\n");
    return;
  }
  uint16_t psp = PspSegment();
  if (high) {
    // Upper memory blocks linked in, high memory only, one block of the
    // size the resident copy keeps; its own owner, so that it stays.
    Regs r = NewRegs();
    r.eax = 0x5803;
    r.ebx = 1;
    Intr(0x21, r);
    r = NewRegs();
    r.eax = 0x5801;
    r.ebx = 0x40;
    Intr(0x21, r);
    r = NewRegs();
    r.eax = 0x4800;
    r.ebx = 0x10;
    Intr(0x21, r);
    bool ok = !r.carry();
    psp = r.ax();
    r = NewRegs();
    r.eax = 0x5801;
    Intr(0x21, r);
    r = NewRegs();
    r.eax = 0x5803;
    Intr(0x21, r);
    if (!ok || psp < 0xA000) {
      DosWriteZ("no upper memory\r\n");
      return;
    }
    PokeW(uint16_t(psp - 1), 1, psp);
    PokeW(psp, 0x2C, 0);
  }
  FarPtr old = GetVector(vector);
  uint16_t at = 0x5C;
  if (count) {
    // cmp ah, 3Dh; jne +5; inc word [cs:5Ah]
    const uint8_t code[] = {0x80, 0xFC, 0x3D, 0x75, 0x05, 0x2E, 0xFF, 0x06, 0x5A, 0x00};
    for (uint8_t b : code) PokeB(psp, at++, b);
    PokeW(psp, 0x5A, 0);
  }
  PokeB(psp, at, 0xEA);
  PokeW(psp, uint16_t(at + 1), FarOff(old));
  PokeW(psp, uint16_t(at + 3), FarSeg(old));
  SetVector(vector, MakeFar(psp, 0x5C));
  DosWriteZ("hooked\r\n");
  if (high) return;
  Regs r = NewRegs();
  r.eax = 0x3100;
  r.edx = 0x10;
  Intr(0x21, r);
}

}  // namespace zem
