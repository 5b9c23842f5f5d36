// Key codes, prompts, the error box, the program stop and the path prompt.
#include <cstring>

#include "tests/unit/ui_toolkit_fixture.h"

namespace zem {
namespace uitest {
namespace {

using DialogsTest = ToolkitTest;

// Takes a string, not a char, because a box-drawing character in the expected screens is several
// UTF-8 bytes, which std::string(n, c) cannot repeat. A count of zero or less gives an empty
// string.
std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// Within each run of keys, scan code and key code add up to a constant, so the cases check mostly
// the ends of the runs: 59 + 250 and 68 + 241 both give 309. The run from 94 skips a code: 98
// gives 226 but 99 gives 224, which leaves 225 free. Scans in the gaps between runs give 0.
TEST(KeyCodes, ScanCodeTable) {
  struct Case {
    uint8_t Scan;
    int Code;
  } cases[] = {
      {59, 250},  {68, 241},  {84, 240},  {93, 231},  {94, 230},  {98, 226},
      {99, 224},  {103, 220}, {104, 219}, {113, 210}, {16, 209},  {25, 200},
      {30, 199},  {35, 194},  {38, 191},  {44, 190},  {50, 184},  {120, 183},
      {129, 174}, {71, 173},  {73, 172},  {79, 171},  {81, 170},  {115, 169},
      {116, 168}, {117, 167}, {118, 166}, {114, 165}, {82, 163},  {83, 162},
      {72, 161},  {80, 160},  {77, 159},  {75, 158},  {119, 157},
      // outside the table
      {15, 0},    {132, 0},   {1, 0},     {26, 0},    {39, 0},    {51, 0},
      {130, 0},   {255, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(KeyCodeForScan(c.Scan), c.Code) << "scan " << int(c.Scan);
  // No special key gives 225, the code of sharp s.
  for (int s = 0; s < 256; ++s) EXPECT_NE(KeyCodeForScan(uint8_t(s)), 225);
}

TEST(KeyCodes, GetKeyMapsEscAndSpecialKeys) {
  TestConsole con;
  con.Install();
  // The literal is split after \x1B because the hex escape would otherwise take in the following
  // a. It holds four keys, which with the three special ones make the seven read below.
  con.PushText("\x1B" "a\xE1\b");
  con.PushSpecial(59);
  con.PushSpecial(35);
  con.PushSpecial(15);
  std::vector<int> got;
  for (int i = 0; i < 7; ++i) got.push_back(GetKey());
  EXPECT_EQ(got, (std::vector<int>{164, 'a', 225, 8, 250, 194, 0}));
  // Read as signed bytes the codes wrap around: 250 - 256 = -6 and 164 - 256 = -92.
  EXPECT_EQ(int8_t(key::F1), -6);
  EXPECT_EQ(int8_t(key::Esc), -92);
}

// Enter, x and F1 are consumed without ending the wait. It stops right at ESC, so the four letters
// of "rest" stay queued for the next reader.
TEST(KeyCodes, WaitForKeyIgnoresEverythingElse) {
  TestConsole con;
  con.Install();
  con.PushText("\rx");
  con.PushSpecial(59);
  con.PushText("\x1B" "rest");
  WaitForKey(key::Esc);
  EXPECT_EQ(con.KeysLeft(), 4u);
}

// A key code alone is ambiguous: scan 61 maps to 309 - 61 = 248, which is also the character 0xF8.
// Only the Special flag tells the two apart, so code that acts on a function key has to test both.
TEST(KeyCodes, TypedCharactersStayApartFromSpecialKeysWithTheirCode) {
  TestConsole con;
  con.Install();
  con.PushText("\xA4");  // n-tilde, the code of ESC
  con.PushSpecial(61);   // F3
  con.PushText("\xF8");  // degree sign, the code of F3
  con.PushEsc();
  KeyPress k[4];
  for (KeyPress& p : k) p = GetKeyPress();
  EXPECT_EQ(k[0].Code, key::Esc);
  EXPECT_FALSE(k[0].Special);
  EXPECT_EQ(k[1].Code, key::F3);
  EXPECT_TRUE(k[1].Special);
  EXPECT_EQ(k[2].Code, key::F3);
  EXPECT_FALSE(k[2].Special);
  EXPECT_EQ(k[3].Code, key::Esc);
  EXPECT_TRUE(k[3].Special);
  // Waiting for ESC: the typed n-tilde and pasted ESC do not count.
  con.PushText("\xA4" "x");
  con.PushPaste("\x1B");
  con.PushEsc();
  con.PushText("y");
  WaitForKey(key::Esc);
  EXPECT_EQ(con.KeysLeft(), 1u);
  // GetKey passes pasted characters over.
  con.ClearKeys();
  con.PushPaste("ab");
  con.PushText("c");
  EXPECT_EQ(GetKey(), 'c');
}

// The first case puts Enter, ESC, a blank, a digit and a wrong letter before the answer; they are
// consumed without a tone and without deciding anything. Either letter case answers. The prompt's
// 22 columns are blank again on return.
TEST_F(DialogsTest, AskYesNo) {
  struct Case {
    std::string Keys;
    bool Answer;
  } cases[] = {
      {"\r\x1B 7xj", true},
      {"N", false},
      {"J", true},
      {"n", false},
  };
  for (const Case& c : cases) {
    Type(c.Keys);
    EXPECT_EQ(AskYesNo(30, 25, " Nochmal suchen J/N ? "), c.Answer) << c.Keys;
    EXPECT_EQ(con.KeysLeft(), 0u);
    EXPECT_EQ(con.RowText(25, 30, 22), std::string(22, ' '));
  }
  EXPECT_EQ(Tones(), 0);
}

// The pasted J would mean yes if it counted, so the result false proves that the typed n decided.
// The empty queue shows that the paste was swallowed, not left for the next prompt.
TEST_F(DialogsTest, PastedTextNeverAnswersYesOrNo) {
  con.PushPaste("Ja\r");
  Type("n");
  EXPECT_FALSE(AskYesNo(30, 25, " Nochmal suchen J/N ? "));
  EXPECT_EQ(con.KeysLeft(), 0u);
}

TEST_F(DialogsTest, AskYesNoWaitsWithTheCursorAfterThePrompt) {
  // The prompt is blanked before AskYesNo returns, so its text can only be checked in the screen
  // captured while it waits for a key.
  con.SnapshotAtKeys = true;
  Type("j");
  AskYesNo(30, 25, " Nochmal suchen J/N ? ");
  EXPECT_EQ(testcon::Cp437ToUtf8(AtKey(0).RowText(25, 30, 22)),
            " Nochmal suchen J/N ? ");
}

TEST_F(DialogsTest, PressAnyKey) {
  SetColours(14, 1, false);
  con.SnapshotAtKeys = true;
  Type("q");
  PressAnyKey();
  EXPECT_SCREEN(AtKey(0), {23, 25, {"  Mit beliebiger Taste weiter...  "},
                           {"n" + std::string(32, 'i') + "."},
                           {{'n', 0x0F}, {'i', Attr(1, 6)}}});
  EXPECT_EQ(con.RowText(25), std::string(80, ' '));
  // 0x1E is colour 14 on background 1 as set above, so the prompt's own colours do not leak into
  // later output.
  EXPECT_EQ(con.TextAttr(), 0x1E);
}

// The box is five columns wider than the message, but at least 17 and at most 79 wide. The message
// starts at column 40 minus half its length, rounded up, and from 12 characters on the left edge
// lies two columns before it. Length 32: message at 40 - 16 = 24, left edge 22, right edge 22 + 37
// - 1 = 58.
TEST_F(DialogsTest, ErrorBoxGeometry) {
  struct Case {
    int Length;
    int Left, Right, TitleColumn, MessageColumn;
  } cases[] = {
      {0, 32, 48, 34, 40},
      {11, 32, 48, 34, 34},
      {12, 32, 48, 34, 34},
      {32, 22, 58, 34, 24},  // "Hilfesystem nicht initialisiert!"
      {70, 3, 77, 34, 5},
      {74, 1, 79, 34, 3},
      {79, 1, 79, 34, 3},    // cut to 74
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Length);
    ColoursStart();
    con.SnapshotAtKeys = true;
    // Without this, AtKey(0) would still show the box of the first case.
    con.KeySnapshots.clear();
    con.ClearSounds();
    Type("x" + kEsc);
    std::string message(c.Length, 'm');
    ErrorBox(StrRef(message.data(), message.size()));
    EXPECT_EQ(con.KeysLeft(), 0u);
    EXPECT_EQ(Tones(), 1);
    const ScreenCells& s = AtKey(0);
    int width = c.Right - c.Left + 1;
    EXPECT_EQ(s.Char(c.Left, 23), 0xDA);
    EXPECT_EQ(s.Char(c.Right, 25), 0xD9);
    // A box that starts in column 1 has no cell to its left to look at.
    if (c.Left > 1) {
      EXPECT_EQ(s.Char(c.Left - 1, 24), ' ');
    }
    EXPECT_EQ(s.Attr(c.Left, 24), 0x4F);
    EXPECT_EQ(s.RowText(23, c.TitleColumn, 12), ">> Fehler <<");
    std::string row24 = s.RowText(24, c.Left + 1, width - 2);
    int shown = c.Length < 74 ? c.Length : 74;
    // For length 32 this is 1 blank, 32 characters and 2 blanks, the 35 columns between the edges.
    EXPECT_EQ(row24, std::string(c.MessageColumn - c.Left - 1, ' ') +
                         message.substr(0, shown) +
                         std::string(c.Right - c.MessageColumn - shown, ' '));
    EXPECT_EQ(con.TextAttr(), 0x4F);  // the box colours stay active
  }
}

TEST_F(DialogsTest, ErrorBoxLeavesAHiddenCursorHidden) {
  Type(kEsc);
  HideCursor();
  ErrorBox("Fehler");
  EXPECT_FALSE(CursorVisible);
  Type(kEsc);
  ShowCursor();
  ErrorBox("Fehler");
  EXPECT_TRUE(CursorVisible);
  EXPECT_EQ(con.CursorStart(), 6);
}

// Unlike ErrorBox, which leaves its colours active, ShowError has to undo everything. Its box
// covers rows 23 to 25 and so overwrites the window's bottom edge in row 24, which the comparison
// of all cells would reveal.
TEST_F(DialogsTest, ShowErrorRestoresTheCallersScreenWindowAndCursor) {
  SetColours(14, 1, true);
  OpenWindow({2, 10, 15, 70, 24, 2, 15, 4, "Fenster", ""});
  WriteAt(3, 2, "Inhalt");
  ScreenCells before = con.Snapshot();
  uint8_t images = ScreenImageCount();
  HideCursor();
  con.SnapshotAtKeys = true;
  Type(kEnter + kEsc);
  ShowError("Hilfetext nicht gefunden!");
  EXPECT_EQ(testcon::Cp437ToUtf8(AtKey(0).RowText(24, 27, 25)),
            "Hilfetext nicht gefunden!");
  EXPECT_EQ(memcmp(before.Cells, con.Cells(), sizeof before.Cells), 0);
  EXPECT_EQ(CurrentWindow.Left, 11);
  EXPECT_EQ(CurrentWindow.Bottom, 23);
  // The text was written from window column 3 and is six characters long, so the cursor belongs at
  // 3 + 6 = 9.
  EXPECT_EQ(con.WhereX(), 9);
  EXPECT_EQ(con.WhereY(), 2);
  EXPECT_EQ(con.TextAttr(), 0x1E);  // CurrentColours, not the window's 4F
  EXPECT_FALSE(CursorVisible);
  // An unchanged count shows that no saved screen image is left behind.
  EXPECT_EQ(ScreenImageCount(), images);
}

TEST_F(DialogsTest, StopProgramWithoutAnyHeap) {
  bool exit_chain_ran = false;
  // The exit procedure is a lambda without captures, so it reaches the local flag through a static
  // pointer.
  static bool* ran = nullptr;
  ran = &exit_chain_ran;
  ExitProc = [] { *ran = true; };
  while (HeapLargestFree() >= 16) HeapAlloc(HeapLargestFree());
  con.SetStartAttr(0x1B);
  SetColours(14, 2, true);
  con.SnapshotAtKeys = true;
  Type("a" + kF1 + kEsc);
  // The program end arrives here as an exception; a normal return would be an error.
  try {
    StopProgram("Schluss");
    FAIL() << "returned";
  } catch (const ProgramEnded& e) {
    EXPECT_EQ(e.Code, 0);
  }
  EXPECT_TRUE(exit_chain_ran);
  EXPECT_EQ(AtKey(0).RowText(24, 36, 7), "Schluss");
  // The screen is left empty in the attribute the program started with, 0x1B, and not in the
  // colours set above.
  EXPECT_SCREEN(con, {1, 1, {"  "}, {"aa"}, {{'a', 0x1B}}});
  EXPECT_EQ(con.Attr(80, 25), 0x1B);
  EXPECT_EQ(con.TextAttr(), 0x1B);
  EXPECT_EQ(CurrentWindow.Right, 80);
}

// The loop takes all but 3000 bytes of the largest free block until no block of 4000 is left. What
// counts is the largest block, not the sum of the free bytes, so the second request ends the
// program.
TEST_F(DialogsTest, EnsureHeap) {
  EnsureHeap(4000);  // plenty left: nothing happens
  EXPECT_EQ(con.KeySnapshots.size(), 0u);
  while (HeapLargestFree() >= 4000) HeapAlloc(HeapLargestFree() - 3000);
  Type(kEsc);
  EXPECT_THROW(EnsureHeap(4000), ProgramEnded);
}

// zem's F2 window: column 20, row 6, width 40.
class PathPromptTest : public DialogsTest {
 protected:
  // The keys are queued before the prompt runs, so they must include one that ends it, Enter or
  // Esc.
  std::string Ask(const std::string& keys, uint8_t kind = kFieldText,
                  const char* title = "[ W\x94rterbuchpfad/Datei ]") {
    Type(keys);
    ShortString<79> r = AskFilePath(20, 6, 40, kind, title, "C:\\ZEM\\ZEM.DIC");
    return std::string(r.Text, r.Len);
  }
};

// The title has 24 characters, which leaves 16 of the 40 inner columns for the line: 7 before it
// and 9 after. With both edges the box is 42 columns wide, from 20 to 61.
TEST_F(PathPromptTest, Geometry) {
  SetColours(14, 1, true);
  con.SnapshotAtKeys = true;
  Ask(kEnter);
  std::string title = "[ Wörterbuchpfad/Datei ]";
  EXPECT_SCREEN(AtKey(0), {20, 6,
                           {"┌" + Repeat("─", 7) + title + Repeat("─", 9) + "┐",
                            "│C:\\ZEM\\ZEM.DIC" + std::string(26, ' ') + "│",
                            "└" + Repeat("─", 40) + "┘"},
                           {"c" + std::string(7, 'c') + std::string(24, 't') + std::string(10, 'c'),
                            "c" + std::string(40, 'i') + "c",
                            std::string(42, 'c')},
                           {{'c', Attr(11, 0)}, {'t', Attr(15, 0)}, {'i', Attr(1, 6)}}});
}

TEST_F(PathPromptTest, ResultAndRestoredScreen) {
  SetColours(14, 1, true);
  WriteAt(25, 7, "darunter");
  SetWindow(5, 5, 50, 20);
  con.GotoXY(7, 8);
  // Taken once before the loop, so a trace left by one case would also show in the cases after it.
  ScreenCells before = con.Snapshot();
  struct Case {
    const char* Name;
    std::string Keys;
    std::string Result;
  } cases[] = {
      {"enter keeps the text", kEnter, "C:\\ZEM\\ZEM.DIC"},
      {"edit", kCtrlY + "D.TXT" + kEnter, "D.TXT"},
      {"esc after typing", kCtrlY + "neu" + kEsc, ""},
      {"other ending keys stay", kF1 + kUp + kCtrlY + "x" + kPgDn + "y" + kEnter, "xy"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(Ask(c.Keys), c.Result);
    EXPECT_EQ(con.KeysLeft(), 0u);
    EXPECT_EQ(memcmp(before.Cells, con.Cells(), sizeof before.Cells), 0);
    EXPECT_EQ(CurrentWindow.Left, 5);
    EXPECT_EQ(con.WhereX(), 7);
    EXPECT_EQ(con.WhereY(), 8);
    EXPECT_EQ(con.TextAttr(), 0x1E);
  }
}

// A title of 45 does not fit the 40 columns asked for, so the right edge moves out to 20 + 45 + 2
// = 67. The input field keeps its 40 columns.
TEST_F(PathPromptTest, LongTitleWidensTheBox) {
  std::string title(45, 'T');
  con.SnapshotAtKeys = true;
  Type(kEnter);
  AskFilePath(20, 6, 40, kFieldText, StrRef(title.data(), title.size()), "");
  const ScreenCells& s = AtKey(0);
  EXPECT_EQ(s.Char(67, 6), 0xBF);  // 47 columns right of the left edge
  EXPECT_EQ(s.Char(66, 6), 0xC4);
  EXPECT_EQ(s.Attr(60, 7), Attr(0, 7));   // field: columns 21-60
  // The rest of the inside was blanked after the title, which leaves the
  // text colour of CurrentColours active.
  EXPECT_EQ(s.Attr(61, 7), Attr(15, 0));
  EXPECT_EQ(s.Attr(66, 7), Attr(15, 0));
  EXPECT_EQ(s.Attr(67, 7), Attr(11, 0));
}

}  // namespace
}  // namespace uitest
}  // namespace zem
