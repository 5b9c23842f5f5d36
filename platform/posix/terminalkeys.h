// Key input on a terminal: the escape sequences a terminal sends for
// function, cursor and ALT keys, and the characters it sends in UTF-8,
// turned into the bytes of the DOS keyboard read (a character in CP437, a
// special key as 0 followed by its scan code). Both consoles, zem's and
// zemtsr's pop-up, decode the bytes they read with ByteKeys, from one table
// of sequences (the terminal's description and the xterm forms). ESC
// followed at once by a letter or digit is the ALT combination, a lone ESC
// is told apart by the escape delay. Characters come byte by byte through
// our own UTF-8 decoder, which drops a bad byte without losing the next
// keys. Text pasted between the marks of a bracketed paste is queued as
// pasted.
#pragma once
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
    if (len_ < kCapacity)
      queue_[len_++] = uint16_t(b | (pasting_ ? kPastedFlag : 0) |
                                (glyph ? kGlyphFlag : 0));
  }
  void PushScan(uint8_t scan) {
    if (len_ + 2 <= kCapacity) {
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

 protected:
  static const int kCapacity = 512;

 private:
  static const uint16_t kPastedFlag = 0x100, kGlyphFlag = 0x200;
  uint16_t queue_[kCapacity];
  int len_ = 0;
  bool pasting_ = false;  // between the marks of a bracketed paste
};

// The key sequences a terminal sends, from its terminfo description (which
// must be loaded, platform/posix/terminfo.h) and the forms of
// xterm-compatible terminals; bind gets each sequence with its code
// (KeyCodes) and whether it replaces one bound before.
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

// The keys decoded from the bytes the terminal sent: the sequences of
// BindTerminalKeys in a table of our own.
class ByteKeys : public KeyQueue {
 public:
  // Binds the sequences of the terminal's description: the one loaded,
  // else that of $TERM, else xterm's (the built-in one without libtinfo).
  // True: the keys can be decoded.
  bool Start();
  void Feed(const char* bytes, size_t count);
  // A beginning of a key sequence is held: after the escape delay without
  // more bytes, Timeout takes it as it is. (An ESC that ends what Feed got
  // is the Esc key at once.)
  bool Holding() const { return !held_.empty(); }
  void Timeout();
  // How many bytes the next Feed may bring without a key lost to a full
  // queue (no byte gives more than one key).
  size_t Room() const {
    size_t taken = size_t(Length()) + held_.size();
    return taken < size_t(kCapacity) ? size_t(kCapacity) - taken : 0;
  }

  // How long the console's next wait for bytes may last: the escape delay
  // while a beginning of a key sequence is held, half a second inside a
  // paste (should its end mark be lost, typed keys count again after it),
  // else -1 (no limit).
  int WaitLimitMs() const;
  // A wait of WaitLimitMs() brought no byte: the held beginning is taken
  // as it is, or the paste ends.
  void WaitRanOut();
  // $ESCDELAY, else 25 ms.
  static int EscapeDelayMs();

 private:
  void Process();
  void TakeCode(int code);
  bool TakeEscape();
  std::map<std::string, int> seqs_;
  std::string held_;
  Utf8Decoder utf8_;
};

}  // namespace zem
