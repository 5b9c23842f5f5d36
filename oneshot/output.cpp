#include "oneshot/output.h"

#include <errno.h>
#include <string.h>
#include <unistd.h>

#include "platform/posix/cp437.h"

namespace zem {
namespace oneshot {

bool Utf8ToCp437Word(const std::string& text, std::string& word) {
  word.clear();
  bool representable = true;
  size_t i = 0;
  while (i < text.size()) {
    uint8_t b = uint8_t(text[i]);
    uint32_t cp = b;
    size_t len = b < 0x80 ? 1 : (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3
                 : (b & 0xF8) == 0xF0 ? 4 : 0;
    bool ok = len > 0 && i + len <= text.size();
    if (ok && len > 1) {
      cp = b & (0x7F >> len);
      for (size_t k = 1; k < len; ++k) {
        uint8_t c = uint8_t(text[i + k]);
        if ((c & 0xC0) != 0x80) ok = false;
        cp = (cp << 6) | (c & 0x3F);
      }
      // The shortest form only: C0 8A is no line feed.
      static const uint32_t kLeast[5] = {0, 0, 0x80, 0x800, 0x10000};
      if (cp < kLeast[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) ok = false;
    }
    if (!ok) {
      cp = b;  // Latin-1
      len = 1;
    }
    i += len;
    if (cp < 0x80) {
      word += char(cp);
      continue;
    }
    int c = UnicodeToCp437(cp);
    // A glyph of a control byte stands for that byte (as the screen shows
    // it); a character without a CP437 form can match no line.
    if (c < 0) representable = false;
    else word += char(c);
  }
  return representable;
}

char* Output::Room(size_t n) {
  if (size_ - used_ < n) {
    size_t size = size_;
    while (size - used_ < n) size *= 2;
    std::unique_ptr<char[]> bigger(new char[size]);
    memcpy(bigger.get(), buf_.get(), used_);
    buf_ = std::move(bigger);
    size_ = size;
  }
  return buf_.get() + used_;
}

void Output::Flush() {
  size_t done = 0;
  while (done < used_ && !failed_) {
    ssize_t n = write(1, buf_.get() + done, used_ - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      failed_ = true;
      error_ = n < 0 ? errno : ENOSPC;
    } else {
      done += size_t(n);
    }
  }
  used_ = 0;
}

}  // namespace oneshot
}  // namespace zem
