// The one-shot look-up's text conversions and its standard output.
#pragma once
#include <stddef.h>
#include <stdint.h>

#include <string>

namespace zem {
namespace oneshot {

// Code page 437 to UTF-8 by table: ASCII and the tab stay, control bytes
// become their CP437 glyphs (1Bh the arrow, 00h a blank), so that no
// dictionary line can send the terminal a control sequence.
void AppendCp437AsUtf8(std::string& out, const char* text, size_t length);

// UTF-8 (as typed on the command line) to CP437. Bytes that are no UTF-8
// (overlong forms and surrogates included) are read as Latin-1. False when
// a character has no CP437 form: no dictionary line can hold the word.
bool Utf8ToCp437Word(const std::string& text, std::string& word);

// Standard output through one buffer; remembers a failed write.
class Output {
 public:
  ~Output() { Flush(); }
  std::string& Buffer() { return buf_; }
  void MaybeFlush() {
    if (buf_.size() >= 1 << 16) Flush();
  }
  void Flush();
  bool Failed() const { return failed_; }
  int Error() const { return error_; }

 private:
  std::string buf_;
  bool failed_ = false;
  int error_ = 0;
};

}  // namespace oneshot
}  // namespace zem
