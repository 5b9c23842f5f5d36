// The hot key of zemtsr on a terminal: names and the matcher on the input
// stream.
#include "resident/terminal/hotkey.h"
#include "platform/posix/terminalkeys.h"

#include <gtest/gtest.h>

namespace zem {
namespace {

TEST(HotKeyName, NamesGiveTheBytesTerminalsSend) {
  const struct {
    const char* Name;
    std::vector<std::string> Sequences;
    const char* Shown;
  } kCases[] = {
      {"M-Tab", {"\033\t"}, "Alt+Tab"},
      {"Alt+tab", {"\033\t"}, "Alt+Tab"},
      {"M-z", {"\033z"}, "Alt+z"},
      {"M-Z", {"\033Z"}, "Alt+Z"},
      {"A-1", {"\0331"}, "Alt+1"},
      {"M-space", {"\033 "}, "Alt+Space"},
      {"C-]", {"\x1D"}, "Ctrl+]"},
      {"Ctrl+a", {"\x01"}, "Ctrl+A"},
      {"^A", {"\x01"}, "Ctrl+A"},
      {"C-@", {std::string(1, '\0')}, "Ctrl+@"},
      {"F1", {"\033OP", "\033[11~", "\033[[A"}, "F1"},
      {"f5", {"\033[15~", "\033[[E"}, "F5"},
      {"F12", {"\033[24~"}, "F12"},
  };
  for (const auto& c : kCases) {
    std::vector<std::string> got;
    std::string shown;
    EXPECT_TRUE(ParseHotKey(c.Name, got, &shown)) << c.Name;
    EXPECT_EQ(c.Sequences, got) << c.Name;
    EXPECT_EQ(c.Shown, shown) << c.Name;
  }
}

TEST(HotKeyName, UnknownNamesAreRefused) {
  for (const char* name : {"", "z", "M-", "M-zz", "C-1", "C-ab", "F0", "F13",
                           "F01", "Fx", "Shift+Tab", "M-\x01"}) {
    std::vector<std::string> got;
    EXPECT_FALSE(ParseHotKey(name, got)) << name;
  }
}

struct Fed {
  std::string Pass;
  size_t Taken;
  bool Hot;
};

Fed Feed(HotKeyMatcher& m, const std::string& bytes) {
  Fed f;
  f.Taken = m.Feed(bytes.data(), bytes.size(), f.Pass, f.Hot);
  return f;
}

TEST(HotKeyMatcher, TakesTheKeyOutAndPassesEverythingElse) {
  HotKeyMatcher m({"\033\t"});
  // Keys around the hot key: the rest of the chunk is left to the caller.
  Fed f = Feed(m, "ls\033\tabc");
  EXPECT_TRUE(f.Hot);
  EXPECT_EQ("ls", f.Pass);
  EXPECT_EQ(4u, f.Taken);
  // Other escape sequences pass whole, in order.
  f = Feed(m, "\033[A\033x\033");
  EXPECT_FALSE(f.Hot);
  EXPECT_EQ("\033[A\033x", f.Pass);  // the last ESC may begin the key
  EXPECT_TRUE(m.Pending());
  f = Feed(m, "[B");
  EXPECT_EQ("\033[B", f.Pass);
  EXPECT_FALSE(m.Pending());
}

TEST(HotKeyMatcher, KeySplitOverChunksAndEscBeforeIt) {
  HotKeyMatcher m({"\033\t"});
  Fed f = Feed(m, "\033");
  EXPECT_TRUE(f.Pass.empty());
  EXPECT_TRUE(m.Pending());
  f = Feed(m, "\t");
  EXPECT_TRUE(f.Hot);
  EXPECT_TRUE(f.Pass.empty());
  // ESC typed right before the hot key: the first ESC goes on.
  f = Feed(m, "\033\033\t");
  EXPECT_TRUE(f.Hot);
  EXPECT_EQ("\033", f.Pass);
  // A lone ESC that nothing follows goes on when flushed.
  f = Feed(m, "\033");
  std::string pass;
  m.Flush(pass);
  EXPECT_EQ("\033", pass);
  EXPECT_FALSE(m.Pending());
}

TEST(HotKeyMatcher, AnyOfSeveralForms) {
  std::vector<std::string> f1;
  ASSERT_TRUE(ParseHotKey("F1", f1));
  HotKeyMatcher m(f1);
  for (const std::string& seq : f1) {
    Fed f = Feed(m, "a" + seq);
    EXPECT_TRUE(f.Hot);
    EXPECT_EQ("a", f.Pass);
  }
  Fed f = Feed(m, "\033[15~\033[1");
  EXPECT_EQ("\033[15~", f.Pass);
  f = Feed(m, "1~");
  EXPECT_EQ("", f.Pass);
  EXPECT_TRUE(f.Hot);
}

// The pop-up's keys, decoded from the bytes an xterm sends: each character
// as its CP437 byte (a glyph of the control range marked as such, one
// without a CP437 form dropped), key sequences as 0 and the scan code,
// pasted text marked.
TEST(ByteKeys, BytesBecomeTheKeysOfTheDosKeyboard) {
  setenv("TERM", "xterm", 1);
  const struct {
    const char* What;
    std::vector<std::string> Reads;  // what each read from the terminal got
    std::string Keys;                // P: pasted, G: glyph before the byte
  } kCases[] = {
      {"umlauts", {"Stra\xc3\x9f" "e \xc3\xa4\xc3\xb6\xc3\xbc"}, "Stra\xe1" "e \x84\x94\x81"},
      {"split over reads", {"\xc3", "\x9f\033[", "A"}, std::string("\xe1\0H", 3)},
      {"glyphs are text", {"\xe2\x99\xaa\xe2\x97\x98\xe2\x86\x90"}, "G\rG\bG\033"},
      {"no CP437 form: dropped", {"a\xe2\x82\xac\xf0\x9f\x98\x80" "b"}, "ab"},
      {"control keys", {"\r\x7f\b\x19\t"}, "\r\b\b\x19\t"},
      {"keys and Alt", {"\033OP\033[15~\033[5~\033h\0331"}, std::string("\0;\0?\0I\0#\0x", 10)},
      {"Esc at the end of a read", {"\033", "h"}, "\033h"},
      {"unknown sequence swallowed", {"\033[1;9Qx"}, "x"},
      {"paste", {"\033[200~Haus\r\nn\r\xc3\xa4\033[A\033[201~z"},
       "PHPaPuPsP\rP\nPnP\rP\x84P\033P[PAz"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.What);
    ByteKeys keys;
    ASSERT_TRUE(keys.Start());
    for (const std::string& read : c.Reads) keys.Feed(read.data(), read.size());
    keys.Timeout();
    std::string got;
    while (!keys.Empty()) {
      bool pasted, glyph;
      uint8_t b = keys.Pop(pasted, glyph);
      if (pasted) got += 'P';
      if (glyph) got += 'G';
      got += char(b);
    }
    EXPECT_EQ(c.Keys, got);
  }
}

}  // namespace
}  // namespace zem
