/*
 * Follows a child's output through a small state machine, records the modes it switches, and
 * builds the sequences that undo or restore them. Feed moves state_ along and passes finished
 * sequences to Esc and Csi, which update the record; shifts, character sets and the title it
 * records itself. Plain and Child turn the record into output without changing it. The state lasts
 * between calls, so a sequence may arrive split over several Feeds, and Abort can tell what is
 * still open.
 */
#include "resident/terminal/termmodes.h"

#include <stdlib.h>

namespace zem {

namespace {

// The DEC private modes kept, with the value a terminal starts with.
struct DecMode {
  int Number;
  bool Default;
};
const DecMode kDecModes[] = {
    {1, false},     // cursor keys send application sequences
    {5, false},     // reverse video
    {6, false},     // origin mode
    {7, true},      // auto-wrap
    {9, false},     // mouse reports, X10
    {12, false},    // blinking cursor
    {1000, false},  // mouse reports: buttons
    {1001, false},  // highlight tracking
    {1002, false},  // buttons and drags
    {1003, false},  // every motion
    {1004, false},  // focus reports
    {1005, false},  // UTF-8 mouse coordinates
    {1006, false},  // SGR mouse coordinates
    {1015, false},  // urxvt mouse coordinates
    {2004, false},  // bracketed paste
};

const DecMode* FindDecMode(int n) {
  for (const DecMode& m : kDecModes)
    if (m.Number == n) return &m;
  return nullptr;
}

void AddDec(std::string& out, int n, bool on) {
  out += "\033[?" + std::to_string(n) + (on ? 'h' : 'l');
}

}  // namespace

void TermModes::Feed(const char* bytes, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    char b = bytes[i];
    // Range tests use the unsigned value, since a plain char above 0x7F may be negative.
    unsigned char u = (unsigned char)b;
    switch (state_) {
      case kGround:
        if (b == '\033') state_ = kEsc;
        else if (b == 0x0E) shifted_ = true;
        else if (b == 0x0F) shifted_ = false;
        break;
      case kEsc:
        if (b == '[') {
          state_ = kCsi;
          params_.clear();
          inter_ = 0;
        } else if (b == ']' || b == 'P' || b == 'X' || b == '^' || b == '_') {
          state_ = kString;
          // The other string kinds are read to their end as well, so that their contents are not
          // taken for sequences, but only an OSC can set the title.
          osc_ = b == ']';
          string_.clear();
        } else if (u >= 0x20 && u <= 0x2F) {
          state_ = kEscInter;
          inter_ = b;
        } else if (b != '\033') {
          if (u >= 0x30 && u <= 0x7E) Esc(b);
          state_ = kGround;
        }
        break;
      case kEscInter:
        if (u >= 0x20 && u <= 0x2F) break;
        if (u >= 0x30 && u <= 0x7E) {  // a final byte; a control designates nothing
          // ESC ( 0, for example, stores '0' for G0.
          if (inter_ == '(') charset_[0] = b;
          if (inter_ == ')') charset_[1] = b;
        }
        state_ = b == '\033' ? kEsc : kGround;
        break;
      case kCsi:
        if (u >= 0x30 && u <= 0x3F) {
          // The limit bounds what a child can make this hold; digits, semicolons and the leading
          // '?' all land here.
          if (params_.size() < 64) params_ += b;
        } else if (u >= 0x20 && u <= 0x2F) {
          inter_ = b;
        } else if (u >= 0x40 && u <= 0x7E) {
          Csi(b);
          state_ = kGround;
        } else if (b == '\033') {
          state_ = kEsc;
        } else if (b == 0x18 || b == 0x1A) {
          state_ = kGround;
        }
        break;
      case kString:
      case kStringEsc:
        if (b == 0x18 || b == 0x1A) {  // CAN and SUB break a string off
          state_ = kGround;
        } else if (b == 7 || (state_ == kStringEsc && b == '\\')) {
          // "2;make" sets the title "make"; "10;x" fails because its second character is not a
          // semicolon.
          if (osc_ && string_.size() > 2 && string_[1] == ';' &&
              (string_[0] == '0' || string_[0] == '2'))
            title_ = string_.substr(2);
          state_ = kGround;
        } else if (state_ == kStringEsc) {
          // An escape sequence cuts the string off.
          state_ = kEsc;
          // The byte after the ESC is read again in kEsc, so that a '[' here opens a control
          // sequence.
          --i;
        } else if (b == '\033') {
          state_ = kStringEsc;
        } else if (string_.size() < 512) {
          // Past 512 bytes the text is cut, but the string is still followed to its end.
          string_ += b;
        }
        break;
    }
  }
}

void TermModes::Csi(char final) {
  bool dec = !params_.empty() && params_[0] == '?';
  if (dec && inter_ == 0 && (final == 'h' || final == 'l')) {
    size_t pos = 1;
    // For "?1;2004" pos goes 1, 3, 8: modes 1 and 2004 are taken, then 8 is past the size of 7. An
    // empty parameter reads as 0, which is not in the table.
    while (pos <= params_.size()) {
      size_t semi = params_.find(';', pos);
      if (semi == std::string::npos) semi = params_.size();
      int n = atoi(params_.substr(pos, semi - pos).c_str());
      // Recorded even when set to its default, so that Child can state it again.
      if (FindDecMode(n)) dec_[n] = final == 'h';
      pos = semi + 1;
    }
  } else if (!dec && inter_ == 0 && final == 'r') {
    // "5;20" gives 5 and 20; "5" gives 5 and 0, a region down to the last row; an empty parameter
    // or "1" gives 0 and 0, no region.
    region_top_ = region_bottom_ = 0;
    if (!params_.empty()) {
      char* end;
      region_top_ = int(strtol(params_.c_str(), &end, 10));
      region_bottom_ = *end == ';' ? int(strtol(end + 1, nullptr, 10)) : 0;
      if (region_top_ < 1) region_top_ = 1;
      if (region_top_ == 1 && region_bottom_ == 0) region_top_ = 0;
    }
  } else if (!dec && inter_ == ' ' && final == 'q') {
    cursor_style_ = "\033[" + params_ + " q";
  } else if (!dec && inter_ == '!' && final == 'p') {
    // Soft reset.
    dec_.erase(1);
    // Erased modes count as never touched; mouse reports and bracketed paste stay recorded.
    dec_.erase(6);
    dec_.erase(7);
    app_keypad_ = false;
    region_top_ = region_bottom_ = 0;
    charset_[0] = charset_[1] = 'B';
    shifted_ = false;
  }
}

void TermModes::Esc(char final) {
  if (final == '=') app_keypad_ = true;
  if (final == '>') app_keypad_ = false;
  // A full reset forgets everything, title and cursor style included. Feed sets the ground state
  // right after, which agrees with the fresh object.
  if (final == 'c') *this = TermModes();
}

namespace {

bool ForDrawing(int dec_mode) { return dec_mode == 6; }

}  // namespace

std::string TermModes::Plain(bool drawing_only) const {
  std::string out;
  for (const auto& m : dec_) {
    if (drawing_only && !ForDrawing(m.first)) continue;
    // Never null, because Csi enters only numbers that FindDecMode knows.
    bool def = FindDecMode(m.first)->Default;
    // Only differences are sent: auto-wrap starts on, so a child that turned it off yields ESC [ ?
    // 7 h.
    if (m.second != def) AddDec(out, m.first, def);
  }
  if (app_keypad_ && !drawing_only) out += "\033>";
  // G0 alone is set back: after the shift-in below, G1 is not in use.
  if (charset_[0] != 'B') out += "\033(B";
  if (shifted_) out += "\x0F";
  if (region_top_) out += "\033[r";
  return out;
}

std::string TermModes::Child(bool drawing_only) const {
  std::string out;
  if (drawing_only) {
    // What Plain(true) switched off, on again.
    auto origin = dec_.find(6);
    if (origin != dec_.end() && origin->second) AddDec(out, 6, true);
    // Only G0, matching what Plain changed.
    if (charset_[0] != 'B') out += std::string("\033(") + charset_[0];
    if (shifted_) out += "\x0E";
  } else {
    // Every recorded mode is sent, at its default or not, since the pop-up may have altered it
    // meanwhile.
    for (const auto& m : dec_) AddDec(out, m.first, m.second);
    // The pop-up takes pastes marked; a child that never asked gets them
    // plain again.
    if (!dec_.count(2004)) AddDec(out, 2004, false);
    out += app_keypad_ ? "\033=" : "\033>";
    out += "\033(";
    out += charset_[0];
    out += "\033)";
    out += charset_[1];
    out += shifted_ ? "\x0E" : "\x0F";
  }
  // Comes after origin mode is restored, because setting the region also moves the cursor home. A
  // bottom of 0 is left out: top 5 gives ESC [ 5 r.
  if (region_top_) {
    out += "\033[" + std::to_string(region_top_);
    if (region_bottom_) out += ";" + std::to_string(region_bottom_);
    out += "r";
  }
  // Plain does not touch the cursor style or the title, so a mere redraw need not repeat them.
  if (drawing_only) return out;
  out += cursor_style_;
  if (!title_.empty()) out += "\033]2;" + title_ + "\007";
  return out;
}

std::string TermModes::Abort() const {
  if (state_ == kString) return "\033\\\030";
  // The string's ESC is already on the terminal, so the backslash alone completes the terminator.
  if (state_ == kStringEsc) return "\\\030";
  return "\030";
}

bool TermModes::OriginMode() const {
  auto it = dec_.find(6);
  return it != dec_.end() && it->second;
}

}  // namespace zem
