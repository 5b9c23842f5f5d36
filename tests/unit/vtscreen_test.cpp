// The child's screen copy of zemtsr on a terminal: what Draw writes gives a
// terminal the same screen, and the modes the child switched are set back
// and given back.
#include "platform/posix/termmodes.h"
#include "platform/posix/vtscreen.h"

#include <gtest/gtest.h>

#include <string>

namespace zem {
namespace {

void ExpectSameScreen(const VtScreen& a, const VtScreen& b) {
  ASSERT_EQ(a.Rows(), b.Rows());
  ASSERT_EQ(a.Cols(), b.Cols());
  for (int y = 0; y < a.Rows(); ++y) {
    for (int x = 0; x < a.Cols(); ++x) {
      VTermScreenCell p, q;
      a.GetCell(y, x, p);
      b.GetCell(y, x, q);
      SCOPED_TRACE(testing::Message() << "row " << y << " col " << x);
      if (p.chars[0] == uint32_t(-1)) continue;  // right half of a wide char
      // A cell never written shows as a blank.
      if (p.chars[0] == 0) p.chars[0] = ' ';
      if (q.chars[0] == 0) q.chars[0] = ' ';
      for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL; ++i) {
        EXPECT_EQ(p.chars[i], q.chars[i]);
        if (!p.chars[i]) break;
      }
      EXPECT_EQ(p.width, q.width);
      EXPECT_EQ(p.attrs.bold, q.attrs.bold);
      EXPECT_EQ(p.attrs.underline, q.attrs.underline);
      EXPECT_EQ(p.attrs.italic, q.attrs.italic);
      EXPECT_EQ(p.attrs.blink, q.attrs.blink);
      EXPECT_EQ(p.attrs.reverse, q.attrs.reverse);
      EXPECT_EQ(p.attrs.strike, q.attrs.strike);
      EXPECT_TRUE(vterm_color_is_equal(&p.fg, &q.fg));
      EXPECT_TRUE(vterm_color_is_equal(&p.bg, &q.bg));
    }
  }
  int ay, ax, by, bx;
  a.CursorPos(ay, ax);
  b.CursorPos(by, bx);
  EXPECT_EQ(ay, by);
  EXPECT_EQ(ax, bx);
}

void Feed(VtScreen& vt, const std::string& s) { vt.Feed(s.data(), s.size()); }

// A screen full of what programs write, drawn onto a terminal that shows
// something else: the terminal ends up with the same cells and cursor.
TEST(VtScreenDraw, GivesATerminalTheSameScreen) {
  const char* kScreens[] = {
      // attributes, 16, 256 and RGB colours, a coloured erase
      "\033[1mbold\033[0m \033[4munder\033[21mdouble\033[0m \033[3mit\033[5mbl"
      "\033[7mrev\033[9mstrike\033[0m\r\n\033[31mred\033[92mgreen\033[44mbg"
      "\033[105mbright\033[0m\r\n\033[38;5;208m208\033[48;5;22m22\033[0m"
      "\033[38;2;10;200;30mrgb\033[48;2;90;0;120mrgbbg\033[0m\r\n"
      "\033[41m red to the end\033[K\033[0m\r\n\033[10;5H",
      // wide characters, umlauts, a full last column, cursor at the end
      "\xe6\xbc\xa2\xe5\xad\x97 \xc3\xa4\xc3\xb6\xc3\xbc\033[3;1H"
      "0123456789012345678901234567890123456789\033[5;40Hx",
      // more lines than rows: the screen has scrolled
      "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9\r\n10\r\n11\r\n12\r\n13",
  };
  for (const char* screen : kScreens) {
    SCOPED_TRACE(screen);
    VtScreen child(10, 40), terminal(10, 40);
    Feed(child, screen);
    Feed(terminal, "\033[44;33mgarbage everywhere\033[2J\033[5;5Hmore\033[7m");
    std::string out;
    child.Draw(out, false);
    Feed(terminal, out);
    ExpectSameScreen(child, terminal);
  }
}

// Rows that scrolled off while kept go into the terminal's history first.
TEST(VtScreenDraw, KeptRowsScrollIntoTheHistory) {
  VtScreen child(4, 20), terminal(4, 20);
  Feed(child, "a\r\nb\r\nc\r\nd");
  child.KeepScrolledRows(true);
  Feed(child, "\r\n\033[32me\033[0m\r\nf");
  EXPECT_EQ(2u, child.ScrolledRows());
  std::string out;
  child.Draw(out, true);
  terminal.KeepScrolledRows(true);
  Feed(terminal, out);
  ExpectSameScreen(child, terminal);
  EXPECT_EQ(2u, terminal.ScrolledRows());  // "a" and "b"
  EXPECT_EQ("c", terminal.RowText(0));
}

TEST(VtScreenState, CursorVisibilityAndAlternateScreen) {
  VtScreen vt(5, 20);
  EXPECT_TRUE(vt.CursorVisible());
  EXPECT_FALSE(vt.AltScreen());
  Feed(vt, "main\033[?1049h\033[?25lalt");
  EXPECT_FALSE(vt.CursorVisible());
  EXPECT_TRUE(vt.AltScreen());
  EXPECT_EQ("    alt", vt.RowText(0));
  Feed(vt, "\033[?1049l\033[?25h");
  EXPECT_TRUE(vt.AltScreen() == false && vt.CursorVisible());
  EXPECT_EQ("main", vt.RowText(0));
}

TEST(TermModes, SetBackForThePopupAndGivenBackAfter) {
  TermModes m;
  EXPECT_EQ("", m.Plain());
  std::string child =
      "\033[?1h\033=\033[?1000;1006h\033[?2004h\033[3;20r\033(0\033[5 q"
      "\033]2;my title\007\033[?25l";
  m.Feed(child.data(), child.size());
  EXPECT_EQ("\033[?1l\033[?1000l\033[?1006l\033[?2004l\033>\033(B\033[r",
            m.Plain());
  std::string back = m.Child();
  for (const char* part : {"\033[?1h", "\033[?1000h", "\033[?1006h",
                           "\033[?2004h", "\033=", "\033(0", "\033[3;20r",
                           "\033[5 q", "\033]2;my title\007"})
    EXPECT_NE(std::string::npos, back.find(part)) << part;
  // The child switches them off again, partly in pieces: nothing to set
  // back; a full reset forgets everything.
  std::string off = "\033[?1l\033>\033[?1000l\033[?10";
  m.Feed(off.data(), off.size());
  off = "06l\033[?2004l\033[r\033(B";
  m.Feed(off.data(), off.size());
  EXPECT_EQ("", m.Plain());
  std::string reset = "\033[?1h\033c";
  m.Feed(reset.data(), reset.size());
  EXPECT_EQ("", m.Plain());
  EXPECT_FALSE(m.OriginMode());
}

}  // namespace
}  // namespace zem
