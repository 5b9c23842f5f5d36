// The one-shot look-up's text conversions and its standard output.
#pragma once
#include <stddef.h>
#include <stdint.h>

#include <string.h>

#include <memory>
#include <string>

#include "core/cp437text.h"

namespace zem {
namespace oneshot {

// UTF-8 (as typed on the command line) to CP437. Bytes that are no UTF-8
// (overlong forms and surrogates included) are read as Latin-1. False when
// a character has no CP437 form: no dictionary line can hold the word.
bool Utf8ToCp437Word(const std::string& text, std::string& word);

// Standard output through one buffer; remembers a failed write.
class Output {
 public:
  Output() : buf_(new char[kFlushAt]), size_(kFlushAt) {}
  ~Output() { Flush(); }
  // The line's UTF-8 form (Cp437ToUtf8) into the buffer.
  void Text(const char* text, size_t length) {
    char* at = Room(3 * length);
    used_ = size_t(Cp437ToUtf8(at, text, length) - buf_.get());
  }
  void Bytes(const char* bytes, size_t length) {
    memcpy(Room(length), bytes, length);
    used_ += length;
  }
  // A whole line, converted already, with its line end.
  void Line(const char* bytes, size_t length) {
    Bytes(bytes, length);
    if (used_ >= kFlushAt) Flush();
  }
  void EndLine() {
    *Room(1) = '\n';
    ++used_;
    if (used_ >= kFlushAt) Flush();
  }
  void Flush();
  bool Failed() const { return failed_; }
  int Error() const { return error_; }

 private:
  // Half a pipe's 64 KB: the reader empties one half while the other
  // fills (a whole pipe's worth each time makes writer and reader take
  // turns).
  static constexpr size_t kFlushAt = 1 << 15;
  // Room for n more bytes after the used ones.
  char* Room(size_t n);

  std::unique_ptr<char[]> buf_;
  size_t size_, used_ = 0;
  bool failed_ = false;
  int error_ = 0;
};

}  // namespace oneshot
}  // namespace zem
