/*
 * Reads and writes text files through one buffer, which serves input or output according to the
 * mode. Each opening call closes a file still open and returns its status; later failures go to
 * Fail instead. Input is refilled when the buffer is used up, output is handed on when it is full,
 * so the last bytes written reach the file only with Flush or Close.
 */
#include "platform/textfile.h"

#ifndef ZEM_DOS
#include <string>

#include "platform/posix/cp437.h"
#endif

namespace zem {

namespace {
const uint16_t kLastStandardHandle = 4;  // 0 input ... 3 AUX, 4 PRN
}  // namespace

// Shared end of the four opening calls. A failed open returns before any field changes, so the
// file stays closed. Success clears the write-failure handler, which therefore has to be set after
// opening.
Status TextFile::Opened(Status status, uint16_t handle, Mode mode) {
  if (status != 0) return status;
  handle_ = handle;
  mode_ = mode;
  pos_ = end_ = 0;
#ifndef ZEM_DOS
  native_text_ = false;
  write_failed_ = nullptr;
#endif
  return 0;
}

Status TextFile::Reset(const char* name) {
  if (mode_ != kClosed) Close();
  // An empty name keeps this handle, standard input; the Rewrite calls start from 1, standard
  // output.
  uint16_t h = 0;
  Status s = name[0] ? FileOpen(name, 0, h) : 0;
  return Opened(s, h, kInput);
}

Status TextFile::ResetOrdinary(const char* name) {
  if (mode_ != kClosed) Close();
  uint16_t h = 0;
  Status s = name[0] ? FileOpenOrdinary(name, h) : 0;
  return Opened(s, h, kInput);
}

Status TextFile::Rewrite(const char* name) {
  if (mode_ != kClosed) Close();
  uint16_t h = 1;
  Status s = name[0] ? FileCreate(name, 0, h) : 0;
  return Opened(s, h, kOutput);
}

Status TextFile::RewriteOrdinary(const char* name, const char* const* in_use,
                                 uint8_t count) {
  if (mode_ != kClosed) Close();
  uint16_t h = 1;
  Status s = name[0] ? FileCreateOrdinary(name, in_use, count, h) : 0;
  s = Opened(s, h, kOutput);
#ifndef ZEM_DOS
  native_text_ = s == 0;
#endif
  return s;
}

void TextFile::Fail(uint8_t code) {
#ifndef ZEM_DOS
  if (code == kWriteFailed && write_failed_) {
    void (*handler)() = write_failed_;
    // Cleared before the call so that the handler runs once at most, and it finds the file already
    // closed. If it returns, RunError follows.
    write_failed_ = nullptr;
    if (handle_ > kLastStandardHandle) FileClose(handle_);
    mode_ = kClosed;
    handle_ = 0;
    pos_ = 0;
    handler();
  }
#endif
  RunError(code, CodeAddress(__builtin_return_address(0)));
}

bool TextFile::FillInput() {
  // Unread bytes are kept; only a used-up buffer is overwritten. After true, buf_[pos_] is valid.
  if (pos_ < end_) return true;
  uint16_t got = 0;
  Status s = FileRead(handle_, buf_, sizeof buf_, got);
  if (s != 0) Fail(kReadFailed);
  pos_ = 0;
  end_ = got;
  return got != 0;
}

bool TextFile::AtEnd() {
  if (mode_ != kInput) Fail(kNotOpenForInput);
  return !FillInput() || buf_[pos_] == 0x1A;
}

// Characters beyond capacity are consumed but dropped: with capacity 3, "abcde" gives "abc" and
// the next call starts on the next line. No terminating zero is stored. An empty line and the end
// both return 0; AtEnd tells them apart.
uint8_t TextFile::ReadLine(char* out, uint8_t capacity) {
  if (mode_ != kInput) Fail(kNotOpenForInput);
  uint8_t n = 0;
  while (FillInput()) {
    char c = buf_[pos_];
    if (c == 0x1A) break;  // end-of-text mark: stays unread
    ++pos_;
    if (c == '\r') {
      // The line feed may be the first byte of the next buffer, hence the refill. A lone carriage
      // return ends the line too.
      if (FillInput() && buf_[pos_] == '\n') ++pos_;
      break;
    }
    if (c == '\n') break;
    if (n < capacity) out[n++] = c;
  }
  return n;
}

#ifndef ZEM_DOS
void TextFile::Put(char c) {
  if (pos_ == sizeof buf_) Flush();
  buf_[pos_++] = c;
}
#endif

void TextFile::Write(const char* text, uint16_t length) {
  if (mode_ != kOutput) Fail(mode_ == kClosed ? kFileNotOpen : kNotOpenForOutput);
#ifndef ZEM_DOS
  if (native_text_) {
    std::string utf8;
    AppendCp437AsUtf8(utf8, text, length);
    for (char c : utf8) Put(c);
    return;
  }
#endif
  for (uint16_t i = 0; i < length; ++i) {
    if (pos_ == sizeof buf_) Flush();
    buf_[pos_++] = text[i];
  }
}

void TextFile::WriteZ(const char* text) { Write(text, uint16_t(StrLen(text))); }

void TextFile::WriteLine(const char* text, uint16_t length) {
  Write(text, length);
#ifndef ZEM_DOS
  if (native_text_) {
    Put('\n');
    return;
  }
#endif
  Write("\r\n", 2);
}

void TextFile::Flush() {
  if (mode_ != kOutput || pos_ == 0) return;
  uint16_t written = 0;
  Status s = FileWrite(handle_, buf_, pos_, written);
  uint16_t count = pos_;
  // Emptied before the check, so a failed block is not written again by a later Flush. A short
  // count is a failure even when the status is 0.
  pos_ = 0;
  if (s != 0 || written != count) Fail(kWriteFailed);
}

void TextFile::Close() {
  if (mode_ == kClosed) Fail(kFileNotOpen);
  // Has to come first: Flush needs the mode and handle that are reset below.
  if (mode_ == kOutput) Flush();
  Mode was = mode_;
  uint16_t handle = handle_;
  mode_ = kClosed;
  handle_ = 0;
  // Only the file's own handle: the standard handles 0-4 stay open.
  const bool failed = handle > kLastStandardHandle && FileClose(handle) != 0;
#ifndef ZEM_DOS
  native_text_ = false;
  void (*handler)() = write_failed_;
  write_failed_ = nullptr;
  if (failed && was == kOutput && handler) handler();
#endif
  if (failed) Fail(was == kOutput ? kWriteFailed : kReadFailed);
}

}  // namespace zem
