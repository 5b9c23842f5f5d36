#include "core/listkind.h"

#include <stdint.h>
#include <string.h>

#include "core/convert.h"

namespace zem {
namespace listkind {

namespace {

// 1: valid UTF-8 with at least one sequence above ASCII; 0: plain ASCII;
// -1: a byte that is no UTF-8.
int Utf8State(const uint8_t* p, size_t n) {
  bool multi = false;
  size_t i = 0;
  while (i < n) {
    uint8_t b = p[i];
    if (b < 0x80) {
      ++i;
      continue;
    }
    size_t len = (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 0;
    if (len == 0 || b == 0xC0 || b == 0xC1) return -1;
    for (size_t k = 1; k < len; ++k) {
      if (i + k == n) return 1;  // cut off by the block's end
      if ((p[i + k] & 0xC0) != 0x80) return -1;
    }
    multi = true;
    i += len;
  }
  return multi ? 1 : 0;
}

}  // namespace

ListKind Detect(const char* head, size_t length) {
  const uint8_t* p = reinterpret_cast<const uint8_t*>(head);
  bool bom = length >= 3 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF;
  int utf8 = Utf8State(p, length);
  if (!bom && utf8 < 0) return ListKind::Cp437;
  size_t lines = 0, trans = 0;
  size_t i = bom ? 3 : 0;
  while (i < length) {
    size_t end = i;
    while (end < length && head[end] != '\n' && head[end] != '\r') ++end;
    if (end > i && head[i] != '#') {
      ++lines;
      std::string line(head + i, end - i);
      if (line.find(" :: ") != std::string::npos) ++trans;
    }
    i = end + 1;
  }
  if (lines > 0 && 2 * trans > lines) return ListKind::TransDeEn;
  if (bom || utf8 > 0) return ListKind::Utf8Entries;
  return ListKind::Cp437;
}

const char* Name(ListKind kind) {
  switch (kind) {
    case ListKind::Cp437: return "CP437";
    case ListKind::Utf8Entries: return "UTF-8";
    case ListKind::TransDeEn: return "trans-de-en";
  }
  return "";
}

void Convert(ListKind kind, const char* text, size_t length, std::string& out) {
  size_t i = 0;
  if (length >= 3 && memcmp(text, "\xEF\xBB\xBF", 3) == 0) i = 3;  // a BOM is no text
  while (i < length) {
    size_t end = i;
    while (end < length && text[end] != '\n' && text[end] != '\r') ++end;
    std::string line(text + i, end - i);
    i = end + 1;
    if (line.empty()) continue;
    if (kind == ListKind::TransDeEn) {
      for (const std::string& entry : convert::ConvertLine(line)) {
        out += entry;
        out += "\r\n";
      }
    } else if (kind == ListKind::Utf8Entries) {
      out += convert::Utf8ToCp437(line);
      out += "\r\n";
    } else {
      out += line;
      out += "\r\n";
    }
  }
}

}  // namespace listkind
}  // namespace zem
