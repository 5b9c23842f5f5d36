// The child's screen copy of zemtsr on a terminal: what Draw writes gives a
// terminal the same screen, and the modes the child switched are set back
// and given back.
#include "platform/posix/celldiff.h"
#include "resident/terminal/termmodes.h"
#include "resident/terminal/vtguard.h"
#include "resident/terminal/vtscreen.h"
#include "platform/posix/cp437.h"

#include <gtest/gtest.h>

#include <stdio.h>

#include <algorithm>
#include <string.h>

#include <string>
#include <vector>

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
        // A byte of no character: the same byte (how it stood to its
        // neighbours is the output's, not the screen's).
        if (VtGuard::IsRaw(p.chars[i]) && VtGuard::IsRaw(q.chars[i])) {
          EXPECT_EQ(VtGuard::RawByte(p.chars[i]), VtGuard::RawByte(q.chars[i]));
          continue;
        }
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

// What libvterm gets of a child's output: the sequences it would crash or
// hang on, made safe, and everything else as it came.
TEST(VtGuard, SequencesAreKeptWithinWhatTheLibraryHandles) {
  struct Collect final : VtGuard::Sink {
    void Bytes(const char* b, size_t n) override { out.append(b, n); }
    void CursorRestored() override { out += "<restored>"; }
    void HistoryErased() override { out += "<erased>"; }
    std::string out;
  };
  const struct {
    const char* In;
    const char* Out;
  } kCases[] = {
      {"plain \xc3\xa4 text\r\n\x07", "plain \xc3\xa4 text\r\n\x07"},
      {"\033[1;31mred\033[0m\033]0;title\x07", nullptr},
      // more than 16 numbers: SGR split by whole attributes, modes split,
      // the rest cut
      {"\033[0;1;3;4;5;7;9;38;2;1;2;3;48;2;4;5;6mX",
       "\033[0;1;3;4;5;7;9;38;2;1;2;3m\033[48;2;4;5;6mX"},
      {"\033[?1;2;3;4;5;6;7;8;9;10;11;12;13;14;15;16;17h",
       "\033[?1;2;3;4;5;6;7;8;9;10;11;12;13;14;15;16h\033[?17h<restored>"},
      {"\033[1;2;3;4;5;6;7;8;9;10;11;12;13;14;15;16;17H",
       "\033[1;2;3;4;5;6;7;8;9;10;11;12;13;14;15;16H"},
      {"\033[38:2::1:2:3;1;2;3;4;5;7;8;9;21;53;1m",
       "\033[38:2::1:2:3;1;2;3;4;5;7;8;9;21;53m\033[1m"},
      {"\033[38:1:1:1:1:1:1:1:1:1:1:1:1:1:1:1:1:1;1m", "\033[1m"},
      // numbers cut to 9999, malformed sequences dropped whole
      {"\033[123456789@x", "\033[9999@x"},
      {"\033[1?2Hx\033[1;2 !\"px\033!!!cx", "xxx"},
      {"\033[1;\2002Hx", "\xf4\x8f\xb2\x80" "2Hx"},  // 80h, see below
      // REP written out, never more than a screen full
      {"\033[bA\033[3b\r\n\xc3\xa4\033[b\033[99999b", "AAAA\r\n\xc3\xa4\xc3\xa4\xc3\xa4\xc3\xa4\xc3\xa4"},
      // a control inside a sequence acts at once; CAN and ESC break it off
      {"\033[1\r;2H\033[3\030\033[\033[4m", "\r\033[1;2H\030\033[4m"},
      // strings pass as they are, ended by ST however it comes
      {"\033]2;t\033\\\033Pq#0\033c", "\033]2;t\033\\\033Pq#0\033\\\033c"},
      // cursor restores are told; with nothing saved, home with the
      // default pen
      {"\0337\0338\033[u\033[?1048l", "\0337\0338<restored>\033[u<restored>\033[?1048l<restored>"},
      {"\033[1m\0338", "\033[1m\033[H\033[0m\0337\0338<restored>"},
      {"\033[?1049l", "\033[H\033[0m\0337\033[?1049l<restored>"},
      {"\033[2J\033[3J", "\033[2J\033[3J<erased>"},
      // C1 controls written in UTF-8 are left out
      {"a\xc2\x9b" "1mb\xc2\xa0", "a1mb\xc2\xa0"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.In);
    VtGuard guard;
    guard.SetSize(1, 3);
    Collect sink;
    std::string in = c.In;
    // Byte by byte and at once: the same.
    for (char b : in) guard.Feed(&b, 1, sink);
    EXPECT_EQ(c.Out ? c.Out : c.In, sink.out);
    VtGuard whole;
    whole.SetSize(1, 3);
    Collect at_once;
    whole.Feed(in.data(), in.size(), at_once);
    EXPECT_EQ(sink.out, at_once.out);
  }
}

// A byte of no character as libvterm gets it: kRawBase + the byte, and
// how it stood to its neighbours in the child's output.
std::string Raw(unsigned char byte, uint32_t flags) {
  std::string s;
  AppendUtf8(s, VtGuard::kRawBase | (byte & 0x7F) | flags);
  return s;
}
const uint32_t kOn = VtGuard::kRawRunsOn, kAfter = VtGuard::kRawAfterRaw,
               kEscaped = VtGuard::kRawAfterRawEscaped;

// Only well-formed UTF-8 reaches libvterm (which makes one U+FFFD of some
// broken sequences, one of each byte of others, and joins bytes across a
// control or an escape sequence); every other byte is one cell of its own.
TEST(VtGuard, BytesOfNoCharacterBecomeCellsOfTheirOwn) {
  struct Collect final : VtGuard::Sink {
    void Bytes(const char* b, size_t n) override { out.append(b, n); }
    void CursorRestored() override {}
    void HistoryErased() override {}
    std::string out;
  };
  const struct {
    std::string In, Out;
  } kCases[] = {
      {"Stra\xdf" "e", "Stra" + Raw(0xDF, kOn) + "e"},  // Latin-1
      {"a\x80\x81" "b", "a" + Raw(0x80, kOn) + Raw(0x81, kOn | kAfter) + "b"},
      // cut by an escape sequence or a control
      {"x\xe2\x82\033[31mX", "x" + Raw(0xE2, kOn) + Raw(0x82, kAfter) + "\033[31mX"},
      {"\xe2\033[m\x82\xac|", Raw(0xE2, 0) + "\033[m" + Raw(0x82, kOn | kEscaped) +
                                   Raw(0xAC, kOn | kAfter) + "|"},
      {"\xe2\n\x82|", Raw(0xE2, 0) + "\n" + Raw(0x82, kOn) + "|"},
      // overlong forms, surrogates, bytes that never begin a character
      {"\xc0\xaf\xe0\x80\xaf\xf0\x80\x80\xaf|",
       Raw(0xC0, kOn) + Raw(0xAF, kOn | kAfter) + Raw(0xE0, kOn | kAfter) +
           Raw(0x80, kOn | kAfter) + Raw(0xAF, kOn | kAfter) + Raw(0xF0, kOn | kAfter) +
           Raw(0x80, kOn | kAfter) + Raw(0x80, kOn | kAfter) + Raw(0xAF, kOn | kAfter) + "|"},
      {"\xed\xa0\x80\xc1\xf5\xff|",
       Raw(0xED, kOn) + Raw(0xA0, kOn | kAfter) + Raw(0x80, kOn | kAfter) +
           Raw(0xC1, kOn | kAfter) + Raw(0xF5, kOn | kAfter) + Raw(0xFF, kOn | kAfter) + "|"},
      {"\xf4\x90\x80\x80|", Raw(0xF4, kOn) + Raw(0x90, kOn | kAfter) +
                                Raw(0x80, kOn | kAfter) + Raw(0x80, kOn | kAfter) + "|"},
      // U+FFFE, which libvterm would make U+FFFD, as its bytes; a code point
      // of the raw block from the child as U+FFFD
      {"\xef\xbf\xbe|", Raw(0xEF, kOn) + Raw(0xBF, kOn | kAfter) + Raw(0xBE, kOn | kAfter) + "|"},
      {"\xf4\x8f\xb0\x80\xf4\x8f\xbb\xbf|", "\xef\xbf\xbd\xef\xbf\xbd|"},
      // a lead byte with a character after it
      {"\xe2\xc3\xa4\xe4\xb8\xad", Raw(0xE2, kOn) + "\xc3\xa4\xe4\xb8\xad"},
      // well-formed UTF-8 as it is, up to U+10FFFF
      {"\xc3\xa4\xe4\xb8\xad\xf0\x9f\x98\x80\xf4\x8f\xbf\xbd\xef\xbf\xbd",
       "\xc3\xa4\xe4\xb8\xad\xf0\x9f\x98\x80\xf4\x8f\xbf\xbd\xef\xbf\xbd"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.In);
    // Byte by byte (a character split across reads) and at once: the same.
    VtGuard guard, whole;
    Collect bytewise, at_once;
    for (char b : c.In) guard.Feed(&b, 1, bytewise);
    whole.Feed(c.In.data(), c.In.size(), at_once);
    EXPECT_EQ(c.Out, bytewise.out);
    EXPECT_EQ(c.Out, at_once.out);
  }
}

// The redraw gives the terminal those bytes again, apart (by a NUL) where
// the child wrote a control between them; drawn onto a copy of its own it
// gives the same cells.
TEST(VtScreenDraw, BytesOfNoCharacterComeBackAsTheChildWroteThem) {
  const struct {
    const char* In;
    const char* Row;   // the row as RowText gives it
    std::string Sent;  // in the redraw
  } kCases[] = {
      {"Stra\xdf" "e a\x80\x81" "b \xe4\xb8\xad\xc3\xa4", "Stra\xdf" "e a\x80\x81" "b \xe4\xb8\xad\xc3\xa4",
       "Stra\xdf" "e a\x80\x81" "b \xe4\xb8\xad\xc3\xa4"},
      {"x\xe2\x82\033[31mX\033[m\xc0\xaf\xe0\x80\xaf", "x\xe2\x82X\xc0\xaf\xe0\x80\xaf",
       "\xe0\x80\xaf"},
      {"\xe2\r\033[1C\x82\xac", "\xe2\x82\xac", std::string("\xe2\0\x82\xac", 4)},
      {"a\xc2" "b\033[D\x85", "a\xc2\x85", std::string("\xc2\0\x85", 3)},
      // the last byte so far, with nothing after it yet
      {"ab\x80", "ab\x80", "ab\x80"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.In);
    VtScreen child(5, 40), terminal(5, 40);
    Feed(child, c.In);
    std::string out;
    child.Draw(out, false);
    EXPECT_EQ(c.Row, child.RowText(0));
    EXPECT_NE(std::string::npos, out.find(c.Sent));
    // Never a C1 control that the child did not write.
    EXPECT_EQ(std::string::npos, out.find("\xc2\x85"));
    Feed(terminal, "\033[44;33mgarbage\033[2J\033[7m");
    Feed(terminal, out);
    ExpectSameScreen(child, terminal);
  }
}

// Output that took libvterm down (crash or endless loop), with the sizes
// the window had in between: the copy lives and has what was printed.
TEST(VtScreenState, HostileOutputAndResizesLeaveAWorkingCopy) {
  const struct {
    std::vector<const char*> Steps;  // output, or "=ROWSxCOLS"
    const char* LastRow;  // how the cursor's row begins, at the end
  } kCases[] = {
      {{"\033[0;1;3;4;5;7;9;38;2;1;2;3;48;2;4;5;6mX"}, "X"},
      {{"\033[?1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1hX"}, "X"},
      {{"\033[1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1HX"}, "X"},
      {{"\033[38:2::1:2:3;48:2::4:5:6;4:3;1;2;3;4;5;7;8;9;21;53;1;1mX"}, "X"},
      {{"\033[bALIVE"}, "ALIVE"},
      {{"\033[4h\033[9;1H\0337", "=5x100", "\0338X"}, "X"},
      {{"\033#8\x90\033[4h", "=5x10", "=30x100", "\033[HX"}, "X\x90" "EEE"},
      {{"K>\033[4h\033[9H\033[b\0338\033", "=5x10", "=30x100", "K>\033[4h"}, ">"},
      {{"\033[4r", "=1x1", "\x80\x80T"}, "T"},
      {{"\033[4h\xc2\x80\xff" "A"}, "\xff" "A"},
      {{"=1x1", "\xe2\xbf\xbf"}, nullptr},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.Steps[0]);
    VtScreen vt(30, 100);
    for (const char* step : c.Steps) {
      int rows, cols;
      if (sscanf(step, "=%dx%d", &rows, &cols) == 2)
        vt.Resize(rows, cols);
      else
        Feed(vt, step);
    }
    int row, col;
    vt.CursorPos(row, col);
    ASSERT_TRUE(row >= 0 && row < vt.Rows() && col >= 0 && col <= vt.Cols());
    if (c.LastRow) {
      EXPECT_EQ(c.LastRow, vt.RowText(row).substr(0, strlen(c.LastRow)));
    }
    std::string out;
    vt.Draw(out, true);
    EXPECT_FALSE(out.empty());
  }
}

// A window made small and large again, over and over: the rows pushed off
// the top come back.
TEST(VtScreenState, RowsSurviveAResizeStorm) {
  VtScreen vt(29, 100);
  for (int i = 1; i <= 29; ++i) Feed(vt, "row " + std::to_string(i) + (i < 29 ? "\r\n" : ""));
  for (int round = 0; round < 20; ++round) {
    vt.Resize(5 + round % 7, 40 + round);
    vt.Resize(2, 100);
  }
  vt.Resize(29, 100);
  for (int i = 1; i <= 29; ++i) EXPECT_EQ("row " + std::to_string(i), vt.RowText(i - 1));
}

// The text screen's cells onto a terminal: all of them first, then only
// those that changed, and the terminal shows the image each time.
TEST(CellDiff, TheTerminalShowsTheImage) {
  const int kRows = 3, kCols = 6;
  uint8_t shown[kRows * kCols * 2], want[kRows * kCols * 2];
  for (int i = 0; i < kRows * kCols; ++i) {
    shown[2 * i] = uint8_t('a' + i % 26);
    shown[2 * i + 1] = 0x07;
  }
  memcpy(want, shown, sizeof want);
  want[2 * 7] = 0x0E;      // the note glyph
  want[2 * 7 + 1] = 0x1E;  // yellow on blue
  want[2 * 17] = 0x84;     // a-umlaut, in the last cell
  VtScreen terminal(kRows + 2, kCols + 4);
  CellDiffPlace place;
  place.Left = 2;
  place.Top = 1;
  std::string all, changed, none;
  DrawCellDiff(shown, nullptr, kRows, kCols, place, all);
  DrawCellDiff(want, shown, kRows, kCols, place, changed);
  DrawCellDiff(want, want, kRows, kCols, place, none);
  Feed(terminal, all + changed);
  EXPECT_EQ("", terminal.RowText(0));
  EXPECT_EQ("  abcdef", terminal.RowText(1));
  EXPECT_EQ("  g\xe2\x99\xabijkl", terminal.RowText(2));
  EXPECT_EQ("  mnopq\xc3\xa4", terminal.RowText(3));
  VTermScreenCell cell;
  terminal.GetCell(2, 3, cell);
  EXPECT_TRUE(VTERM_COLOR_IS_INDEXED(&cell.fg) && cell.fg.indexed.idx == 11);
  EXPECT_TRUE(VTERM_COLOR_IS_INDEXED(&cell.bg) && cell.bg.indexed.idx == 4);
  EXPECT_EQ(2u, size_t(std::count(changed.begin(), changed.end(), 'H')));
  EXPECT_EQ("\033[0m", none);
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
  // Around a redraw with the child's modes on, only those that move the
  // drawing.
  EXPECT_EQ("\033(B\033[r", m.Plain(true));
  EXPECT_EQ("\033(0\033[3;20r", m.Child(true));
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

// A sequence or string the child's output left open, ended for what
// zemtsr writes next; a control after ESC ( designates no character set.
TEST(TermModes, WhatTheChildLeftOpenIsEnded) {
  const struct {
    const char* Child;
    const char* Abort;
  } kCases[] = {
      {"plain", "\030"},
      {"\033[1;", "\030"},
      {"\033(", "\030"},
      {"\033Pqabc", "\033\\\030"},
      {"\033]0;title", "\033\\\030"},
      {"\033]0;title\033", "\\\030"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.Child);
    TermModes m;
    m.Feed(c.Child, strlen(c.Child));
    std::string abort = m.Abort();
    EXPECT_EQ(c.Abort, abort);
    m.Feed(abort.data(), abort.size());
    EXPECT_EQ("\030", m.Abort());
    EXPECT_EQ("", m.Plain());
  }
}

}  // namespace
}  // namespace zem
