// Buffered text files over DOS file handles. Opening reports a status code
// to the caller; reading, writing and closing an open file are checked by
// the run-time: a failure ends the program with a run-time error report
// (100 read error, 101 write error / disk full, 103 file not open,
// 104 not open for input, 105 not open for output).
#pragma once
#include "platform/platform.h"

namespace zem {

class TextFile {
 public:
  // An empty name stands for standard input (Reset) or output (Rewrite).
  Status Reset(const char* name);    // open for reading
  Status Rewrite(const char* name);  // create anew for writing
  // Reset and Rewrite for ordinary files only (FileOpenOrdinary,
  // FileCreateOrdinary); the empty name as above. Natively the text that
  // RewriteOrdinary's file is given (CP437) is written as UTF-8 with LF
  // line ends, as files are on Linux.
  Status ResetOrdinary(const char* name);
  Status RewriteOrdinary(const char* name, const char* const* in_use,
                         uint8_t count);
#ifndef ZEM_DOS
  // Natively: a write or close of this output file that fails (a full
  // disk) closes it and calls handler, which ends the program, instead of
  // the run-time error report. RewriteOrdinary and Close clear it.
  void OnWriteFailure(void (*handler)()) { write_failed_ = handler; }
#endif
  bool IsOpen() const { return mode_ != kClosed; }

  // Reads the rest of the current line (up to CR LF, a lone CR or LF, or
  // Ctrl-Z / end of file); keeps at most capacity characters and skips the
  // rest. Returns the length.
  uint8_t ReadLine(char* out, uint8_t capacity);
  bool AtEnd();

  void Write(const char* text, uint16_t length);
  void WriteZ(const char* text);
  void WriteLine(const char* text, uint16_t length);  // text and CR LF
  void Flush();
  void Close();

 private:
  enum Mode : uint8_t { kClosed, kInput, kOutput };
  Status Opened(Status status, uint16_t handle, Mode mode);
  bool FillInput();
  [[noreturn]] void Fail(uint8_t code);
#ifndef ZEM_DOS
  void Put(char c);
#endif

  uint16_t handle_ = 0;
  Mode mode_ = kClosed;
  uint16_t pos_ = 0, end_ = 0;
  char buf_[128];
#ifndef ZEM_DOS
  bool native_text_ = false;
  void (*write_failed_)() = nullptr;
#endif
};

}  // namespace zem
