// Numbered windows and the screen image stack.
#include "tests/unit/ui_toolkit_fixture.h"

namespace zem {
namespace uitest {
namespace {

using WindowsTest = ToolkitTest;

// Checks the toolkit's windows on the console that the fixture installs. OpenWindow draws a
// window, stores it under its number and makes its inside the current window; SelectWindow and
// LeaveWindow switch to and from it, with the cursor kept in the table entry that FindWindow
// returns. PushScreen and PopScreen work on a separate stack of screen images. The tests look at
// both sides: the cells on the console and the toolkit's own state, such as CurrentWindow and
// ScreenImageCount.
std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

TEST_F(WindowsTest, MainScreenWindow) {
  con.Fill('x', 0x07);
  const char* footer =
      "[ F1=Hilfe / F2=Datei / F3=Eng / F4=Allg / F5=Dat / F6=Mon ]";
  OpenWindow({1, 1, 1, 80, 3, 2, 15, 4, "[ ZEM TSR 5.0a ]", footer});
  // Title from 1 + 39 - 8 = 32, footer (60 characters) from 1 + 39 - 30.
  EXPECT_SCREEN(con, {1, 1,
                      {"╔" + Repeat("═", 30) + "[ ZEM TSR 5.0a ]" + Repeat("═", 32) + "╗",
                       "║" + std::string(78, ' ') + "║",
                       "╚" + Repeat("═", 8) + footer + Repeat("═", 10) + "╝",
                       "xx"},
                      {std::string(80, 'r'), std::string(80, 'r'),
                       std::string(80, 'r'), "--"},
                      {{'r', 0x4F}, {'-', 0x07}}});
  // The current window is the inside of the frame: one cell less on each side, so rows 1 to 3
  // leave just row 2.
  EXPECT_EQ(CurrentWindow.Left, 2);
  EXPECT_EQ(CurrentWindow.Top, 2);
  EXPECT_EQ(CurrentWindow.Right, 79);
  EXPECT_EQ(CurrentWindow.Bottom, 2);
  EXPECT_EQ(con.CursorColumn(), 2);
  EXPECT_EQ(con.CursorRow(), 2);
  EXPECT_EQ(con.TextAttr(), 0x4F);
  EXPECT_EQ(CurrentColours.Text, 15);  // unchanged by the window
  EXPECT_EQ(CurrentColours.Background, 0);
}

TEST_F(WindowsTest, CaptionFitIsOneStricterThanDrawFrame) {
  // Frame from 10 to 25: OpenWindow takes up to 25 - 10 - 3 = 12 characters,
  // DrawFrame alone up to 13.
  struct Case {
    int Length;
    bool InWindow, InFrame;
  } cases[] = {{12, true, true}, {13, false, true}, {14, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Length);
    std::string title(c.Length, 'T');
    con.Fill(' ', 0x07);
    OpenWindow({5, 10, 2, 25, 6, 1, 15, 1, StrRef(title.data(), title.size()),
                StrRef(title.data(), title.size())});
    EXPECT_EQ(con.RowText(2, 10, 16).find('T') != std::string::npos, c.InWindow);
    EXPECT_EQ(con.RowText(6, 10, 16).find('T') != std::string::npos, c.InWindow);
    // A caption that does not fit is dropped whole, not cut: the entry keeps a title of length 0.
    EXPECT_EQ(FindWindow(5)->Title.Len, c.InWindow ? c.Length : 0);
    FullScreenWindow();
    con.Fill(' ', 0x07);
    DrawFrame(10, 2, 25, 6, 196, false, StrRef(title.data(), title.size()), "");
    EXPECT_EQ(con.RowText(2, 10, 16).find('T') != std::string::npos, c.InFrame);
  }
}

// Bad pairs are replaced, not refused: 3 on 3 becomes 15 on 0, 9 on 9 keeps its text over 0, and
// 30 on 2 keeps its background. On a monochrome screen 14 on 1 becomes 15 on 0.
TEST_F(WindowsTest, ColoursAreValidatedAndStored) {
  struct Case {
    uint8_t Text, Background;
    bool Mono;
    uint8_t WantText, WantBackground;
  } cases[] = {
      {3, 3, false, 15, 0}, {9, 9, false, 9, 0}, {30, 2, false, 15, 2},
      {14, 1, true, 15, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << int(c.Text) << " on " << int(c.Background));
    con.SetMonochrome(c.Mono);
    // Number 3 is opened again for each case, so the entry read below must be the newest one.
    OpenWindow({3, 5, 5, 15, 8, 2, c.Text, c.Background, "", ""});
    const WindowEntry* e = FindWindow(3);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->TextColour, c.WantText);
    EXPECT_EQ(e->Background, c.WantBackground);
    uint8_t a = Attr(c.WantText, c.WantBackground);
    EXPECT_EQ(con.Attr(5, 5), a);    // frame
    EXPECT_EQ(con.Attr(10, 6), a);   // inside
    EXPECT_EQ(con.TextAttr(), a);
  }
}

TEST_F(WindowsTest, FrameKindsAndCaptionsWithoutFrame) {
  // Kind 0 draws no frame, yet the captions stay in the first and last row. They are centred as on
  // a frame: both start in column 1 + 5 - 1 = 5.
  OpenWindow({4, 1, 1, 12, 4, 0, 14, 1, "abc", "de"});
  EXPECT_SCREEN(con, {1, 1, {"    abc     ", "            ", "            ",
                             "    de      "},
                      {"bbbbbbbbbbbb", "bbbbbbbbbbbb"}, {{'b', 0x1E}}});
  OpenWindow({4, 1, 1, 12, 4, 7, 14, 1, "", ""});  // unknown kind: none
  EXPECT_EQ(FindWindow(4)->FrameKind, 0);
  EXPECT_EQ(con.Char(1, 1), ' ');
  OpenWindow({4, 1, 1, 12, 4, 1, 14, 1, "", ""});
  // 0xDA and 0xD9 are the single-line corners of code page 437, top left and bottom right.
  EXPECT_EQ(con.Char(1, 1), 0xDA);
  EXPECT_EQ(con.Char(12, 4), 0xD9);
}

// Valid numbers run from 1 to 25. With 0 or 26 nothing is drawn or stored, and the full screen
// stays current.
TEST_F(WindowsTest, NumbersOutsideTheTableAreIgnored) {
  con.Fill('x', 0x07);
  OpenWindow({0, 1, 1, 10, 5, 2, 15, 1, "t", ""});
  OpenWindow({26, 1, 1, 10, 5, 2, 15, 1, "t", ""});
  EXPECT_SCREEN(con, {1, 1, {"xxxxxxxxxx"}, {"----------"}, {{'-', 0x07}}});
  EXPECT_EQ(FindWindow(0), nullptr);
  EXPECT_EQ(FindWindow(26), nullptr);
  EXPECT_EQ(CurrentWindow.Right, 80);
}

TEST_F(WindowsTest, SelectAndLeaveWindow) {
  OpenWindow({2, 10, 5, 30, 10, 2, 14, 1, "", ""});
  OpenWindow({3, 40, 5, 60, 10, 1, 15, 4, "", ""});
  WriteAt(1, 1, "three");
  SelectWindow(2, false);
  EXPECT_EQ(CurrentWindow.Left, 11);
  EXPECT_EQ(CurrentWindow.Bottom, 9);
  EXPECT_EQ(con.TextAttr(), 0x1E);
  EXPECT_EQ(con.CursorColumn(), 11);  // cursor (1, 1) without LeaveWindow
  // Three characters from column 4 leave the cursor in column 7, which LeaveWindow stores. On the
  // screen the text starts at 11 + 4 - 1 = 14, row 6 + 2 - 1 = 7.
  WriteAt(4, 2, "two");
  LeaveWindow(2);
  EXPECT_EQ(CurrentWindow.Right, 80);
  EXPECT_EQ(FindWindow(2)->CursorColumn, 7);
  EXPECT_EQ(FindWindow(2)->CursorRow, 2);
  SelectWindow(2, false);
  EXPECT_EQ(con.WhereX(), 7);
  EXPECT_EQ(con.WhereY(), 2);
  SelectWindow(3, true);  // clear: the inside only, frame stays
  EXPECT_SCREEN(con, {40, 5, {"┌────", "│    "}, {"rrrrr", "rrrrr"}, {{'r', 0x4F}}});
  EXPECT_SCREEN(con, {14, 7, {"two"}});
}

TEST_F(WindowsTest, SelectingAnUndefinedWindowChangesNothing) {
  SetWindow(5, 5, 30, 10);
  con.SetTextAttr(0x2A);
  con.GotoXY(3, 4);
  // 7 is a valid number that was not opened; 0 and 26 lie outside the table. SelectWindow must not
  // clear and LeaveWindow must not go back to the full screen.
  for (uint8_t n : {7, 0, 26}) {
    SelectWindow(n, true);
    LeaveWindow(n);
  }
  EXPECT_EQ(CurrentWindow.Left, 5);
  EXPECT_EQ(con.WindowRight(), 30);
  EXPECT_EQ(con.TextAttr(), 0x2A);
  EXPECT_EQ(con.WhereX(), 3);
  EXPECT_EQ(con.WhereY(), 4);
}

TEST_F(WindowsTest, InvalidCornersClearNothing) {
  con.Fill('x', 0x07);
  // Left 30 lies beyond right 20. The cell at column 25, row 7 is between the swapped corners and
  // must keep its x.
  OpenWindow({6, 30, 5, 20, 10, 0, 15, 1, "", ""});
  EXPECT_EQ(con.Char(1, 1), 'x');
  EXPECT_EQ(con.Char(25, 7), 'x');
}

TEST_F(WindowsTest, PushAndPopRestoreScreenAndCursor) {
  // Counts are compared with this base because the toolkit's start already leaves an image on the
  // stack.
  uint8_t base = ScreenImageCount();
  WriteAt(1, 1, "before");
  SetWindow(10, 10, 40, 20);
  con.GotoXY(4, 3);
  PushScreen();
  EXPECT_EQ(ScreenImageCount(), base + 1);
  EXPECT_EQ(con.WhereX(), 4);  // nothing changed by the push
  FullScreenWindow();
  SetColours(15, 4, true);
  WriteAt(1, 1, "overlay");
  SetWindow(20, 2, 30, 8);  // the cursor comes back relative to this window
  PopScreen();
  EXPECT_EQ(ScreenImageCount(), base);
  EXPECT_SCREEN(con, {1, 1, {"before "}, {"wwwwwww"}, {{'w', 0x0F}}});
  // The cursor was pushed at (4, 3) in its window, so in the window from column 20, row 2 it comes
  // back at 20 + 4 - 1 = 23 and 2 + 3 - 1 = 4.
  EXPECT_EQ(con.CursorColumn(), 23);
  EXPECT_EQ(con.CursorRow(), 4);
  // A remembered position outside the current window leaves the cursor.
  SetWindow(10, 10, 40, 20);
  // (30, 10) fits the 31 by 11 window here but not the 5 by 5 one at the time of the pop.
  con.GotoXY(30, 10);
  PushScreen();
  SetWindow(1, 1, 5, 5);
  con.GotoXY(2, 2);
  PopScreen();
  EXPECT_EQ(con.WhereX(), 2);
  EXPECT_EQ(con.WhereY(), 2);
}

TEST_F(WindowsTest, PopOnAnEmptyStackDoesNothing) {
  WindowsStart();  // drops the start image
  ASSERT_EQ(ScreenImageCount(), 0);
  con.Fill('x', 0x07);
  PopScreen();
  EXPECT_EQ(ScreenImageCount(), 0);
  EXPECT_EQ(con.Char(1, 1), 'x');
}

TEST_F(WindowsTest, TheTwentySixthImageStopsTheProgram) {
  WindowsStart();
  ASSERT_EQ(ScreenImageCount(), 0);
  // Taken with the stack empty, to show at the end that WindowsStart gives back the memory of all
  // 25 images.
  uint32_t free_before = HeapLargestFree();
  for (int i = 0; i < 25; ++i) PushScreen();
  EXPECT_EQ(ScreenImageCount(), 25);
  con.SnapshotAtKeys = true;
  Type("x" + kEnter + kEsc);  // only ESC closes the box
  try {
    PushScreen();
    FAIL() << "no stop";
  } catch (const ProgramEnded& e) {
    // The stop is an orderly program end with code 0, not a run-time error.
    EXPECT_EQ(e.Code, 0);
    EXPECT_FALSE(e.RunError);
  }
  const char* message =
      "Mehr als  25 Bild(er) auf dem Heap. Programm wird abgebrochen!";
  // One snapshot for each key asked for: x and Enter left the box open, ESC closed it. AtKey(2) is
  // thus the box just before it closes.
  ASSERT_EQ(con.KeySnapshots.size(), 3u);
  // 62 characters: box from 40 - 33 to 40 + 33, message from 9.
  EXPECT_SCREEN(AtKey(2), {7, 23,
                           {"┌" + Repeat("─", 26) + ">> Fehler <<" + Repeat("─", 27) + "┐",
                            "│ " + std::string(message) + "  │"},
                           {std::string(67, 'r'), std::string(67, 'r')},
                           {{'r', 0x4F}}});
  // Afterwards: cleared in the start attribute.
  EXPECT_EQ(con.RowText(24), std::string(80, ' '));
  EXPECT_EQ(con.Attr(40, 24), 0x07);
  WindowsStart();
  EXPECT_EQ(HeapLargestFree(), free_before);
}

TEST_F(WindowsTest, PushWithoutHeapStopsWithTheHeapMessage) {
  std::vector<FarPtr> taken;
  // Taking the largest block again and again uses up fragments too, until no block of 16 bytes is
  // left.
  while (HeapLargestFree() >= 16) {
    uint32_t n = HeapLargestFree();
    taken.push_back(HeapAlloc(n));
  }
  ASSERT_LT(HeapLargestFree(), 4000u);
  con.SnapshotAtKeys = true;
  Type(kEsc);
  uint8_t count = ScreenImageCount();
  EXPECT_THROW(PushScreen(), ProgramEnded);
  // The failed push must not be counted, or a later pop would look for an image that was not
  // saved.
  EXPECT_EQ(ScreenImageCount(), count);
  // The console holds code page 437 bytes, so the row is converted before it is compared with the
  // UTF-8 text and its umlaut.
  std::string row = testcon::Cp437ToUtf8(AtKey(0).RowText(24, 5, 70));
  EXPECT_EQ(row, " Nicht genügend Speicherplatz auf dem Heap. Programm wird abgebrochen!");
}

}  // namespace
}  // namespace uitest
}  // namespace zem
