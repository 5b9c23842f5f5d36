// TSRWAIT K|P: the program a pop-up interrupts in the resident tests. It
// waits for keys through INT 16h function 00h (K) or by polling function 01h
// only (P), writes "READY n" on the screen before each wait (n = keys read
// so far), and ends at ESC. Then TSRWAIT.OUT lists the keys it read and
// whether its memory, the vector table, PSP, DTA and Ctrl-Break setting are
// what they were at its start, and the CRT controller's index after each
// wait what it set before it.
#include "platform/dos/dos.h"

namespace zem {

namespace {
uint8_t g_pattern[16384];
uint8_t g_dta[128];
uint8_t g_ivt[1024];
uint16_t g_keys[64];
char g_out[1024];
int g_len;

void Put(const char* s) {
  while (*s && g_len < int(sizeof g_out) - 1) g_out[g_len++] = *s++;
}
void PutHex(uint16_t v) {
  char t[5];
  for (int i = 0; i < 4; ++i) {
    uint8_t d = (v >> (12 - 4 * i)) & 15;
    t[i] = char(d < 10 ? '0' + d : 'A' + d - 10);
  }
  t[4] = 0;
  Put(t);
}

uint32_t Checksum() {
  uint32_t sum = 0;
  const uint8_t* p = reinterpret_cast<const uint8_t*>(uintptr_t(0x100));
  const uint8_t* end = reinterpret_cast<const uint8_t*>(__bss_start);
  for (; p < end; ++p) sum = (sum << 5 | sum >> 27) ^ *p;
  for (uint8_t b : g_pattern) sum = (sum << 5 | sum >> 27) ^ b;
  return sum;
}

void Ready(int n) {
  char t[16] = "READY ";
  int k = 6;
  if (n >= 10) t[k++] = char('0' + n / 10);
  t[k++] = char('0' + n % 10);
  t[k++] = '\r';
  t[k++] = '\n';
  t[k] = 0;
  DosWriteZ(t);
}

uint16_t WaitKey(bool poll) {
  Regs r = NewRegs();
  if (!poll) {
    r.eax = 0x0000;
    Intr(0x16, r);
    return r.ax();
  }
  for (;;) {
    r = NewRegs();
    r.eax = 0x0100;
    Intr(0x16, r);
    if (!r.zero()) break;
  }
  // Take the key out of the BIOS buffer without function 00h.
  uint16_t head = PeekW(0x40, 0x1A);
  uint16_t next = uint16_t(head + 2);
  if (next >= PeekW(0x40, 0x82)) next = PeekW(0x40, 0x80);
  PokeW(0x40, 0x1A, next);
  return r.ax();
}
}  // namespace

void ProgramMain() {
  bool poll = PeekB(PspSegment(), 0x82) == 'P' || PeekB(PspSegment(), 0x82) == 'p';
  SetDta(MakeFar(DataSegment(), uint16_t(uintptr_t(g_dta))));
  uint8_t oldBreak = GetBreak();
  SetBreak(1);
  uint32_t start = 12345;
  for (uint8_t& b : g_pattern) {
    start = start * 1103515245u + 12345u;
    b = uint8_t(start >> 16);
  }
  uint32_t sum = Checksum();
  FarRead(g_ivt, 0, sizeof g_ivt);
  uint16_t psp = GetPsp();
  FarPtr dta = GetDta();
  int n = 0;
  uint16_t crtc = PeekW(0x40, 0x63);
  bool crtcKept = true;
  for (;;) {
    Ready(n);
    // Caught between its index and its data write to the CRT controller.
    OutB(crtc, 0x0C);
    uint16_t key = WaitKey(poll);
    crtcKept = crtcKept && InB(crtc) == 0x0C;
    if (n < 64) g_keys[n++] = key;
    if ((key & 0xFF) == 27) break;
  }
  Put("keys");
  for (int i = 0; i < n; ++i) {
    Put(" ");
    PutHex(g_keys[i]);
  }
  Put("\r\nmemory ");
  Put(Checksum() == sum ? "ok" : "changed");
  Put("\r\nvectors");
  uint8_t ivt[1024];
  FarRead(ivt, 0, sizeof ivt);
  bool same = true;
  for (int v = 0; v < 256; ++v) {
    bool eq = true;
    for (int i = 0; i < 4; ++i) eq = eq && ivt[4 * v + i] == g_ivt[4 * v + i];
    if (!eq) {
      Put(" ");
      PutHex(uint16_t(v));
      same = false;
    }
  }
  if (same) Put(" ok");
  Put("\r\npsp ");
  Put(GetPsp() == psp ? "ok" : "changed");
  Put("\r\ndta ");
  Put(GetDta() == dta ? "ok" : "changed");
  Put("\r\nbreak ");
  Put(GetBreak() == 1 ? "ok" : "changed");
  Put("\r\ncrtc ");
  Put(crtcKept ? "ok" : "changed");
  Put("\r\n");
  SetBreak(oldBreak);
  uint16_t h, written;
  if (FileCreate("TSRWAIT.OUT", 0, h) == 0) {
    FileWrite(h, g_out, uint16_t(g_len), written);
    FileClose(h);
  }
}

}  // namespace zem
