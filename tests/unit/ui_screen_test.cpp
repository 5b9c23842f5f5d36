// Colours, text window, cursor, tone, text placement and frames.
#include "tests/unit/ui_toolkit_fixture.h"

namespace zem {
namespace uitest {
namespace {

using ScreenTest = ToolkitTest;

TEST_F(ScreenTest, StartLeavesAClearedWhiteOnBlackScreenAndVisibleCursor) {
  TestConsole fresh;
  fresh.Fill('x', 0x1E);
  fresh.SetCursorShape(11, 12);
  // Fill and cursor shape are set before the start, so the checks show that ToolkitStart clears
  // old contents and colours but takes over the cursor shape it finds.
  fresh.Install();
  ToolkitStart();
  EXPECT_SCREEN(fresh, {1, 1, {"  "}, {"ww"}, {{'w', 0x0F}}});
  EXPECT_SCREEN(fresh, {79, 25, {"  "}, {"ww"}, {{'w', 0x0F}}});
  EXPECT_EQ(fresh.TextAttr(), 0x0F);
  EXPECT_TRUE(CursorVisible);
  EXPECT_EQ(fresh.CursorStart(), 11);
  EXPECT_EQ(fresh.CursorEnd(), 12);
  EXPECT_EQ(ScreenImageCount(), 1);  // the start screen stays saved
  // Makes the fixture's console the active one again before the local one is destroyed at the end
  // of the test.
  con.Install();
}

// Text above 15 becomes 15 and a background above 7 becomes 0, each on its own: 16 on 1 gives 15
// on 1, 7 on 8 gives 7 on 0. Equal colours such as 5 on 5 would be unreadable and give 15 on 0, as
// does every pair tried in monochrome.
TEST_F(ScreenTest, SetColoursValidatesThePair) {
  struct Case {
    uint8_t Text, Background;
    bool Mono;
    uint8_t WantText, WantBackground;
  } cases[] = {
      {3, 2, false, 3, 2},   {5, 5, false, 15, 0}, {20, 9, false, 15, 0},
      {16, 1, false, 15, 1}, {7, 8, false, 7, 0},  {15, 15, false, 15, 0},
      {0, 7, false, 0, 7},   {14, 1, true, 15, 0}, {0, 7, true, 15, 0},
  };
  for (const Case& c : cases) {
    con.SetMonochrome(c.Mono);
    SetColours(c.Text, c.Background, false);
    SCOPED_TRACE(::testing::Message() << int(c.Text) << " on " << int(c.Background)
                                      << (c.Mono ? " mono" : ""));
    EXPECT_EQ(CurrentColours.Text, c.WantText);
    EXPECT_EQ(CurrentColours.Background, c.WantBackground);
    EXPECT_EQ(con.TextAttr(), Attr(c.WantText, c.WantBackground));
  }
}

TEST_F(ScreenTest, SetColoursClearsOnlyTheCurrentWindow) {
  SetWindow(5, 5, 8, 6);
  SetColours(14, 1, true);
  // The window covers columns 5 to 8. The area read starts at column 4 and is six wide, so an
  // untouched cell on each side shows where the clearing stops.
  EXPECT_SCREEN(con, {4, 5, {"      ", "      "},
                      {"-bbbb-", "-bbbb-"}, {{'b', 0x1E}, {'-', 0x0F}}});
}

TEST_F(ScreenTest, InverseAndNormalColoursSwapThePair) {
  SetColours(14, 1, false);
  InverseColours();
  EXPECT_EQ(con.TextAttr(), Attr(1, 6));  // background takes 14's low bits
  // A background has three bits, so 14 (binary 1110) is cut to 6. The lost bit can't be won back
  // from the attribute; NormalColours has to take 14 from CurrentColours.
  NormalColours();
  EXPECT_EQ(con.TextAttr(), 0x1E);
}

TEST_F(ScreenTest, SetWindowIgnoresInvalidCornersEverywhere) {
  SetWindow(10, 5, 20, 8);
  // Corners are left, top, right, bottom. The rows break one rule each: left 0, top 0, left past
  // right, top past bottom, right past 80, bottom past 25. A refused call must change neither
  // CurrentWindow nor the console's own window.
  const uint8_t bad[][4] = {{0, 1, 5, 5},  {1, 0, 5, 5},   {5, 1, 4, 5},
                            {1, 5, 5, 4},  {1, 1, 81, 5},  {1, 1, 5, 26}};
  for (const auto& b : bad) {
    EXPECT_FALSE(SetWindow(b[0], b[1], b[2], b[3]));
    EXPECT_EQ(CurrentWindow.Left, 10);
    EXPECT_EQ(CurrentWindow.Bottom, 8);
    EXPECT_EQ(con.WindowLeft(), 10);
    EXPECT_EQ(con.WindowBottom(), 8);
  }
  // Both edges count: 20 - 10 + 1 = 11 and 8 - 5 + 1 = 4.
  EXPECT_EQ(CurrentWindow.Width, 11);
  EXPECT_EQ(CurrentWindow.Height, 4);
}

TEST_F(ScreenTest, WindowStateRoundTrips) {
  SetWindowState(WindowState{10, 5, 20, 8, 3, 2});
  const WindowState s = GetWindowState();
  EXPECT_EQ((std::vector<int>{s.Left, s.Top, s.Right, s.Bottom, s.Column, s.Row}),
            (std::vector<int>{10, 5, 20, 8, 3, 2}));
  // Column and Row in the state are relative to the window and start at 1, so the screen position
  // is 10 + 3 - 1 = 12 and 5 + 2 - 1 = 6.
  EXPECT_EQ(con.CursorColumn(), 12);
  EXPECT_EQ(con.CursorRow(), 6);
}

TEST_F(ScreenTest, WriteAtOutsideTheWindowWritesAtTheCursor) {
  SetWindow(10, 5, 20, 8);
  WriteAt(2, 1, "ab");
  // Column 30 doesn't exist in a window 11 wide, so the cursor stays behind "ab" and the text goes
  // on from there.
  WriteAt(30, 1, "cd");
  EXPECT_SCREEN(con, {11, 5, {"abcd"}});
}

TEST_F(ScreenTest, TextsAreCutTo79Characters) {
  std::string long_text(100, 'x');
  WriteAt(1, 1, StrRef(long_text.data(), long_text.size()));
  EXPECT_EQ(con.RowText(1), std::string(79, 'x') + " ");
  EXPECT_EQ(con.CursorColumn(), 80);
}

// The column is Left plus (Right - Left) / 2 - Length / 2, with halves kept until the sum is
// truncated. For 1 to 80 and 32 characters that is 39.5 - 16 = 23.5, so 1 + 23 = 24. Halving in
// whole numbers would give 39 - 16 = 23 in the second case and put the text one column too far
// right.
TEST_F(ScreenTest, WriteCentredStartColumn) {
  struct Case {
    uint8_t Left, Right, Length, Column;
  } cases[] = {
      {1, 80, 32, 24},   // " Mit beliebiger Taste weiter... "
      {1, 79, 33, 23},   // 78 / 2 - 33 / 2 = 22.5 -> 22
      {1, 80, 33, 24},
      {10, 20, 0, 15},
      {20, 30, 25, 13},  // -7.5 truncates toward zero: 20 - 7
      {20, 30, 30, 10},  // longer than the span: starts left of it
  };
  for (const Case& c : cases) {
    con.Fill(' ', 0x07);
    std::string text(c.Length, 'm');
    text += "|";  // marks the end so the start can be found
    WriteCentred(c.Left, c.Right, 3, StrRef(text.data(), c.Length), false,
                 false);
    std::string row = con.RowText(3);
    size_t first = row.find('m');
    SCOPED_TRACE(::testing::Message() << int(c.Left) << ".." << int(c.Right)
                                      << " n=" << int(c.Length));
    if (c.Length == 0) {
      // An empty text leaves nothing to find on the row, but the cursor is still moved to the
      // start column.
      EXPECT_EQ(con.CursorColumn(), c.Column);
    } else {
      EXPECT_EQ(int(first) + 1, c.Column);
      EXPECT_EQ(row.find_last_of('m') - first + 1, c.Length);
    }
  }
}

TEST_F(ScreenTest, WriteCentredInverseAndBlink) {
  SetColours(14, 1, false);
  WriteCentred(1, 10, 2, "ab", true, false);
  WriteCentred(1, 10, 3, "cd", false, true);
  EXPECT_SCREEN(con, {4, 2, {"ab", "cd"}, {"ii", "BB"},
                      {{'i', Attr(1, 6)}, {'B', Attr(14 + 128, 1)}}});
  // The inverse and blinking attributes hold for their own text only; afterwards the normal
  // colours are active again.
  EXPECT_EQ(con.TextAttr(), 0x1E);
}

TEST_F(ScreenTest, WriteAtInColourKeepsTheAttributeWhenItCannotShowTheColour) {
  SetColours(7, 1, false);
  WriteAtInColour(1, 1, 14, "a");  // a colour of its own
  WriteAtInColour(2, 1, 1, "b");   // equal to the background: as is
  InverseColours();
  WriteAtInColour(3, 1, 1, "c");   // ... even an inverse attribute
  NormalColours();
  con.SetMonochrome(true);
  WriteAtInColour(4, 1, 14, "d");  // monochrome: never coloured
  EXPECT_SCREEN(con, {1, 1, {"abcd"}, {"ynin"},
                      {{'y', 0x1E}, {'n', 0x17}, {'i', 0x71}}});
  EXPECT_EQ(con.TextAttr(), 0x17);
}

TEST_F(ScreenTest, CharRowsColumnsAndClearing) {
  WriteCharRow(3, 2, 4, '*');
  WriteCharColumn(1, 1, 3, '|');
  WriteCharRow(3, 3, 0, '#');
  // Blanks columns 4 and 5 out of the stars in columns 3 to 6. The row of length 0 before it must
  // write nothing.
  ClearAt(4, 2, 2);
  EXPECT_SCREEN(con, {1, 1, {"|     ", "| *  *", "|     "}});
}

TEST_F(ScreenTest, ClearStatusLine) {
  con.Fill('x', 0x07);
  SetColours(15, 1, false);
  ClearStatusLine();
  EXPECT_EQ(con.RowText(25), std::string(80, ' '));
  EXPECT_EQ(con.Attr(1, 25), 0x1F);
  // Clearing row 25 to its last column must not scroll the screen, which would move blanks into
  // row 24.
  EXPECT_EQ(con.Char(80, 24), 'x');
  // A window without row 25: the clearing starts at the cursor.
  SetWindow(10, 3, 20, 5);
  // Window position (5, 2) is screen column 14, row 4. Blanks run from there to the window's edge
  // at column 20, so the x in column 21 survives.
  con.GotoXY(5, 2);
  ClearStatusLine();
  EXPECT_EQ(con.RowText(4, 10, 12), "xxxx       x");
}

TEST_F(ScreenTest, CursorHideAndShow) {
  con.SetCursorShape(6, 7);
  // Must come before HideCursor, since the shape saved here is the one ShowCursor puts back.
  // Hiding sets bit 5 of the start line (0x20), which switches the cursor off.
  SaveCursorShape();
  HideCursor();
  EXPECT_FALSE(CursorVisible);
  EXPECT_EQ(con.CursorStart(), 0x20);
  EXPECT_EQ(con.CursorEnd(), 0);
  ShowCursor();
  EXPECT_TRUE(CursorVisible);
  EXPECT_EQ(con.CursorStart(), 6);
  EXPECT_EQ(con.CursorEnd(), 7);
}

TEST_F(ScreenTest, BeepSoundsCountTimes) {
  using testcon::SoundEvent;
  Beep(0);
  Beep(-3);
  EXPECT_TRUE(con.Sounds.empty());
  Beep(2);
  // Each beep ends with its own silence, so two beeps are this sequence twice and not one longer
  // tone.
  std::vector<SoundEvent> once = {{SoundEvent::kTone, 500},
                                  {SoundEvent::kWait, 200},
                                  {SoundEvent::kSilence, 0}};
  std::vector<SoundEvent> twice = once;
  twice.insert(twice.end(), once.begin(), once.end());
  EXPECT_EQ(con.Sounds, twice);
  con.ClearSounds();
  BeepOnce();
  EXPECT_EQ(con.Sounds, once);
}

// The style is the code of the top edge's character in code page 437, and the other edges and
// corners follow from it. A value without a set of its own, here 0, is drawn like 196.
TEST_F(ScreenTest, DrawFrameStyles) {
  struct Case {
    uint8_t Style;
    std::vector<std::string> Rows;
  } cases[] = {
      {205, {"╔══╗", "║  ║", "╚══╝"}},
      {220, {"▄▄▄▄", "▌  ▐", "▀▀▀▀"}},
      {254, {"■■■■", "■  ■", "■■■■"}},
      {196, {"┌──┐", "│  │", "└──┘"}},
      {0, {"┌──┐", "│  │", "└──┘"}},
  };
  for (const Case& c : cases) {
    con.Fill(' ', 0x07);
    SCOPED_TRACE(int(c.Style));
    DrawFrame(2, 2, 5, 4, c.Style, false, "", "");
    EXPECT_SCREEN(con, {2, 2, c.Rows});
  }
}

TEST_F(ScreenTest, DrawFrameMainScreenTitle) {
  SetColours(14, 4, false);
  DrawFrame(1, 1, 80, 3, 205, false, "[ ZEM TSR 5.0a ]", "");
  // The title has 16 characters: 79 / 2 - 8 = 31.5, so it starts in column 1 + 31 = 32. That
  // leaves 30 edge characters before it and 32 after it.
  std::string top = "╔";
  for (int i = 0; i < 30; ++i) top += "═";
  top += "[ ZEM TSR 5.0a ]";
  for (int i = 0; i < 32; ++i) top += "═";
  top += "╗";
  // The title is drawn in text colour 15 on the frame's background, 0x4F against 0x4E for the
  // edges. The last 33 cells are 32 edge characters and the corner.
  std::string attrs = "f" + std::string(30, 'f') + std::string(16, 't') +
                      std::string(33, 'f');
  EXPECT_SCREEN(con, {1, 1, {top, "║"}, {attrs},
                      {{'f', 0x4E}, {'t', 0x4F}}});
  EXPECT_EQ(con.Char(80, 2), 0xBA);
  // After a caption the active text colour is the current one again.
  EXPECT_EQ(con.TextAttr(), 0x4E);
}

TEST_F(ScreenTest, DrawFrameCaptionFit) {
  // Frame from column 1 to 13: captions of up to 13 - 1 - 2 = 10 fit.
  struct Case {
    const char* Title;
    const char* Top;
  } cases[] = {
      {"1234567890", "┌1234567890─┐"},
      {"12345678901", "┌───────────┐"},
      {"", "┌───────────┐"},
      {"ab", "┌────ab─────┐"},
  };
  for (const Case& c : cases) {
    con.Fill(' ', 0x07);
    SCOPED_TRACE(c.Title);
    DrawFrame(1, 1, 13, 3, 196, false, c.Title, c.Title);
    std::string bottom = c.Top;
    // The bottom edge places its caption like the top, so only the corners are swapped. A frame
    // character takes three bytes in UTF-8, hence the 3.
    bottom.replace(0, 3, "└");
    bottom.replace(bottom.size() - 3, 3, "┘");
    EXPECT_SCREEN(con, {1, 1, {c.Top, "│           │", bottom}});
  }
}

TEST_F(ScreenTest, DrawFrameLastCornerOfTheWindowWithoutScrollOrHeap) {
  // Inside the resident pop-up no heap is free; the corner in the window's
  // last cell must still be drawn, and the window must not scroll.
  SetHeapEnd(HeapPtrSegment());
  ASSERT_EQ(HeapLargestFree(), 0u);
  con.Fill('x', 0x07);
  SetColours(15, 1, false);
  DrawFrame(77, 23, 80, 25, 205, false, "", "");
  // Reading starts one row above the frame, where a scroll would show. The x inside remains
  // because clearing is off.
  EXPECT_SCREEN(con, {77, 22, {"xxxx", "╔══╗", "║xx║", "╚══╝"}});
  EXPECT_EQ(con.Attr(80, 25), 0x1F);
  // The same in a small window: frame corners are relative to it, so (5, 4) is its last cell, at
  // screen column 14, row 8.
  SetWindow(10, 5, 14, 8);
  DrawFrame(1, 1, 5, 4, 196, false, "", "");
  EXPECT_SCREEN(con, {10, 4, {"xxxxx", "┌───┐", "│xxx│", "│xxx│", "└───┘"}});
}

TEST_F(ScreenTest, DrawFrameNarrowAndClearing) {
  con.Fill('x', 0x07);
  SetWindow(1, 1, 6, 4);
  // A frame two columns wide has corners and sides but no room for edge characters between them.
  // With clearing on, the whole window is blanked, not just the frame's inside: columns 1 and 4 to
  // 6 are empty, while column 7 and row 5 keep their x.
  DrawFrame(2, 1, 3, 4, 205, true, "", "");
  EXPECT_SCREEN(con, {1, 1, {" ╔╗   x", " ║║   x", " ║║   x", " ╚╝   x", "xxxxxxx"}});
}

}  // namespace
}  // namespace uitest
}  // namespace zem
