// Small text helpers shared by the DOS test programs.
#pragma once
#include <stdint.h>
#include "platform/textfile.h"
#if defined(ZEM_DOS)
#include "platform/dos/dos.h"
#endif

namespace zem {

inline void WriteNumber(TextFile& out, uint32_t v) {
  char digits[12];
  int n = 0;
  do {
    digits[n++] = char('0' + v % 10);
    v /= 10;
  } while (v);
  while (n) out.Write(&digits[--n], 1);
}

inline void WriteNumber(TextFile& out, int32_t v) {
  if (v < 0) out.Write("-", 1);
  WriteNumber(out, v < 0 ? uint32_t(-v) : uint32_t(v));
}

// The next blank-separated word of the command tail, zero-terminated into
// out; returns its length.
inline uint8_t NextWord(const char* tail, uint8_t len, uint8_t& pos, char* out) {
  while (pos < len && tail[pos] == ' ') ++pos;
  uint8_t n = 0;
  while (pos < len && tail[pos] != ' ') out[n++] = tail[pos++];
  out[n] = 0;
  return n;
}

// The usual command line of a test program, "NAME [OUT]": NAME into name,
// OUT (or default_out when it is missing) into outname; returns NAME's
// length. Both buffers hold 128 bytes.
inline uint8_t NameAndOutput(char* name, char* outname, const char* default_out) {
  char tail[128];
  uint8_t len = CommandTail(tail, sizeof tail), pos = 0;
  uint8_t n = NextWord(tail, len, pos, name);
  if (NextWord(tail, len, pos, outname) == 0) {
    uint8_t i = 0;
    for (; default_out[i]; ++i) outname[i] = default_out[i];
    outname[i] = 0;
  }
  return n;
}

#if defined(ZEM_DOS)
// Reads keys with INT 16h function 00h until ESC; returns how many came
// before it.
inline uint8_t KeysBeforeEscape() {
  uint8_t keys = 0;
  for (;;) {
    Regs r = NewRegs();
    r.eax = 0;
    Intr(0x16, r);
    if (r.al() == 27) return keys;
    ++keys;
  }
}
#endif

}  // namespace zem
