// Key input of the terminal console: the escape sequences a terminal sends
// for function, cursor and ALT keys, and the characters it sends in UTF-8,
// turned into the bytes of the DOS keyboard read (a character in CP437, a
// special key as 0 followed by its scan code).
//
// Curses decodes the escape sequences; every sequence we know is bound with
// define_key to a code of our own that carries the DOS scan code. ESC
// followed at once by a letter or digit is the ALT combination, a lone ESC
// is told apart by the escape delay.
#pragma once
#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <stdint.h>

namespace zem {

class TerminalKeys {
 public:
  // Binds the sequences; after the terminal is taken over (keypad on).
  void BindKeys();
  // Reads one key from the terminal, waiting for it when block is set, and
  // queues its bytes. Returns true when the terminal reported a new size.
  bool Fetch(bool block);
  bool Empty() const { return queue_len_ == 0; }
  uint8_t Pop();  // the oldest queued byte; not when Empty()

 private:
  void Bind(const char* seq, int code, bool replace);
  void TakeChar(wint_t ch);
  void TakeKeyCode(int code);
  void AfterEscape();
  void Push(uint8_t b) {
    if (queue_len_ < int(sizeof queue_)) queue_[queue_len_++] = b;
  }
  void PushScan(uint8_t scan) {
    if (queue_len_ + 2 <= int(sizeof queue_)) {
      Push(0);
      Push(scan);
    }
  }

  uint8_t queue_[32];
  int queue_len_ = 0;
  bool resized_ = false;
};

}  // namespace zem
