// GFX13: a program in graphics mode 13h for the zemtsr tests. It fills the
// 320x200 screen with a known pattern (pixel i: (i xor i/256) & FFh), sets
// timer channel 2 to a count of 4321 with its gate on and the speaker off,
// samples channel 2 16384 times on every timer tick (INT 1Ch) while the
// speaker is on, reads keys with INT 16h function 00h until ESC, then
// writes GFX13.OUT:
//   pixels ok|changed    the pattern is still there
//   speaker NN           port 61h (hex) as found: bits 0-1 = tone on
//   tone N               the largest count sampled while the speaker was
//                        on: about a tone's 1193180 / frequency
//   divisor N            the largest count read from timer channel 2 while
//                        it runs, i.e. its reload value, 4321 when it is as
//                        this program set it
// and goes back to text mode 3. Exit code: the number of keys before ESC.
#include "platform/dos/dos.h"
#include "tests/dosbox/progs/progtext.h"

extern "C" {
uint16_t g_toneCount;
void gfx_tick();
}
// INT 1Ch: channel 2's count while the speaker is on (port 61h bit 1).
asm(R"(
	.text
	.globl	gfx_tick
gfx_tick:
	pushw	%ax
	pushw	%cx
	inb	$0x61, %al
	testb	$2, %al
	jz	2f
	movw	$0x4000, %cx
1:	movb	$0x80, %al
	outb	%al, $0x43
	inb	$0x42, %al
	movb	%al, %ah
	inb	$0x42, %al
	xchgb	%al, %ah
	cmpw	%cs:g_toneCount, %ax
	jbe	3f
	movw	%ax, %cs:g_toneCount
3:	loop	1b
2:	popw	%cx
	popw	%ax
	iretw
)");

namespace zem {

namespace {
char g_out[128];
int g_len;

void Put(const char* s) {
  while (*s && g_len < int(sizeof g_out) - 1) g_out[g_len++] = *s++;
}

void PutNumber(uint16_t v, uint16_t base) {
  char t[6];
  int n = 0;
  do {
    uint8_t d = uint8_t(v % base);
    t[n++] = char(d < 10 ? '0' + d : 'A' + d - 10);
    v = uint16_t(v / base);
  } while (v);
  if (base == 16 && n < 2) t[n++] = '0';
  while (n) {
    char c[2] = {t[--n], 0};
    Put(c);
  }
}

uint8_t Pixel(uint16_t i) { return uint8_t(i ^ (i >> 8)); }

void SetMode(uint8_t mode) {
  Regs r = NewRegs();
  r.eax = mode;
  Intr(0x10, r);
}

uint16_t LargestChannel2Count() {
  uint8_t port61 = InB(0x61);
  OutB(0x61, uint8_t((port61 & 0xFC) | 1));  // gate on, speaker off
  uint16_t largest = 0;
  for (uint16_t n = 0; n < 40000; ++n) {
    OutB(0x43, 0x80);  // latch channel 2
    uint16_t v = InB(0x42);
    v = uint16_t(v | InB(0x42) << 8);
    if (v > largest) largest = v;
  }
  OutB(0x61, port61);
  return largest;
}
}  // namespace

void ProgramMain() {
  SetMode(0x13);
  for (uint16_t i = 0; i < 64000; ++i) PokeB(0xA000, i, Pixel(i));
  OutB(0x43, 0xB6);
  OutB(0x42, uint8_t(4321 & 0xFF));
  OutB(0x42, uint8_t(4321 >> 8));
  uint8_t port61 = InB(0x61);
  OutB(0x61, uint8_t((port61 & 0xFC) | 1));
  FarPtr tick = GetVector(0x1C);
  SetVector(0x1C, MakeFar(CodeSegment(), uint16_t(uintptr_t(gfx_tick))));
  uint8_t keys = KeysBeforeEscape();
  SetVector(0x1C, tick);
  bool same = true;
  for (uint16_t i = 0; i < 64000 && same; ++i) same = PeekB(0xA000, i) == Pixel(i);
  uint8_t speaker = InB(0x61);
  uint16_t divisor = LargestChannel2Count();
  OutB(0x61, port61);
  SetMode(3);
  Put(same ? "pixels ok\r\n" : "pixels changed\r\n");
  Put("speaker ");
  PutNumber(speaker, 16);
  Put("\r\ntone ");
  PutNumber(g_toneCount, 10);
  Put("\r\ndivisor ");
  PutNumber(divisor, 10);
  Put("\r\n");
  uint16_t h, written;
  if (FileCreate("GFX13.OUT", 0, h) == 0) {
    FileWrite(h, g_out, uint16_t(g_len), written);
    FileClose(h);
  }
  Halt(keys);
}

}  // namespace zem
