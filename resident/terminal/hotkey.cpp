#include "resident/terminal/hotkey.h"

#include <stdlib.h>
#include <string.h>
#include <strings.h>

namespace zem {

const char kDefaultHotKey[] = "M-Tab";

namespace {

bool TakePrefix(std::string& s, std::initializer_list<const char*> prefixes) {
  for (const char* p : prefixes) {
    size_t n = strlen(p);
    if (s.size() > n && strncasecmp(s.c_str(), p, n) == 0) {
      s.erase(0, n);
      return true;
    }
  }
  return false;
}

const struct {
  const char* Name;
  char Byte;
} kNamed[] = {{"Tab", '\t'}, {"Space", ' '}, {"Esc", '\033'}, {"Enter", '\r'}};

// The byte a key name stands for: one printable character or a named key.
bool KeyByte(const std::string& s, char& c) {
  for (const auto& k : kNamed)
    if (strcasecmp(s.c_str(), k.Name) == 0) {
      c = k.Byte;
      return true;
    }
  if (s.size() == 1 && s[0] > ' ' && s[0] < 0x7F) {
    c = s[0];
    return true;
  }
  return false;
}

// The name of a key byte, for showing: the named keys by name.
std::string NamedKey(char c) {
  for (const auto& k : kNamed)
    if (k.Byte == c) return k.Name;
  return std::string(1, c);
}

// F1-F12 as xterm and its kin send them, with the VT220 and Linux console
// forms of F1-F5.
const char* const kFunctionKeys[12][3] = {
    {"\033OP", "\033[11~", "\033[[A"}, {"\033OQ", "\033[12~", "\033[[B"},
    {"\033OR", "\033[13~", "\033[[C"}, {"\033OS", "\033[14~", "\033[[D"},
    {"\033[15~", "\033[[E", nullptr},  {"\033[17~", nullptr, nullptr},
    {"\033[18~", nullptr, nullptr},    {"\033[19~", nullptr, nullptr},
    {"\033[20~", nullptr, nullptr},    {"\033[21~", nullptr, nullptr},
    {"\033[23~", nullptr, nullptr},    {"\033[24~", nullptr, nullptr},
};

}  // namespace

bool ParseHotKey(const std::string& name, std::vector<std::string>& sequences,
                 std::string* shown) {
  sequences.clear();
  std::string s = name;
  std::string shown_name;
  if (!shown) shown = &shown_name;
  char c;
  if (TakePrefix(s, {"M-", "A-", "Alt+", "Alt-", "Meta-"})) {
    if (!KeyByte(s, c)) return false;
    sequences.push_back(std::string("\033") + c);
    *shown = "Alt+" + NamedKey(c);
    return true;
  }
  if (TakePrefix(s, {"C-", "Ctrl+", "Ctrl-", "^"})) {
    if (s.size() != 1) return false;
    c = s[0];
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    *shown = std::string("Ctrl+") + c;
    if (c == '?') {
      sequences.push_back("\x7F");
    } else if (c >= '@' && c <= '_') {
      sequences.push_back(std::string(1, char(c & 0x1F)));
    } else {
      return false;
    }
    return true;
  }
  if ((s[0] == 'F' || s[0] == 'f') && s.size() >= 2 && s.size() <= 3 &&
      strspn(s.c_str() + 1, "0123456789") == s.size() - 1) {
    int n = atoi(s.c_str() + 1);
    if (n < 1 || n > 12 || s[1] == '0') return false;
    for (const char* seq : kFunctionKeys[n - 1])
      if (seq) sequences.push_back(seq);
    *shown = "F" + std::to_string(n);
    return true;
  }
  return false;
}

bool HotKeyMatcher::IsPrefix(const std::string& s, bool& complete) const {
  complete = false;
  bool prefix = false;
  for (const std::string& seq : sequences_) {
    if (seq.compare(0, s.size(), s) != 0) continue;
    prefix = true;
    if (seq.size() == s.size()) complete = true;
  }
  return prefix;
}

size_t HotKeyMatcher::Feed(const char* bytes, size_t count, std::string& pass,
                           bool& hot) {
  hot = false;
  for (size_t i = 0; i < count; ++i) {
    held_ += bytes[i];
    bool complete;
    // What cannot begin the key goes on, byte by byte from the front, so
    // that a key typed right after a lone prefix byte is still found.
    while (!held_.empty() && !IsPrefix(held_, complete)) {
      pass += held_[0];
      held_.erase(0, 1);
    }
    if (!held_.empty() && complete) {
      held_.clear();
      hot = true;
      return i + 1;
    }
  }
  return count;
}

void HotKeyMatcher::Flush(std::string& pass) {
  pass += held_;
  held_.clear();
}

}  // namespace zem
