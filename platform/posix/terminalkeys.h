// Key input on a terminal: the escape sequences a terminal sends for
// function, cursor and ALT keys, and the characters it sends in UTF-8,
// turned into the bytes of the DOS keyboard read (a character in CP437, a
// special key as 0 followed by its scan code). One table of sequences
// serves both consoles: zem's, where curses decodes them (each bound with
// define_key to a code of our own that carries the DOS scan code), and the
// pop-up's, which decodes the bytes itself (ByteKeys). ESC
// followed at once by a letter or digit is the ALT combination, a lone ESC
// is told apart by the escape delay. Characters come byte by byte through
// our own UTF-8 decoder, which drops a bad byte without losing the next
// keys. Text pasted between the marks of a bracketed paste is queued as
// pasted.
#pragma once
#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <stddef.h>
#include <stdint.h>

#include <map>
#include <string>

#include "platform/posix/utf8decoder.h"

namespace zem {

// The keys decoded so far, as the bytes of the DOS keyboard read, each
// marked when it came from pasted text or stands for a character typed as
// its glyph (a CP437 code below 32, or 127, that is text and not a key:
// a typed note sign is a character, not Enter).
class KeyQueue {
 public:
  bool Empty() const { return len_ == 0; }
  // The oldest queued byte and its marks; not when Empty().
  uint8_t Pop(bool& pasted, bool& glyph);
  void Push(uint8_t b, bool glyph = false) {
    if (len_ < int(sizeof queue_ / sizeof queue_[0]))
      queue_[len_++] = uint16_t(b | (pasting_ ? kPastedFlag : 0) |
                                (glyph ? kGlyphFlag : 0));
  }
  void PushScan(uint8_t scan) {
    if (len_ + 2 <= int(sizeof queue_ / sizeof queue_[0])) {
      Push(0);
      Push(scan);
    }
  }
  // A character: its CP437 form, or nothing when CP437 has none.
  void PushCodePoint(uint32_t cp);
  // A byte below 80h that is no part of a key sequence.
  void PushByte(uint8_t b);
  bool Pasting() const { return pasting_; }
  void SetPasting(bool on) { pasting_ = on; }
  int Length() const { return len_; }

 private:
  static const uint16_t kPastedFlag = 0x100, kGlyphFlag = 0x200;
  uint16_t queue_[512];
  int len_ = 0;
  bool pasting_ = false;  // between the marks of a bracketed paste
};

// The key sequences a terminal sends, from its terminfo description (which
// must be loaded) and the forms of xterm-compatible terminals; bind gets
// each sequence with its code (KeyCodes) and whether it replaces one bound
// before.
namespace keycodes {
// kScanKey + scan code gives 0 and the scan code, kCharKey + character the
// character (keypad in application mode).
const int kScanKey = 0x4000;
const int kCharKey = 0x4200;
// The marks around pasted text (bracketed paste).
const int kPasteStart = 0x4400;
const int kPasteEnd = 0x4401;
}  // namespace keycodes
typedef void (*KeyBinder)(const char* seq, int code, bool replace, void* user);
void BindTerminalKeys(KeyBinder bind, void* user);
// The DOS scan code of ALT with a letter, digit, -, = or Tab; 0 for others.
uint8_t AltScan(int c);

// The pop-up's keys, decoded from the bytes the terminal sent: the
// sequences of BindTerminalKeys in a table of our own.
class ByteKeys : public KeyQueue {
 public:
  // Loads the terminal's description ($TERM, else xterm); false without.
  bool Start();
  void Feed(const char* bytes, size_t count);
  // A beginning of a key sequence is held: after the escape delay without
  // more bytes, Timeout takes it as it is. (An ESC that ends what Feed got
  // is the Esc key at once.)
  bool Holding() const { return !held_.empty(); }
  void Timeout();

 private:
  void Process();
  void TakeCode(int code);
  bool TakeEscape();
  std::map<std::string, int> seqs_;
  std::string held_;
  Utf8Decoder utf8_;
};

class TerminalKeys : public KeyQueue {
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

 private:
  void TakeByte(int b);
  void TakeKeyCode(int code);
  void AfterEscape();

  bool resized_ = false;
  int failed_waits_ = 0;  // waits in a row that ended without a key
  Utf8Decoder utf8_;
};

}  // namespace zem
