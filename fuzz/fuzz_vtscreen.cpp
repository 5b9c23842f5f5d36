// Random child output and random window sizes through zemtsr's screen copy
// of the child: the guard, libvterm, the mode tracking and the redraw
// (which must never send a C1 control).
//
// The input is read from both ends: the child's output from the front, the
// steps from the back, one byte each: below 80h the next 1 to 128 bytes of
// output, else a resize (two more bytes: rows modulo 64, columns), a redraw, or the
// start or end of a pop-up. Recorded terminal output works as it is
// (corpus_input.py writes a list of steps in this form).
#include <stddef.h>
#include <stdint.h>

#include <string>

#include "resident/terminal/termmodes.h"
#include "resident/terminal/vtscreen.h"

namespace {

void DropReply(const char*, size_t, void*) {}

// What a redraw must never send: a C1 control in UTF-8 (the copy holds
// none, and a C2 of no character is kept apart from a continuation byte
// after it, which the child cannot have written next to it).
void CheckDrawn(const std::string& out) {
  for (size_t i = 0; i + 1 < out.size(); ++i) {
    unsigned char a = (unsigned char)out[i], b = (unsigned char)out[i + 1];
    if (a == 0xC2 && b >= 0x80 && b <= 0x9F) __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace zem;
  const char* front = reinterpret_cast<const char*>(data);
  size_t left = size;
  auto step = [&]() -> uint8_t { return left ? uint8_t(front[--left]) : 0; };
  VtScreen screen(25, 80);
  TermModes modes;
  screen.SetReplySink(DropReply, nullptr);
  std::string out;
  while (left > 0) {
    uint8_t s = step();
    if (s < 0x80) {
      size_t chunk = size_t(s) + 1;
      if (chunk > left) chunk = left;
      modes.Feed(front, chunk);
      screen.Feed(front, chunk);
      front += chunk;
      left -= chunk;
      continue;
    }
    switch ((s >> 4) & 7) {
      case 0: case 1: case 2: case 3: {  // up to 64 x 256
        int rows = 1 + step() % 64, cols = 1 + step();
        screen.Resize(rows, cols);
        break;
      }
      case 4: case 5:
        out.clear();
        screen.Draw(out, true);
        CheckDrawn(out);
        screen.DrawPen(out);
        out += modes.Plain() + modes.Child() + modes.Plain(true) + modes.Child(true);
        break;
      case 6:
        screen.KeepScrolledRows(true);
        break;
      default:
        screen.KeepScrolledRows(false);
        break;
    }
  }
  out.clear();
  screen.Draw(out, true);
  CheckDrawn(out);
  screen.DrawPen(out);
  for (int y = 0; y < screen.Rows(); ++y) out += screen.RowText(y);
  return 0;
}
