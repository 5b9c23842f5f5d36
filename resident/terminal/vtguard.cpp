#include "resident/terminal/vtguard.h"

#include <stdlib.h>

#include <vector>

#include "platform/posix/cp437.h"

namespace zem {

namespace {

const char kEscape = '\033';
const char kCan = 0x18, kSub = 0x1A, kBel = 0x07;

bool IsPrivateMarker(char c) { return c >= '<' && c <= '?'; }

// One parameter of a control sequence: its numbers, split at the colons.
struct Param {
  std::vector<std::string> Parts;
  int Args() const { return int(Parts.size()); }
};

std::string Join(const std::vector<Param>& params, size_t from, size_t to) {
  std::string out;
  for (size_t i = from; i < to; ++i) {
    if (i > from) out += ';';
    for (size_t j = 0; j < params[i].Parts.size(); ++j) {
      if (j) out += ':';
      out += params[i].Parts[j];
    }
  }
  return out;
}

// How many parameters one SGR attribute at params[i] takes: the colour
// forms 38;5;n and 38;2;r;g;b (also 48 and 58) as a whole.
size_t AttributeLength(const std::vector<Param>& params, size_t i) {
  const Param& p = params[i];
  if (p.Args() != 1) return 1;
  const std::string& n = p.Parts[0];
  if ((n != "38" && n != "48" && n != "58") || i + 1 >= params.size() ||
      params[i + 1].Args() != 1)
    return 1;
  const std::string& kind = params[i + 1].Parts[0];
  size_t want = kind == "5" ? 3 : kind == "2" ? 5 : 2;
  return want < params.size() - i ? want : params.size() - i;
}

int ArgsOf(const std::vector<Param>& params, size_t from, size_t to) {
  int n = 0;
  for (size_t i = from; i < to; ++i) n += params[i].Args();
  return n;
}

}  // namespace

bool VtGuard::RawJoins(uint32_t before, uint32_t next) {
  // C2 and 80-9F together would be a C1 control, which the copy never
  // holds: the child did not write those two together.
  if (RawByte(before) == 0xC2 && RawByte(next) <= 0x9F) return false;
  if (next & kRawAfterRawEscaped) return true;
  return (next & kRawAfterRaw) && (before & kRawRunsOn);
}

void VtGuard::Print(const std::string& utf8) {
  pending_ += utf8;
  last_char_ = utf8;
  after_raw_ = 0;
}

void VtGuard::Raw(unsigned char byte, bool runs_on) {
  uint32_t cp = kRawBase | (byte & 0x7F) | uint32_t(after_raw_) |
                (runs_on ? kRawRunsOn : 0);
  std::string utf8;
  AppendUtf8(utf8, cp);
  pending_ += utf8;
  last_char_.clear();
  AppendUtf8(last_char_, kRawBase | (byte & 0x7F));
  after_raw_ = kRawAfterRaw;
}

// The held raw byte goes on, now that the next byte is known.
void VtGuard::Settle(bool runs_on) {
  if (held_ >= 0) Raw((unsigned char)held_, runs_on);
  held_ = -1;
}

// The character being read is none: each of its bytes is a raw one, the
// last one held.
void VtGuard::Abandon() {
  for (size_t i = 0; i < char_.size(); ++i) {
    Settle(true);
    held_ = (unsigned char)char_[i];
  }
  char_.clear();
}

// A whole UTF-8 character in char_.
void VtGuard::Character() {
  const unsigned char* b = reinterpret_cast<const unsigned char*>(char_.data());
  uint32_t cp = b[0] & (0x7F >> char_.size());
  for (size_t i = 1; i < char_.size(); ++i) cp = (cp << 6) | (b[i] & 0x3F);
  if (cp >= 0x80 && cp <= 0x9F) {
    // A C1 control in UTF-8, which libvterm mishandles in insert mode: the
    // copy does without it.
    char_.clear();
    after_raw_ = 0;
  } else if (cp == 0xFFFE || cp == 0xFFFF) {
    Abandon();  // libvterm would make U+FFFD of it: kept as the bytes
  } else if (IsRaw(cp)) {
    char_.clear();
    Print("\xEF\xBF\xBD");  // never to become a raw byte
  } else {
    std::string c;
    c.swap(char_);
    Print(c);
  }
}

// A printed byte (not a control) in the ground state.
void VtGuard::Text(unsigned char u) {
  if (!char_.empty()) {
    unsigned char lead = (unsigned char)char_[0];
    bool fits = u >= 0x80 && u <= 0xBF;
    if (fits && char_.size() == 1)
      fits = lead == 0xE0   ? u >= 0xA0
             : lead == 0xED ? u <= 0x9F  // no surrogates
             : lead == 0xF0 ? u >= 0x90
             : lead == 0xF4 ? u <= 0x8F  // nothing above U+10FFFF
                            : true;
    if (fits) {
      char_ += char(u);
      if (char_.size() == char_length_) Character();
      return;
    }
    Abandon();
  }
  Settle(true);
  if (u < 0x80) {
    Print(std::string(1, char(u)));
  } else if (u >= 0xC2 && u <= 0xF4) {
    char_.assign(1, char(u));
    char_length_ = u >= 0xF0 ? 4 : u >= 0xE0 ? 3 : 2;
  } else {
    held_ = u;  // a continuation byte alone, C0, C1, F5-FF
  }
}

// A byte that is not printed: a control (which ends a character being
// read, in a terminal too) or the ESC of a sequence.
void VtGuard::Interrupt(bool control) {
  Abandon();
  Settle(false);
  if (control) after_raw_ = 0;
  else if (after_raw_) after_raw_ = kRawAfterRawEscaped;
}

void VtGuard::FlushHeld(Sink& sink) {
  if (held_ < 0 || state_ != kGround) return;
  Settle(false);
  Flush(sink);
}

void VtGuard::Flush(Sink& sink) {
  if (!pending_.empty()) sink.Bytes(pending_.data(), pending_.size());
  pending_.clear();
}

void VtGuard::Feed(const char* bytes, size_t count, Sink& sink) {
  for (size_t i = 0; i < count; ++i) {
    char b = bytes[i];
    unsigned char u = static_cast<unsigned char>(b);
    switch (state_) {
      case kGround:
        if (b == kEscape) {
          Interrupt(false);
          state_ = kEsc;
          seq_.assign(1, kEscape);
          bad_ = false;
        } else if (u < 0x20 || u == 0x7F) {
          Interrupt(true);
          pending_ += b;
        } else {
          Text(u);
        }
        break;
      case kEsc:
      case kCsi:
        if (b == kEscape) {  // breaks the sequence off: a new one begins
          state_ = kEsc;
          seq_.assign(1, kEscape);
          bad_ = false;
        } else if (b == kCan || b == kSub) {
          state_ = kGround;
          after_raw_ = 0;
          pending_ += b;
        } else if (u < 0x20) {
          after_raw_ = 0;
          pending_ += b;  // a control inside a sequence acts at once
        } else if (u == 0x7F) {
          // ignored inside a sequence
        } else if (u >= 0x80) {
          state_ = kGround;  // no sequence holds it: the sequence is dropped
          --i;
        } else if (state_ == kEsc) {
          if (seq_.size() == 1 && b == '[') {
            state_ = kCsi;
            seq_ += b;
          } else if (seq_.size() == 1 &&
                     (b == ']' || b == 'P' || b == '_' || b == '^' || b == 'X')) {
            state_ = kString;
            pending_ += kEscape;
            pending_ += b;
          } else if (u < 0x30) {
            if (seq_.size() > 2) bad_ = true;  // a third intermediate
            seq_ += b;
          } else {
            // After intermediates, libvterm still takes [ ] P _ ^ X as the
            // start of a control sequence or string: such an ESC is dropped.
            if (seq_.size() > 1 && (b == '[' || b == ']' || b == 'P' || b == '_' ||
                                    b == '^' || b == 'X'))
              bad_ = true;
            seq_ += b;
            state_ = kGround;
            if (!bad_) Esc(b, sink);
          }
        } else if (u < 0x40) {
          if (seq_.size() >= kMaxSequence) bad_ = true;
          else seq_ += b;
        } else {
          seq_ += b;
          state_ = kGround;
          if (!bad_) Csi(sink);
        }
        break;
      case kString:
        if (b == kEscape) {
          state_ = kStringEsc;
        } else {
          pending_ += b;
          if (b == kBel || b == kCan || b == kSub) {
            state_ = kGround;
            after_raw_ = 0;
          }
        }
        break;
      case kStringEsc:
        // ESC \ ends the string; ESC and anything else ends it too and
        // begins a sequence of its own.
        pending_ += kEscape;
        pending_ += '\\';
        if (b == '\\') {
          state_ = kGround;
        } else {
          state_ = kEsc;
          seq_.assign(1, kEscape);
          bad_ = false;
          --i;
        }
        break;
    }
  }
  Flush(sink);
}

// A restore with nothing saved: as a terminal does, the cursor goes home
// with the default pen (libvterm would put back an all-zero state, whose
// colours are black on black), saved from here on.
void VtGuard::Restoring() {
  if (!saved_) pending_ += "\033[H\033[0m\0337";
  saved_ = true;
}

void VtGuard::Esc(char final, Sink& sink) {
  if (seq_.size() != 2 || final != '8') pending_ += seq_;
  if (seq_.size() != 2) return;
  if (final == 'c') {  // full reset
    last_char_.clear();
    insert_ = side_margins_ = saved_ = false;
  } else if (final == '7') {
    saved_ = true;
  } else if (final == '8') {
    Restoring();
    pending_ += seq_;
    Flush(sink);
    sink.CursorRestored();
  }
}

void VtGuard::Csi(Sink& sink) {
  // ESC [ marker? params intermediates final
  size_t at = 2, end = seq_.size() - 1;
  char final = seq_[end];
  std::string marker;
  if (at < end && IsPrivateMarker(seq_[at])) marker = seq_[at++];
  std::vector<Param> params;
  Param current;
  std::string number;
  bool any = false;
  auto end_number = [&]() {
    if (number.size() > 4 || (!number.empty() && atoi(number.c_str()) > kMaxNumber))
      number = std::to_string(kMaxNumber);
    current.Parts.push_back(number);
    number.clear();
  };
  for (; at < end && seq_[at] >= 0x30; ++at) {
    char c = seq_[at];
    any = true;
    if (c >= '0' && c <= '9') {
      if (number.size() < 8) number += c;
      else number = "99999999";
    } else if (c == ':') {
      end_number();
    } else if (c == ';') {
      end_number();
      params.push_back(current);
      current = Param();
    } else {
      return;  // a marker amid the parameters: malformed, dropped
    }
  }
  if (any) {
    end_number();
    params.push_back(current);
  }
  // Only an SGR colour may run to more sub-parameters (and is dropped then).
  if (!(marker.empty() && final == 'm'))
    for (Param& p : params)
      if (p.Args() > kMaxArgs) p.Parts.resize(kMaxArgs);
  std::string inter = seq_.substr(at, end - at);
  if (inter.size() > 2) return;
  for (char c : inter)
    if (c >= 0x30) return;  // a parameter after an intermediate

  auto emit = [&](size_t from, size_t to) {
    pending_ += "\033[";
    pending_ += marker;
    pending_ += Join(params, from, to);
    pending_ += inter;
    pending_ += final;
  };

  bool plain = marker.empty() && inter.empty();
  bool save_mode = false, restore_mode = false;  // 1048 and 1049
  if ((final == 'h' || final == 'l') && inter.empty() && marker == "?")
    for (const Param& p : params)
      if (p.Args() == 1 && (p.Parts[0] == "1048" || p.Parts[0] == "1049"))
        (final == 'h' ? save_mode : restore_mode) = true;
  if (plain && final == 's' && !side_margins_) saved_ = true;
  if (save_mode) saved_ = true;
  if ((plain && final == 'u') || restore_mode) Restoring();
  if (plain && final == 'b') {
    // REP: the last character again, written out here (libvterm's own
    // hangs without one and spoils the pen after one), a screen full at
    // most.
    long n = params.empty() || params[0].Parts[0].empty()
                 ? 1
                 : atol(params[0].Parts[0].c_str());
    if (n < 1) n = 1;
    if (n > cells_) n = cells_;
    for (long i = 0; i < n && !last_char_.empty(); ++i) pending_ += last_char_;
    after_raw_ = 0;
    return;
  }
  if ((final == 'h' || final == 'l') && inter.empty() && marker.empty())
    for (const Param& p : params)
      if (p.Args() == 1 && p.Parts[0] == "4") insert_ = final == 'h';
  if ((final == 'h' || final == 'l') && inter.empty() && marker == "?")
    for (const Param& p : params)
      if (p.Args() == 1 && p.Parts[0] == "69") side_margins_ = final == 'h';
  if (final == 'p' && marker.empty() && inter == "!") insert_ = side_margins_ = false;

  int args = ArgsOf(params, 0, params.size());
  if (args <= kMaxArgs) {
    emit(0, params.size());
  } else if (plain && final == 'm') {
    // Several SGR sequences, each attribute whole in one of them.
    size_t from = 0, i = 0;
    while (i < params.size()) {
      size_t len = AttributeLength(params, i);
      if (ArgsOf(params, i, i + len) > kMaxArgs) {  // cannot stand alone
        if (i > from) emit(from, i);
        i += len;
        from = i;
        continue;
      }
      if (ArgsOf(params, from, i + len) > kMaxArgs) {
        emit(from, i);
        from = i;
      }
      i += len;
    }
    if (i > from) emit(from, i);
  } else if ((final == 'h' || final == 'l') && inter.empty()) {
    size_t from = 0;
    for (size_t i = 0; i < params.size(); ++i)
      if (ArgsOf(params, from, i + 1) > kMaxArgs) {
        if (i > from) emit(from, i);
        from = i;
      }
    emit(from, params.size());
  } else {
    size_t keep = 0;
    while (keep < params.size() && ArgsOf(params, 0, keep + 1) <= kMaxArgs) ++keep;
    emit(0, keep);
  }
  if ((plain && final == 'u') || ((final == 'h' || final == 'l') && marker == "?")) {
    Flush(sink);
    sink.CursorRestored();
  }
  if (plain && final == 'J' && params.size() == 1 && params[0].Parts[0] == "3") {
    Flush(sink);
    sink.HistoryErased();
  }
}

}  // namespace zem
