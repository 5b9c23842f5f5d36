#include "platform/posix/terminalkeys.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "platform/posix/cp437.h"
#include "platform/posix/terminfo.h"

namespace zem {

namespace {

using namespace keycodes;

// DOS scan codes of the keys a terminal can send, for no modifier, Shift,
// Ctrl and Alt. 0 = the classic BIOS keyboard read does not report it, so
// neither do we (such a key is dropped, as on DOS).
struct ModKey {
  uint8_t Plain, Shift, Ctrl, Alt;
};
enum {
  kHome, kUp, kPgUp, kLeft, kRight, kEnd, kDown, kPgDn, kIns, kDel,
  kF1,  // kF1 + n for F(n+1), n < 12
};
const ModKey kModKeys[] = {
    {0x47, 0x47, 0x77, 0}, {0x48, 0x48, 0, 0},    {0x49, 0x49, 0x84, 0},
    {0x4B, 0x4B, 0x73, 0}, {0x4D, 0x4D, 0x74, 0}, {0x4F, 0x4F, 0x75, 0},
    {0x50, 0x50, 0, 0},    {0x51, 0x51, 0x76, 0}, {0x52, 0x52, 0, 0},
    {0x53, 0x53, 0, 0},
    {0x3B, 0x54, 0x5E, 0x68}, {0x3C, 0x55, 0x5F, 0x69}, {0x3D, 0x56, 0x60, 0x6A},
    {0x3E, 0x57, 0x61, 0x6B}, {0x3F, 0x58, 0x62, 0x6C}, {0x40, 0x59, 0x63, 0x6D},
    {0x41, 0x5A, 0x64, 0x6E}, {0x42, 0x5B, 0x65, 0x6F}, {0x43, 0x5C, 0x66, 0x70},
    {0x44, 0x5D, 0x67, 0x71}, {0, 0, 0, 0},       {0, 0, 0, 0},  // F11, F12
};

// The terminfo names of the keys above, unmodified, then the extended
// names of the shifted and control forms.
struct CapKey {
  const char* Name;
  uint8_t Key;
  uint8_t Mod;  // 0 plain, 1 shift, 2 ctrl
};
const CapKey kCapKeys[] = {
    {"khome", kHome, 0}, {"kcuu1", kUp, 0},    {"kpp", kPgUp, 0},
    {"kcub1", kLeft, 0}, {"kcuf1", kRight, 0}, {"kend", kEnd, 0},
    {"kcud1", kDown, 0}, {"knp", kPgDn, 0},    {"kich1", kIns, 0},
    {"kdch1", kDel, 0},  {"ka1", kHome, 0},    {"ka3", kPgUp, 0},
    {"kc1", kEnd, 0},    {"kc3", kPgDn, 0},    {"kfnd", kHome, 0},
    {"kslt", kEnd, 0},
    {"kHOM", kHome, 1},  {"kri", kUp, 1},      {"kUP", kUp, 1},
    {"kPRV", kPgUp, 1},  {"kLFT", kLeft, 1},   {"kRIT", kRight, 1},
    {"kEND", kEnd, 1},   {"kind", kDown, 1},   {"kDN", kDown, 1},
    {"kNXT", kPgDn, 1},  {"kIC", kIns, 1},     {"kDC", kDel, 1},
    {"kHOM5", kHome, 2}, {"kPRV5", kPgUp, 2},  {"kLFT5", kLeft, 2},
    {"kRIT5", kRight, 2}, {"kEND5", kEnd, 2},  {"kNXT5", kPgDn, 2},
};

}  // namespace

// ALT + letter or digit: the scan code of the key (US layout positions, as
// the BIOS reports them).
uint8_t AltScan(int c) {
  static const char kRows[] = "qwertyuiop\0\0\0\0asdfghjkl\0\0\0\0\0zxcvbnm";
  if (c >= 'A' && c <= 'Z') c += 'a' - 'A';
  if (c >= 'a' && c <= 'z') {
    for (int i = 0; i < int(sizeof kRows); ++i)
      if (kRows[i] == c) return uint8_t(0x10 + i);
  }
  if (c >= '1' && c <= '9') return uint8_t(0x78 + (c - '1'));
  if (c == '0') return 0x81;
  if (c == '-') return 0x82;
  if (c == '=') return 0x83;
  if (c == '\t') return 0xA5;
  return 0;
}


void BindTerminalKeys(KeyBinder binder, void* user) {
  auto Bind = [&](const char* seq, int code, bool replace) {
    if (!*seq) return;
    // Single bytes (Backspace as DEL, Ctrl+Z, ...) stay characters.
    if (seq[1] == 0) return;
    binder(seq, code, replace, user);
  };
  auto scan_of = [](int key, int mod) {
    const ModKey& k = kModKeys[key];
    return mod == 0 ? k.Plain : mod == 1 ? k.Shift : mod == 2 ? k.Ctrl : k.Alt;
  };
  auto bind_cap = [&](const char* name, int code) {
    Bind(terminfo::String(name).c_str(), code, true);
  };
  auto bind_scan_cap = [&](const char* name, int scan) {
    // A key the BIOS would not report stays unbound: its sequence is
    // swallowed as one the decoding does not know.
    if (scan) bind_cap(name, kScanKey + scan);
  };

  // 1. The terminal's own description. Function keys beyond F10 are
  // numbered in two ways: xterm and its kin count Shift+F1 as F13, Ctrl+F1
  // as F25, Alt+F1 as F49; the VT220 family (rxvt, the Linux console) sends
  // the codes of F11-F20 for Shift+F1-F10 and rxvt those of F23-F32 for
  // Ctrl+F1-F10. A description without kf13 (screen) says nothing about
  // them; the xterm sequences below cover it.
  char name[8];
  for (int n = 1; n <= 10; ++n) {
    snprintf(name, sizeof name, "kf%d", n);
    bind_scan_cap(name, scan_of(kF1 + n - 1, 0));
  }
  const std::string kf13 = terminfo::String("kf13");
  bool has_kf13 = !kf13.empty();
  bool xterm_numbering = kf13.compare(0, 5, "\033[1;2") == 0;
  for (int n = 1; n <= 10 && has_kf13; ++n) {
    if (xterm_numbering) {
      snprintf(name, sizeof name, "kf%d", 12 + n);
      bind_scan_cap(name, scan_of(kF1 + n - 1, 1));
      snprintf(name, sizeof name, "kf%d", 24 + n);
      bind_scan_cap(name, scan_of(kF1 + n - 1, 2));
      snprintf(name, sizeof name, "kf%d", 48 + n);
      bind_scan_cap(name, scan_of(kF1 + n - 1, 3));
    } else {
      snprintf(name, sizeof name, "kf%d", 10 + n);
      bind_scan_cap(name, scan_of(kF1 + n - 1, 1));
      const std::string kf23 = terminfo::String("kf23");
      if (!kf23.empty() && kf23.back() == '^') {
        snprintf(name, sizeof name, "kf%d", 22 + n);
        bind_scan_cap(name, scan_of(kF1 + n - 1, 2));
      }
    }
  }
  for (const CapKey& k : kCapKeys) bind_scan_cap(k.Name, scan_of(k.Key, k.Mod));
  bind_cap("kcbt", kScanKey + 0x0F);
  bind_cap("kent", kCharKey + 13);
  Bind("\033[200~", kPasteStart, true);
  Bind("\033[201~", kPasteEnd, true);

  // 2. The sequences of xterm-compatible terminals, for descriptions that
  // lack them (TERM=screen inside tmux, a vt100 entry in an xterm): only
  // where the description binds nothing.
  static const struct {
    int Key;
    const char* Plain;  // the unmodified forms, several per key
    const char* Plain2;
    const char* Modified;  // printf form with %d for the modifier
  } kSeqs[] = {
      {kHome, "\033[H", "\033OH", "\033[1;%dH"},
      {kUp, "\033[A", "\033OA", "\033[1;%dA"},
      {kPgUp, "\033[5~", nullptr, "\033[5;%d~"},
      {kLeft, "\033[D", "\033OD", "\033[1;%dD"},
      {kRight, "\033[C", "\033OC", "\033[1;%dC"},
      {kEnd, "\033[F", "\033OF", "\033[1;%dF"},
      {kDown, "\033[B", "\033OB", "\033[1;%dB"},
      {kPgDn, "\033[6~", nullptr, "\033[6;%d~"},
      {kIns, "\033[2~", nullptr, "\033[2;%d~"},
      {kDel, "\033[3~", nullptr, "\033[3;%d~"},
      {kF1 + 0, "\033OP", "\033[11~", "\033[1;%dP"},
      {kF1 + 1, "\033OQ", "\033[12~", "\033[1;%dQ"},
      {kF1 + 2, "\033OR", "\033[13~", "\033[1;%dR"},
      {kF1 + 3, "\033OS", "\033[14~", "\033[1;%dS"},
      {kF1 + 4, "\033[15~", nullptr, "\033[15;%d~"},
      {kF1 + 5, "\033[17~", nullptr, "\033[17;%d~"},
      {kF1 + 6, "\033[18~", nullptr, "\033[18;%d~"},
      {kF1 + 7, "\033[19~", nullptr, "\033[19;%d~"},
      {kF1 + 8, "\033[20~", nullptr, "\033[20;%d~"},
      {kF1 + 9, "\033[21~", nullptr, "\033[21;%d~"},
  };
  static const struct {
    int Param, Mod;
  } kMods[] = {{2, 1}, {3, 3}, {5, 2}};
  char seq[24];
  for (const auto& s : kSeqs) {
    int plain = scan_of(s.Key, 0);
    if (plain) {
      Bind(s.Plain, kScanKey + plain, false);
      if (s.Plain2) Bind(s.Plain2, kScanKey + plain, false);
    }
    for (const auto& m : kMods) {
      int scan = scan_of(s.Key, m.Mod);
      if (!scan) continue;
      snprintf(seq, sizeof seq, s.Modified, m.Param);
      Bind(seq, kScanKey + scan, false);
    }
  }
  Bind("\033[1~", kScanKey + 0x47, false);  // Home, End of the VT220 family
  Bind("\033[4~", kScanKey + 0x4F, false);
  Bind("\033[7~", kScanKey + 0x47, false);  // rxvt
  Bind("\033[8~", kScanKey + 0x4F, false);
  Bind("\033[Z", kScanKey + 0x0F, false);
  Bind("\033[[A", kScanKey + 0x3B, false);  // Linux console F1-F5
  Bind("\033[[B", kScanKey + 0x3C, false);
  Bind("\033[[C", kScanKey + 0x3D, false);
  Bind("\033[[D", kScanKey + 0x3E, false);
  Bind("\033[[E", kScanKey + 0x3F, false);
  // The numeric keypad in application mode.
  Bind("\033OM", kCharKey + 13, false);
  static const char kPad[] = "*+,-./0123456789";
  for (int i = 0; kPad[i]; ++i) {
    char pad[4] = {'\033', 'O', char('j' + i), 0};
    Bind(pad, kCharKey + kPad[i], false);
  }
}

// ---- The queue -------------------------------------------------------------

uint8_t KeyQueue::Pop(bool& pasted, bool& glyph) {
  uint16_t b = queue_[0];
  memmove(queue_, queue_ + 1, size_t(--len_) * sizeof queue_[0]);
  pasted = (b & kPastedFlag) != 0;
  glyph = (b & kGlyphFlag) != 0;
  return uint8_t(b);
}

void KeyQueue::PushCodePoint(uint32_t cp) {
  int c = UnicodeToCp437(cp);
  if (c <= 0) return;  // no CP437 form: dropped, never another key
  Push(uint8_t(c), c < 32 || c == 127);
}

void KeyQueue::PushByte(uint8_t b) {
  if (b == 127 || b == 8)
    Push(8);
  else if (b != 0)  // Ctrl+@ (0) is dropped: as the DOS code 0 it would type a NUL
    Push(b);
}

// ---- The bytes decoded ----------------------------------------------------

bool ByteKeys::Start() {
  if (terminfo::Loaded() == terminfo::Source::kNone &&
      !terminfo::Load(nullptr, STDOUT_FILENO) && !terminfo::Load("xterm", STDOUT_FILENO))
    terminfo::UseBuiltIn("xterm");
  BindTerminalKeys(
      [](const char* seq, int code, bool replace, void* user) {
        auto& seqs = static_cast<ByteKeys*>(user)->seqs_;
        if (replace || seqs.count(seq) == 0) seqs[seq] = code;
      },
      this);
  return true;
}

void ByteKeys::Feed(const char* bytes, size_t count) {
  held_.append(bytes, count);
  Process();
  // A terminal sends a key's sequence in one piece: an ESC that ends what
  // came is the Esc key, whatever is typed next.
  if (held_ == "\033" && !Pasting()) Timeout();
}

void ByteKeys::Timeout() {
  if (held_.empty()) return;
  // A beginning of a sequence and nothing more: ESC is the Esc key, the
  // rest is typed.
  utf8_.Reset();
  if (Pasting()) {
    for (unsigned char b : held_) PushByte(b);
    held_.clear();
    return;
  }
  Push(27);
  held_.erase(0, 1);
  Process();
}

int ByteKeys::EscapeDelayMs() {
  const char* env = getenv("ESCDELAY");
  int ms = env ? atoi(env) : 0;
  return ms > 0 && ms < 10000 ? ms : 25;
}

int ByteKeys::WaitLimitMs() const {
  return Holding() ? EscapeDelayMs() : Pasting() ? 500 : -1;
}

void ByteKeys::WaitRanOut() {
  if (Holding())
    Timeout();
  else
    SetPasting(false);
}

void ByteKeys::TakeCode(int code) {
  utf8_.Reset();
  if (code >= kScanKey && code < kScanKey + 256)
    PushScan(uint8_t(code - kScanKey));
  else if (code >= kCharKey && code < kCharKey + 256)
    Push(uint8_t(code - kCharKey));
  else if (code == kPasteStart)
    SetPasting(true);
  else if (code == kPasteEnd)
    SetPasting(false);
}

// held_ begins with ESC: a key sequence, ALT with a key, or Esc. False when
// more bytes must tell.
bool ByteKeys::TakeEscape() {
  // The longest bound sequence held_ begins with, and whether a longer one
  // could still come.
  auto match = [&](size_t from, size_t& length, int& code) {
    bool longer = false;
    length = 0;
    for (auto it = seqs_.lower_bound(held_.substr(from, 1)); it != seqs_.end(); ++it) {
      const std::string& seq = it->first;
      if (seq[0] != held_[from]) break;
      size_t n = held_.size() - from;
      if (seq.size() <= n && held_.compare(from, seq.size(), seq) == 0) {
        if (seq.size() > length) {
          length = seq.size();
          code = it->second;
        }
      } else if (seq.size() > n && seq.compare(0, n, held_, from, n) == 0) {
        longer = true;
      }
    }
    return longer;
  };
  if (Pasting()) {  // inside a paste only its end mark counts
    static const std::string kEnd = "\033[201~";
    if (held_.compare(0, kEnd.size(), kEnd) == 0) {
      held_.erase(0, kEnd.size());
      SetPasting(false);
    } else if (held_.size() < kEnd.size() && kEnd.compare(0, held_.size(), held_) == 0) {
      return false;
    } else {
      PushByte(27);
      held_.erase(0, 1);
    }
    return true;
  }
  size_t length;
  int code = 0;
  bool longer = match(0, length, code);
  if (longer && length == 0) return false;
  if (length > 0) {
    held_.erase(0, length);
    TakeCode(code);
    return true;
  }
  if (held_.size() < 2) return false;
  unsigned char next = static_cast<unsigned char>(held_[1]);
  if (next == 27) {
    // Meta sent as ESC in front of a key sequence: Alt+F1-F10 exist on
    // DOS, other keys come as themselves.
    size_t inner;
    int inner_code = 0;
    bool more = match(1, inner, inner_code);
    if (inner == 0 && more) return false;
    if (inner > 0) {
      int scan = inner_code - kScanKey;
      held_.erase(0, 1 + inner);
      if (scan >= 0x3B && scan <= 0x44)
        PushScan(uint8_t(scan - 0x3B + 0x68));
      else
        TakeCode(inner_code);
      return true;
    }
    Push(27);
    held_.erase(0, 1);
    return true;
  }
  if (next == '[' || next == 'O') {
    // A sequence we do not know (say Ctrl+Up): swallowed whole.
    size_t end = 2;
    if (next == '[')
      while (end < held_.size() && !(held_[end] >= 0x40 && held_[end] <= 0x7E)) ++end;
    if (end >= held_.size()) return held_.size() > 32 ? (held_.clear(), true) : false;
    held_.erase(0, end + 1);
    return true;
  }
  if (uint8_t scan = AltScan(next)) {
    PushScan(scan);
    held_.erase(0, 2);
    return true;
  }
  // ESC and the next key typed quickly: both as they are.
  Push(27);
  held_.erase(0, 1);
  return true;
}

void ByteKeys::Process() {
  while (!held_.empty()) {
    unsigned char b = static_cast<unsigned char>(held_[0]);
    if (b == 27) {
      utf8_.Reset();
      if (!TakeEscape()) return;  // wait for the rest, or the delay
      continue;
    }
    held_.erase(0, 1);
    if (b >= 0x80) {
      int32_t cp = utf8_.Feed(b);
      if (cp != Utf8Decoder::kNothing) PushCodePoint(uint32_t(cp));
    } else {
      utf8_.Reset();
      PushByte(b);
    }
  }
}

}  // namespace zem
