// Small text helpers shared by the DOS test programs.
#pragma once
#include <stdint.h>
#include "platform/textfile.h"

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

}  // namespace zem
