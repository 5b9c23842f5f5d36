// The terminal kit of the native consoles: the terminal's description
// built in for when libtinfo cannot be loaded, the colours in each depth,
// the view's updates and the waits of the key decoding.
#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/posix/celldiff.h"
#include "platform/posix/cellview.h"
#include "platform/posix/terminalkeys.h"
#include "platform/posix/terminfo.h"

namespace zem {
namespace {

std::string Drain(KeyQueue& keys) {
  std::string got;
  while (!keys.Empty()) {
    bool pasted, glyph;
    uint8_t b = keys.Pop(pasted, glyph);
    if (pasted) got += 'P';
    got += char(b);
  }
  return got;
}

// The keys of an xterm decode alike from libtinfo's description and from
// the built-in one.
TEST(TerminalKit, BuiltInDescriptionDecodesAsLibtinfos) {
  const struct {
    const char* Bytes;
    std::string Keys;
  } kCases[] = {
      {"\033OP\033[1;2P\033[1;5P\033[1;3P", std::string("\0;\0T\0^\0h", 8)},
      {"\033[15~\033[21;2~", std::string("\0?\0]", 4)},
      {"\033OA\033[A\033[1;5D\033[1;5H\033[5;5~", std::string("\0H\0H\0s\0w\0\x84", 10)},
      {"\033[2~\033[3~\033OH\033OF\033[Z", std::string("\0R\0S\0G\0O\0\x0f", 10)},
      {"\033OM\033Ok", "\r+"},
      {"\033[200~a\r\033[201~b", "PaP\rb"},
  };
  for (bool built_in : {false, true}) {
    SCOPED_TRACE(built_in ? "built in" : "libtinfo");
    if (built_in)
      terminfo::UseBuiltIn("xterm");
    else
      ASSERT_TRUE(terminfo::Load("xterm-256color", STDOUT_FILENO));
    ByteKeys keys;
    ASSERT_TRUE(keys.Start());
    for (const auto& c : kCases) {
      keys.Feed(c.Bytes, strlen(c.Bytes));
      EXPECT_EQ(c.Keys, Drain(keys)) << c.Bytes;
    }
  }
  // The modes the console switches, and a terminal that cannot place the
  // cursor.
  EXPECT_EQ("\033[?1049h", terminfo::String("smcup"));
  EXPECT_EQ("\033[?1l\033>", terminfo::String("rmkx"));
  EXPECT_EQ(256, terminfo::Number("colors"));
  terminfo::UseBuiltIn("dumb");
  EXPECT_EQ("", terminfo::String("cup"));
  EXPECT_EQ(-1, terminfo::Number("colors"));
  ASSERT_TRUE(terminfo::Load("xterm", STDOUT_FILENO));
}

TEST(TerminalKit, DosColoursInEachDepth) {
  const struct {
    uint8_t Attr;
    ColourDepth Depth;
    const char* Sgr;
  } kCases[] = {
      {0x1E, ColourDepth::k16, "\033[0;93;44m"},
      {0x1E, ColourDepth::k8, "\033[0;33;44;1m"},
      {0x1E, ColourDepth::kMono, "\033[0;7;1m"},
      {0x07, ColourDepth::kMono, "\033[0m"},
      {0xCF, ColourDepth::k8, "\033[0;37;41;1;5m"},
  };
  for (const auto& c : kCases) {
    std::string out;
    AppendDosAttr(out, c.Attr, c.Depth);
    EXPECT_EQ(c.Sgr, out) << int(c.Attr);
  }
  EXPECT_EQ(ColourDepth::k16, ColourDepthOf(256));
  EXPECT_EQ(ColourDepth::k8, ColourDepthOf(8));
  EXPECT_EQ(ColourDepth::kMono, ColourDepthOf(-1));
}

// The view sends what changed and nothing more: the cursor hidden while
// cells are drawn, then at its cell.
TEST(TerminalKit, ViewSendsOnlyWhatChanged) {
  CellScreen screen;
  CellView view;
  CellDiffPlace place;
  place.Left = 10;
  place.Top = 2;
  std::string first, none, moved, drawn, hidden;
  view.Update(screen, false, place, first);
  view.Update(screen, false, place, none);
  screen.GotoXY(5, 3);
  view.Update(screen, false, place, moved);
  screen.Write('x');
  view.Update(screen, false, place, drawn);
  view.Update(screen, true, place, hidden);
  EXPECT_EQ(0u, first.find("\033[?25l"));
  EXPECT_EQ(first.size() - 13, first.rfind("\033[3;11H\033[?25h"));
  EXPECT_EQ("", none);
  EXPECT_EQ("\033[5;15H", moved);
  EXPECT_EQ("\033[?25l\033[5;15H\033[0;37;40mx\033[0m\033[5;16H\033[?25h", drawn);
  EXPECT_EQ("\033[?25l", hidden);
  view.Forget();
  std::string again;
  view.Update(screen, true, place, again);
  EXPECT_EQ(first.size() - 13, again.size());
}

// A beginning of a key sequence waits the escape delay, a paste half a
// second; when the wait brings nothing, ESC is the Esc key and the paste
// ends.
TEST(TerminalKit, KeyWaitsRunOut) {
  unsetenv("ESCDELAY");
  ByteKeys keys;
  ASSERT_TRUE(keys.Start());
  EXPECT_EQ(-1, keys.WaitLimitMs());
  keys.Feed("\033[", 2);
  EXPECT_EQ(25, keys.WaitLimitMs());
  keys.WaitRanOut();
  EXPECT_EQ("\033[", Drain(keys));
  keys.Feed("\033[200~a", 7);
  EXPECT_EQ(500, keys.WaitLimitMs());
  keys.WaitRanOut();
  keys.Feed("b", 1);
  EXPECT_EQ("Pab", Drain(keys));
  EXPECT_EQ(-1, keys.WaitLimitMs());
}

}  // namespace
}  // namespace zem
