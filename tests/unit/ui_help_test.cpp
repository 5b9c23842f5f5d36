// The help viewer, the help file format and the field help on ALT+H.
#include <sys/stat.h>

#include <cstring>

#include "tests/unit/ui_toolkit_fixture.h"

namespace zem {
namespace uitest {
namespace {

// A DOS text file: CR LF line ends and a Ctrl+Z at the end.
std::string DosText(const std::vector<std::string>& lines) {
  std::string s;
  for (const std::string& l : lines) s += l + "\r\n";
  return s + "\x1A";
}

// Lines stand in the order the help file needs them: header, frame corners, title, footer, text,
// "#end". With text_lines 2 that makes seven lines, "Zeile 1" and "Zeile 2" being the text.
std::vector<std::string> Topic(const std::string& header,
                               const std::string& corners, int text_lines) {
  std::vector<std::string> t = {header, corners, "Titel", "Fuss"};
  for (int i = 1; i <= text_lines; ++i) t.push_back("Zeile " + std::to_string(i));
  t.push_back("#end");
  return t;
}

// Joins topics into one file in the order written, which matters where two topics share a header.
// The left operand is a copy, so appending leaves the caller's vector alone.
std::vector<std::string> operator+(std::vector<std::string> a,
                                   const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Compares raw bytes, so the slightest difference in a cell counts. The size is right only while
// Cells is a true array member; with a pointer, sizeof would cover just a few bytes.
bool SameCells(const ScreenCells& a, const ScreenCells& b) {
  return memcmp(a.Cells, b.Cells, sizeof a.Cells) == 0;
}

class HelpTest : public ToolkitTest {
 protected:
  void WriteHelp(const std::vector<std::string>& lines,
                 const std::string& name = "syshelp.Hlp") {
    WriteFile(name, DosText(lines));
    // The help file is looked up when help restarts, so without this call a test would go on with
    // whatever HelpFile held before.
    RestartHelp();
  }
  // BeginHelp, ShowHelpTopic, EndHelp as the field help runs them.
  bool Show(const std::string& topic) {
    BeginHelp();
    bool shown = ShowHelpTopic(StrRef(topic.data(), topic.size()), HelpFile);
    // Runs for a missing topic too, so the screen is put back before the result is returned. Tests
    // that look at the shown topic therefore call the three steps themselves and check before
    // EndHelp.
    EndHelp();
    return shown;
  }
  // The error box covers rows 23 to 25, so its message is in row 24. RowText takes row, column and
  // count (here columns 2 to 79), whereas Char and Attr take the column first. A row of nothing
  // but blanks and edges gives "".
  std::string BoxMessage(const ScreenCells& s) {
    std::string row = s.RowText(24, 2, 78);
    const char* frame = " \xB3";  // blanks and the box's side edges
    size_t a = row.find_first_not_of(frame), b = row.find_last_not_of(frame);
    return a == std::string::npos ? "" : row.substr(a, b - a + 1);
  }
};

TEST_F(HelpTest, FieldHelpShowsTheTopicWithArrowsAndRestoresTheScreen) {
  // Rows 2-5 of the text leave column 3 free for the arrows.
  WriteHelp({"Vorspann", "#Andere", "1 1 5 5", "t", "f", "#end",
             "#HilfeEingabefeld", "10 5 70 20", "[ Hilfe ]", "[ ESC ]",
             "Tasten:", "    Rechts", "    Links", "    Hoch", "    Runter",
             "#end"});
  SetColours(14, 1, true);
  con.SnapshotAtKeys = true;
  Type("ab" + kAltH + kEsc + kEnter);
  KeyCode exit_key = 0;
  EditField(1, 3, 20, kFieldText, false, true, false, "Wort:", "", "", exit_key);
  // ALT+H takes two key reads, so the six snapshots belong to a, b, the two halves of ALT+H, ESC
  // and Enter. Snapshot 2 is thus the last before the help and 5 the first after it.
  ASSERT_EQ(con.KeySnapshots.size(), 6u);
  const ScreenCells& help = AtKey(4);  // waiting for ESC
  // The frame is white on blue; the caption leaves the text colour of
  // CurrentColours active, so the text lines are yellow on blue here.
  EXPECT_SCREEN(help, {10, 5,
                       {"╔", "║Tasten:", "║  → Rechts", "║  ← Links", "║  ↑ Hoch",
                        "║  ↓ Runter", "║ "},
                       {"w", "wyyyyyyy"}, {{'w', 0x1F}, {'y', 0x1E}}});
  EXPECT_EQ(help.Char(70, 20), 0xBC);
  EXPECT_EQ(testcon::Cp437ToUtf8(help.RowText(5, 36, 9)), "[ Hilfe ]");
  EXPECT_EQ(con.Sounds.size(), 0u);
  // Back in the field: the screen is as it was before ALT+H.
  EXPECT_TRUE(SameCells(AtKey(2), AtKey(5))) << AtKey(5).Dump();
  EXPECT_TRUE(CursorVisible);
  EXPECT_EQ(exit_key, 13);
}

TEST_F(HelpTest, ShippedHelpFileShowsTheFieldHelp) {
  FILE* f = fopen(ZEM_SOURCE_DIR "/data/syshelp.Hlp", "rb");
  ASSERT_NE(f, nullptr);
  std::string bytes;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0) bytes.append(buf, n);
  fclose(f);
  // The bytes go in unchanged, not through DosText, which would add line ends and a second end
  // mark.
  WriteFile("syshelp.Hlp", bytes);
  RestartHelp();
  con.SnapshotAtKeys = true;
  Type(kAltH + kEsc + kEnter);
  KeyCode exit_key = 0;
  EditField(3, 1, 50, kFieldText, false, true, false, " Suchwort : ", "", "",
            exit_key);
  ASSERT_EQ(con.KeySnapshots.size(), 4u);
  const ScreenCells& help = AtKey(2);
  EXPECT_EQ(help.Char(8, 2), 0xC9);
  EXPECT_EQ(help.Char(73, 23), 0xBC);
  // The arrows stand in text column 3 of text rows 2 to 5. With the frame's corner at column 8,
  // row 2, that is column 8 + 3 = 11 and rows 4 to 7, from top to bottom right, left, up, down.
  for (int row = 4; row <= 7; ++row)
    EXPECT_EQ(help.Char(11, row), "\x1A\x1B\x18\x19"[row - 4]) << row;
  EXPECT_EQ(Tones(), 0);
}

TEST_F(HelpTest, TopicGeometry) {
  WriteHelp(Topic("#T", "10 5 70 20", 2));
  BeginHelp();
  ASSERT_TRUE(ShowHelpTopic("T", HelpFile));
  EXPECT_EQ(con.Char(10, 5), 0xC9);
  EXPECT_EQ(con.RowText(6, 11, 7), "Zeile 1");
  EXPECT_EQ(con.RowText(7, 11, 7), "Zeile 2");
  EXPECT_EQ(con.Attr(11, 6), 0x1F);
  // The corners in the file are those of the frame; the text window lies one cell inside, so 10
  // becomes 11 on the left and 20 becomes 19 at the bottom.
  EXPECT_EQ(CurrentWindow.Left, 11);
  EXPECT_EQ(CurrentWindow.Bottom, 19);
  EndHelp();
}

TEST_F(HelpTest, TwentyTwoLinesAreShownTwentyThreeAreNotFound) {
  WriteHelp(Topic("#T22", "1 1 80 25", 22) + Topic("#T23", "1 1 80 25", 23));
  con.SnapshotAtKeys = true;
  EXPECT_TRUE(Show("T22"));
  // Showing a topic reads no key, so the script is filled only now and snapshot 0 is the error box
  // waiting for ESC.
  Type(kEsc);
  EXPECT_FALSE(Show("T23"));
  EXPECT_EQ(BoxMessage(AtKey(0)), "Hilfetext nicht gefunden!");
}

TEST_F(HelpTest, FullScreenTopicDoesNotScroll) {
  WriteHelp(Topic("#T", "1 1 80 25", 22));
  BeginHelp();
  ASSERT_TRUE(ShowHelpTopic("T", HelpFile));
  EXPECT_EQ(con.Char(1, 1), 0xC9);
  EXPECT_EQ(con.RowText(2, 2, 7), "Zeile 1");
  EXPECT_EQ(con.RowText(23, 2, 8), "Zeile 22");
  EXPECT_EQ(con.Char(1, 25), 0xC8);
  EXPECT_EQ(con.Char(80, 25), 0xBC);
  EXPECT_EQ(con.Attr(80, 25), 0x1F);
  EndHelp();
}

TEST_F(HelpTest, HeadersMatchExactly) {
  // Three near misses for "#Hilfe": other case, a trailing blank, and no "#". The caller passes
  // the name without the "#".
  WriteHelp(Topic("#hilfe", "1 1 40 10", 1) + Topic("#Hilfe ", "1 1 40 10", 1) +
            Topic("Hilfe", "1 1 40 10", 1));
  con.SnapshotAtKeys = true;
  Type(kEsc);
  EXPECT_FALSE(Show("Hilfe"));
  EXPECT_EQ(BoxMessage(AtKey(0)), "Hilfetext nicht gefunden!");
}

TEST_F(HelpTest, BadWindowLineIsReportedAndTheSearchGoesOn) {
  WriteHelp(Topic("#T", "10 5 x 20", 1) + Topic("#T", "1 1 40 10", 1));
  con.SnapshotAtKeys = true;
  Type(kEsc);
  BeginHelp();
  EXPECT_TRUE(ShowHelpTopic("T", HelpFile));
  EXPECT_EQ(BoxMessage(AtKey(0)), "Falsche Fensterparameter!");
  // Row 2, column 2 belongs to the second topic's frame at 1 1; the refused first one would have
  // put its text at row 6, column 11.
  EXPECT_EQ(con.RowText(2, 2, 7), "Zeile 1");
  EndHelp();
}

TEST_F(HelpTest, CornersMayRunOverSeveralLines) {
  // The four numbers are read across line ends and blank lines. What follows the fourth on its
  // line is skipped, so "Titel" is still the title and "eins" the first text line.
  WriteHelp({"#T", "10 5", "", "70", "20 and the rest", "Titel", "Fuss", "eins", "#end"});
  BeginHelp();
  ASSERT_TRUE(ShowHelpTopic("T", HelpFile));
  EXPECT_EQ(con.Char(70, 20), 0xBC);
  EXPECT_EQ(con.RowText(6, 11, 4), "eins");
  EndHelp();
}

TEST_F(HelpTest, TooLongTitleIsLeftOut) {
  // Frame from 10 to 20: up to 7 characters.
  WriteHelp({"#T", "10 5 20 8", "1234567", "12345678", "#end"});
  BeginHelp();
  ASSERT_TRUE(ShowHelpTopic("T", HelpFile));
  EXPECT_EQ(con.RowText(5, 10, 11), "\xC9\xCD" "1234567" "\xCD\xBB");
  // The footer is one character too long and is dropped whole, not cut, which leaves an unbroken
  // edge.
  EXPECT_EQ(con.RowText(8, 10, 11), "\xC8" + std::string(9, '\xCD') + "\xBC");
  EndHelp();
}

TEST_F(HelpTest, WithoutHelpFileAltHShowsTheErrorBoxAndReturnsToTheField) {
  ASSERT_FALSE(HelpFile.IsOpen());
  WriteAt(1, 10, "Hintergrund");
  con.SnapshotAtKeys = true;
  Type(kAltH + kEsc + "x" + kEnter);
  KeyCode exit_key = 0;
  ShortString<79> text = EditField(1, 3, 20, kFieldText, false, true, false,
                                   "Wort:", "", "", exit_key);
  EXPECT_EQ(std::string(text.Text, text.Len), "x");
  const ScreenCells& box = AtKey(2);
  EXPECT_EQ(BoxMessage(box), "Hilfesystem nicht initialisiert!");
  EXPECT_EQ(box.Char(22, 23), 0xDA);  // 32 characters: columns 22-58
  EXPECT_EQ(box.Char(58, 25), 0xD9);
  // Snapshots 0 and 1 are the two reads of ALT+H and 2 is the box, so 3 is the field waiting again
  // for the x.
  EXPECT_TRUE(SameCells(AtKey(0), AtKey(3)));
  EXPECT_EQ(con.RowText(10, 1, 11), "Hintergrund");
  EXPECT_EQ(Tones(), 1);
}

TEST_F(HelpTest, AltHWithoutRoomOnTheHeapOnlySoundsATone) {
  WriteHelp(Topic("#HilfeEingabefeld", "10 5 70 20", 1));
  while (HeapLargestFree() >= 16) HeapAlloc(HeapLargestFree());
  // No ESC in the script: a help page or box waiting for a key would take the Enter meant for the
  // field.
  Type(kAltH + kEnter);
  KeyCode exit_key = 0;
  EditField(1, 3, 20, kFieldText, false, true, false, "", "a", "", exit_key);
  EXPECT_EQ(Tones(), 1);
  EXPECT_EQ(exit_key, 13);
}

TEST_F(HelpTest, HelpFileNameCase) {
  struct Case {
    const char* OnDisk;
  } cases[] = {{"syshelp.Hlp"}, {"SYSHELP.HLP"}, {"syshelp.hlp"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.OnDisk);
    WriteHelp(Topic("#T", "1 1 40 10", 1), c.OnDisk);
    EXPECT_TRUE(HelpFile.IsOpen());
    EXPECT_EQ(std::string(HelpFileName.Text, HelpFileName.Len), c.OnDisk);
    EXPECT_TRUE(Show("T"));
    // Leaves just one spelling on disk for the next round, and none for the check after the loop.
    unlink(c.OnDisk);
  }
  RestartHelp();
  EXPECT_FALSE(HelpFile.IsOpen());
}

TEST_F(HelpTest, FileExists) {
  WriteFile("da", "x");
  ASSERT_EQ(mkdir("ordner", 0755), 0);
  EXPECT_TRUE(FileExists("da"));
  EXPECT_FALSE(FileExists("fehlt"));
  EXPECT_FALSE(FileExists(""));
  EXPECT_FALSE(FileExists("ordner"));
}

TEST_F(HelpTest, EndHelpRestoresWindowCursorAndColours) {
  WriteHelp(Topic("#T", "1 1 40 10", 1));
  SetColours(14, 1, true);
  // The frame runs from column 20 to 60 and row 12 to 20, hence the text window's left edge 21 and
  // bottom 19 below. The cursor position is relative to that window.
  OpenWindow({3, 20, 12, 60, 20, 1, 15, 4, "", ""});
  con.GotoXY(5, 3);
  ScreenCells before = con.Snapshot();
  EXPECT_TRUE(Show("T"));
  EXPECT_TRUE(SameCells(before, con.Snapshot()));
  EXPECT_EQ(CurrentWindow.Left, 21);
  EXPECT_EQ(CurrentWindow.Bottom, 19);
  EXPECT_EQ(con.WhereX(), 5);
  EXPECT_EQ(con.WhereY(), 3);
  EXPECT_EQ(con.TextAttr(), 0x1E);  // CurrentColours, not the window's
}

}  // namespace
}  // namespace uitest
}  // namespace zem
