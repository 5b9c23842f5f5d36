// Random terminal input through the pop-up's key decoding: bytes in random
// pieces, the escape delay running out in between. Every key that comes
// out is a DOS keyboard byte, and what is held stays bounded.
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>

#include "platform/posix/terminalkeys.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace zem;
  static bool started = false;
  static ByteKeys keys;
  if (!started) {
    setenv("TERM", "xterm", 1);
    if (!keys.Start()) abort();
    started = true;
  }
  // Each input starts afresh: what the last one held goes.
  keys.Timeout();
  keys.SetPasting(false);
  while (!keys.Empty()) {
    bool pasted, glyph;
    keys.Pop(pasted, glyph);
  }
  // The first byte of each piece: its length (low six bits) and whether
  // the escape delay runs out after it (top bit).
  size_t at = 0;
  while (at < size) {
    uint8_t step = data[at++];
    size_t n = step & 0x3F;
    if (n > size - at) n = size - at;
    keys.Feed(reinterpret_cast<const char*>(data + at), n);
    at += n;
    if (step & 0x80) keys.Timeout();
    while (!keys.Empty()) {
      bool pasted, glyph;
      uint8_t b = keys.Pop(pasted, glyph);
      if (glyph && !(b < 32 || b == 127)) abort();  // a glyph is a control code
    }
  }
  return 0;
}
