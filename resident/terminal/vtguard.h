// What stands between a child program's output and libvterm: every escape
// sequence is passed on in a form the library handles safely, the rest of
// the bytes as they are. libvterm 0.1.4 crashes or hangs on some input (a
// control sequence of more than 16 parameters, a repeat before any
// character, a screen shrunk while insert mode is on), so the screen copy
// only ever sees:
//   - control sequences of at most kMaxArgs parameters and sub-parameters
//     (SGR and mode switches with more are split into several of their
//     kind, other sequences cut), every number at most kMaxNumber, at most
//     two intermediate bytes; a malformed one is dropped whole;
//   - no repeat (REP): the guard writes the last character out again
//     itself, at most one screen full;
//   - escape sequences with at most two intermediate bytes;
//   - no C1 control written in UTF-8 (U+0080-U+009F);
//   - only well-formed UTF-8: each byte that is none (a lone continuation
//     byte, a sequence cut short, an overlong form, a surrogate, C0, C1,
//     F5-FF) comes as a private code point of its own (one cell), so that
//     the redraw can give the terminal that byte again and the terminal
//     shows it as it did the first time; a code point of that block from
//     the child itself comes as U+FFFD.
// The sink hears, besides the bytes, where the cursor may have been put
// back to a saved place (which may lie outside a screen shrunk since).
// The terminal itself gets the child's bytes unchanged; this is only for
// the copy.
#pragma once
#include <stddef.h>
#include <stdint.h>

#include <string>

namespace zem {

class VtGuard {
 public:
  static const int kMaxArgs = 16;
  static const int kMaxNumber = 9999;
  static const size_t kMaxSequence = 512;  // longer ones are dropped

  // A byte of no character: kRawBase + its low seven bits, plus
  // kRawRunsOn when the child printed the next character right after it
  // (no control between), plus kRawAfterRaw when it came right after
  // another such byte, or kRawAfterRawEscaped with escape sequences only
  // in between. The redraw keeps two such bytes together only as the
  // child wrote them (so that a terminal joins them, or not, as it did).
  static const uint32_t kRawBase = 0x10FC00, kRawEnd = 0x10FF00;
  static const uint32_t kRawRunsOn = 0x80, kRawAfterRaw = 0x100,
                        kRawAfterRawEscaped = 0x200;
  static bool IsRaw(uint32_t cp) { return cp >= kRawBase && cp < kRawEnd; }
  static unsigned char RawByte(uint32_t cp) { return (unsigned char)(0x80 | (cp & 0x7F)); }
  // Whether the raw byte next may follow the raw byte before directly in
  // a redraw.
  static bool RawJoins(uint32_t before, uint32_t next);

  class Sink {
   public:
    virtual void Bytes(const char* bytes, size_t count) = 0;
    // The bytes so far may have restored a saved cursor position.
    virtual void CursorRestored() = 0;
    // The rows above the screen are to be forgotten (ED 3).
    virtual void HistoryErased() = 0;

   protected:
    ~Sink() = default;
  };

  void SetSize(int rows, int cols) { cells_ = rows * cols; }
  void Feed(const char* bytes, size_t count, Sink& sink);
  // A byte of no character at the end of the output so far waits for the
  // next byte (which tells whether it runs on into it); before a drawing
  // it goes to the sink at once.
  void FlushHeld(Sink& sink);
  // Insert mode (IRM) as the child left it.
  bool InsertMode() const { return insert_; }
  // Whether left and right margins can be set (DECLRMM): then CSI s sets
  // them rather than saving the cursor.
  bool SideMargins() const { return side_margins_; }

 private:
  void Flush(Sink& sink);
  void Csi(Sink& sink);
  void Esc(char final, Sink& sink);
  void Restoring();
  // The UTF-8 decoding of printed bytes.
  void Text(unsigned char u);
  void Interrupt(bool control);
  void Character();
  void Abandon();
  void Settle(bool runs_on);
  void Raw(unsigned char byte, bool runs_on);
  void Print(const std::string& utf8);

  enum State { kGround, kEsc, kCsi, kString, kStringEsc };
  State state_ = kGround;
  std::string seq_;      // the sequence being read, from its ESC on
  std::string pending_;  // plain bytes not yet handed to the sink
  std::string last_char_;  // the last character printed, for REP
  std::string char_;       // a UTF-8 character being read
  size_t char_length_ = 0;
  int held_ = -1;          // a raw byte, until the next byte tells more
  int after_raw_ = 0;      // 0, kRawAfterRaw or kRawAfterRawEscaped
  bool insert_ = false;
  bool side_margins_ = false;
  bool saved_ = false;  // a cursor was saved since the last reset
  bool bad_ = false;     // the sequence being read is dropped
  int cells_ = 80 * 25;
};

}  // namespace zem
