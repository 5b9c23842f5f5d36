#include "platform/posix/visible.h"

#include <stddef.h>
#include <stdint.h>

namespace zem {

namespace {

// cat -v's form of a 7-bit byte that is a control: ^ and the letter.
void AppendControl(std::string& out, uint8_t c) {
  out += '^';
  out += c == 0x7F ? '?' : char(c + 0x40);
}

// The length of the valid UTF-8 sequence at text[i] (shortest form, no
// surrogates, at most U+10FFFF), 0 when there is none.
size_t SequenceLength(const std::string& text, size_t i, uint32_t& cp) {
  const uint8_t b = uint8_t(text[i]);
  size_t n;
  uint32_t min;
  if (b >= 0xC2 && b <= 0xDF) { n = 2; cp = b & 0x1F; min = 0x80; }
  else if (b >= 0xE0 && b <= 0xEF) { n = 3; cp = b & 0x0F; min = 0x800; }
  else if (b >= 0xF0 && b <= 0xF4) { n = 4; cp = b & 0x07; min = 0x10000; }
  else return 0;
  if (i + n > text.size()) return 0;
  for (size_t k = 1; k < n; ++k) {
    const uint8_t c = uint8_t(text[i + k]);
    if ((c & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (c & 0x3F);
  }
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return n;
}

}  // namespace

std::string Visible(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const uint8_t b = uint8_t(text[i]);
    if (b < 0x80) {
      if ((b < 0x20 && b != '\t') || b == 0x7F) AppendControl(out, b);
      else out += char(b);
      ++i;
      continue;
    }
    uint32_t cp = 0;
    const size_t n = SequenceLength(text, i, cp);
    if (n == 0 || cp < 0xA0) {
      // A C1 control or a stray byte: M- and the low seven bits.
      const uint8_t low = n == 0 ? uint8_t(b & 0x7F) : uint8_t(cp & 0x7F);
      out += "M-";
      if (low < 0x20 || low == 0x7F) AppendControl(out, low);
      else out += char(low);
      i += n == 0 ? 1 : n;
      continue;
    }
    out.append(text, i, n);
    i += n;
  }
  return out;
}

}  // namespace zem
