// Key input of the terminal console: the escape sequences a terminal sends
// for function, cursor and ALT keys, and the characters it sends in UTF-8,
// turned into the bytes of the DOS keyboard read (a character in CP437, a
// special key as 0 followed by its scan code).
//
// Curses decodes the escape sequences; every sequence we know is bound with
// define_key to a code of our own that carries the DOS scan code. ESC
// followed at once by a letter or digit is the ALT combination, a lone ESC
// is told apart by the escape delay. Characters come byte by byte through
// our own UTF-8 decoder, which drops a bad byte without losing the next
// keys. Text pasted between the marks of a bracketed paste is queued as
// pasted.
#pragma once
#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <stdint.h>

#include "platform/posix/utf8decoder.h"

namespace zem {

class TerminalKeys {
 public:
  // What a read from the terminal brought.
  enum Event {
    kNothing,      // no key yet (or one that gives no DOS key)
    kKey,          // bytes queued
    kResized,      // the terminal has a new size
    kInterrupted,  // a signal came in while waiting
    kLost,         // end of input or a read error: the terminal is gone
  };

  // Binds the sequences; after the terminal is taken over (keypad on).
  void BindKeys();
  // Reads one key from the terminal, waiting for it when block is set, and
  // queues its bytes.
  Event Fetch(bool block);
  bool Empty() const { return queue_len_ == 0; }
  // The oldest queued byte, and whether it came from pasted text; not when
  // Empty().
  uint8_t Pop(bool& pasted);

 private:
  static const uint16_t kPastedFlag = 0x100;

  void Bind(const char* seq, int code, bool replace);
  void TakeByte(int b);
  void TakeKeyCode(int code);
  void AfterEscape();
  void Push(uint8_t b) {
    if (queue_len_ < int(sizeof queue_ / sizeof queue_[0]))
      queue_[queue_len_++] = uint16_t(pasting_ ? b | kPastedFlag : b);
  }
  void PushScan(uint8_t scan) {
    if (queue_len_ + 2 <= int(sizeof queue_ / sizeof queue_[0])) {
      Push(0);
      Push(scan);
    }
  }

  uint16_t queue_[512];
  int queue_len_ = 0;
  bool resized_ = false;
  bool pasting_ = false;  // between the marks of a bracketed paste
  int failed_waits_ = 0;  // waits in a row that ended without a key
  Utf8Decoder utf8_;
};

}  // namespace zem
