// The input-field editor: keys, content checks and what the field shows.
#include "tests/unit/ui_toolkit_fixture.h"

namespace zem {
namespace uitest {
namespace {

class EditorTest : public ToolkitTest {
 protected:
  struct Result {
    std::string Text;
    int Exit;
    int P;  // cursor position in the field after editing
  };
  // A field of width max at (1, 1) with an empty label: it starts in
  // column 2.
  Result Edit(const std::string& keys, const std::string& initial,
              uint8_t max = 10, uint8_t kind = kFieldText,
              bool cursor_at_start = false, bool no_auto_exit = false) {
    Type(keys);
    KeyCode exit_key = 0;
    ShortString<79> text =
        EditField(1, 1, max, kind, cursor_at_start, false, no_auto_exit, "",
                  StrRef(initial.data(), initial.size()), "", exit_key);
    return {std::string(text.Text, text.Len), exit_key, con.CursorColumn() - 2};
  }
};

TEST_F(EditorTest, EditingKeys) {
  struct Case {
    const char* Name;
    std::string Initial;
    bool AtStart;
    std::string Keys;
    std::string Text;
    int P, Tones;
  } cases[] = {
      {"typing appends", "", false, "abc" + kEnter, "abc", 3, 0},
      {"typing overwrites", "hello", false, kLeft + kLeft + "X" + kEnter, "helXo", 4, 0},
      {"home", "hello", false, kHome + "Z" + kEnter, "Zello", 1, 0},
      {"cursor at start", "hello", true, "ab" + kEnter, "abllo", 2, 0},
      {"end", "hello", true, kEnd + "!" + kEnter, "hello!", 6, 0},
      {"right moves", "ab", true, kRight + "X" + kEnter, "aX", 2, 0},
      {"right at end", "ab", false, kRight + kEnter, "ab", 2, 1},
      {"left at start", "ab", true, kLeft + kEnter, "ab", 0, 1},
      {"backspace at start", "ab", true, kBackspace + kEnter, "ab", 0, 0},
      {"backspace inside", "abc", false, kLeft + kBackspace + kEnter, "ac", 1, 0},
      {"backspace at end", "abc", false, kBackspace + kEnter, "ab", 2, 0},
      {"del at end", "abc", false, kDel + kEnter, "abc", 3, 0},
      {"del inside", "abc", false, kHome + kDel + kEnter, "bc", 0, 0},
      {"ins on a full field", "0123456789", false, kHome + kIns + kEnter, "0123456789", 0, 0},
      {"ins opens a gap", "abc", false, kHome + kRight + kIns + kEnter, "a bc", 1, 0},
      {"typing fills the gap", "abc", false, kHome + kRight + kIns + "X" + kEnter, "aXbc", 2, 0},
      {"ctrl-t at start", "abc", true, kCtrlT + kEnter, "", 0, 0},
      {"ctrl-t inside", "abcd", false, kLeft + kLeft + kCtrlT + kEnter, "ab", 2, 0},
      {"ctrl-y", "abcd", false, kLeft + kCtrlY + kEnter, "", 0, 0},
      {"shift-tab types 0", "", false, kShiftTab + kEnter, std::string(1, '\0'), 1, 0},
      {"ctrl-pgup types 0", "a", false, kCtrlPgUp + kEnter, std::string("a\0", 2), 2, 0},
      {"sharp s is a character", "", false, "\xE1" + kEnter, "\xE1", 1, 0},
      {"last character ends", "012345678", false, "9", "0123456789", 10, 0},
      {"long initial text is cut", "0123456789AB", false, kEnter, "0123456789", 10, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    con.ClearSounds();
    Result r = Edit(c.Keys, c.Initial, 10, kFieldText, c.AtStart);
    EXPECT_EQ(r.Text, c.Text);
    EXPECT_EQ(r.P, c.P);
    EXPECT_EQ(r.Exit, 13);
    EXPECT_EQ(Tones(), c.Tones);
    EXPECT_EQ(con.KeysLeft(), 0u);
  }
}

TEST_F(EditorTest, FullFieldWithoutAutoExitIgnoresTyping) {
  Result r = Edit("0123456789xy" + kEnter, "", 10, kFieldText, false, true);
  EXPECT_EQ(r.Text, "0123456789");
  EXPECT_EQ(Tones(), 0);
  EXPECT_EQ(con.RowText(1, 1, 13), " 0123456789  ");
}

TEST_F(EditorTest, EndingKeys) {
  struct Case {
    std::string Key;
    int Exit;
  } cases[] = {
      {kEnter, 13},          {kEsc, 164},           {kF1, 250},
      {Special(68), 241},    {Special(93), 231},    {Special(103), 220},
      {Special(113), 210},   {kUp, 161},            {kDown, 160},
      {kPgUp, 172},          {kPgDn, 170},          {kCtrlHome, 157},
      {Special(114), 165},   {Special(115), 169},   {Special(45), 189},
      {Special(120), 183},   {Special(129), 174},   {Special(30), 199},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Exit);
    Result r = Edit(c.Key, "ab");
    EXPECT_EQ(r.Exit, c.Exit);
    EXPECT_EQ(r.Text, "ab");
  }
}

TEST_F(EditorTest, TypedCharactersWithSpecialKeyCodesAreText) {
  // Every code that a special key also has (157-250: the degree sign is F3,
  // n-tilde ESC, inverted exclamation mark Home ...) goes into the field
  // when it is typed as a character.
  for (int c = 157; c <= 250; ++c) {
    SCOPED_TRACE(c);
    Result r = Edit(std::string(1, char(c)) + kEnter, "ab");
    EXPECT_EQ(r.Text, std::string("ab") + char(c));
    EXPECT_EQ(r.Exit, 13);
    EXPECT_EQ(r.P, 3);
    EXPECT_EQ(con.Char(4, 1), c);
  }
  // The last place of the field ends it as with any character.
  Result r = Edit("\xA4", "012345678");
  EXPECT_EQ(r.Text, "012345678\xA4");
  EXPECT_EQ(r.Exit, 13);
}

TEST_F(EditorTest, ControlCharactersAreNotWrittenIntoTheField) {
  // All control codes but the editing ones (Backspace, Enter, Ctrl+T,
  // Ctrl+Y) and ESC; Ctrl+J used to scroll the window, Ctrl+G to ring.
  SetWindow(1, 1, 20, 2);
  for (int c = 1; c < 32 || c == 127; c = c == 31 ? 127 : c + 1) {
    if (c == 8 || c == 13 || c == 20 || c == 25 || c == 27) continue;
    SCOPED_TRACE(c);
    con.ClearSounds();
    Result r = Edit(std::string(1, char(c)) + "c" + kEnter, "ab", 10,
                    kFieldText, false, false);
    EXPECT_EQ(r.Text, "abc");
    EXPECT_EQ(r.P, 3);
    EXPECT_EQ(con.RowText(1, 1, 12), " abc        ");
    EXPECT_TRUE(con.Sounds.empty());
  }
}

TEST_F(EditorTest, PastedTextFillsTheFieldAndNeverEndsIt) {
  struct Case {
    const char* Name;
    std::string Paste;
    std::string Text;
  } cases[] = {
      {"line end and tab dropped", "Haus\r\n\tx", "abHausx"},
      {"cut at the field's length", "Hausboot und mehr", "abHausboot"},
      {"ESC and a key sequence dropped", "\x1B" "a" + kF1 + "b", "abab"},
      {"special codes are text", "\xA4\xF8", "ab\xA4\xF8"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    con.PushPaste(c.Paste);
    Result r = Edit("z" + kEnter, "ab");
    // The field stays open after the paste: only the typed z can end it
    // (by filling the last place) or the typed Enter.
    std::string want = c.Text.size() < 10 ? c.Text + "z" : c.Text;
    EXPECT_EQ(r.Text, want);
    EXPECT_EQ(r.Exit, 13);
    EXPECT_EQ(con.KeysLeft(), 0u);
  }
}

// A character typed as its glyph (the note sign has the code of Enter, the
// inverse bullet that of Backspace, the left arrow that of ESC) is text;
// the same codes as keys edit, and a glyph in the field's last place ends
// it like any character typed.
TEST_F(EditorTest, GlyphsAreTextNeverKeys) {
  for (uint8_t code : {13, 8, 27, 25, 20, 1, 127}) {
    SCOPED_TRACE(int(code));
    con.PushGlyph(code);
    Result r = Edit("z" + kEnter, "ab");
    EXPECT_EQ(r.Text, std::string("ab") + char(code) + "z");
    EXPECT_EQ(con.RowText(1, 1, 6), std::string(" ab") + char(code) + "z ");
    EXPECT_EQ(r.Exit, 13);
    EXPECT_EQ(con.KeysLeft(), 0u);
  }
  con.PushGlyph(13);
  Result r = Edit("", "abcdefghi");
  EXPECT_EQ(r.Text, "abcdefghi\r");
  EXPECT_EQ(r.Exit, 13);
}

TEST_F(EditorTest, ContentChecks) {
  struct Case {
    uint8_t Kind;
    std::string Text;
    bool Accepted;
    std::string Result;
  } cases[] = {
      {kFieldDate, "31x02y1995", true, "31.02.1995"},
      {kFieldDate, "07.03.1995", true, "07.03.1995"},
      {kFieldDate, "00.00.0000", false, ""},
      {kFieldDate, "1.2.1995", false, ""},
      {kFieldDate, "32.01.1995", false, ""},
      {kFieldDate, "01.01.1899", false, ""},
      {kFieldDate, "", false, ""},
      {kFieldTime, "09:05:00", true, "09:05:00"},
      {kFieldTime, "12-30-15", true, "12:30:15"},
      {kFieldTime, "24:00:00", false, ""},
      {kFieldTime, "00:00:00", false, ""},
      {kFieldTime, "9:05:00", false, ""},
      {kFieldTime, "12:3x:00", false, ""},
      {kFieldTime, "12:30", false, ""},
      {kFieldReal, "3,5", true, "3,5"},
      {kFieldReal, "1,5e2", true, "1,5e2"},
      {kFieldReal, "abc", false, ""},
      {kFieldReal, "", false, ""},
      {kFieldWhole, "-32768", true, "-32768"},
      {kFieldWhole, "1 2", true, "1 2"},
      {kFieldWhole, "12.0", false, ""},
      {kFieldWhole, "32768", false, ""},
      {kFieldWhole, "", false, ""},
      {kFieldYesNo, "j", true, "J"},
      {kFieldYesNo, "N", true, "N"},
      {kFieldYesNo, "X", false, ""},
      {kFieldYesNo, "", false, ""},
      {9, "anything", true, "anything"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "kind " << int(c.Kind) << " '" << c.Text << "'");
    con.ClearSounds();
    con.ClearKeys();
    if (c.Accepted) {
      Result r = Edit(kEnter, c.Text, 79, c.Kind);
      EXPECT_EQ(r.Text, c.Result);
      EXPECT_EQ(Tones(), 0);
    } else {
      // A refused content keeps the field open: the key script runs out.
      EXPECT_THROW(Edit(kEnter, c.Text, 79, c.Kind), testcon::KeyScriptExhausted);
      EXPECT_EQ(Tones(), 1);
    }
  }
}

TEST_F(EditorTest, EscIsRefusedUntilANumberStandsInTheField) {
  Result r = Edit(kEsc + kCtrlY + "5" + kEsc, "x", 10, kFieldWhole);
  EXPECT_EQ(r.Exit, 164);
  EXPECT_EQ(r.Text, "5");
  EXPECT_EQ(Tones(), 1);
}

TEST_F(EditorTest, TypedKindsForceTheirLength) {
  EXPECT_EQ(Edit("07x03x1995", "", 3, kFieldDate).Text, "07.03.1995");
  EXPECT_EQ(Edit("12:00:01", "", 79, kFieldTime).Text, "12:00:01");
  Result yes = Edit("j", "", 40, kFieldYesNo);
  EXPECT_EQ(yes.Text, "J");
  EXPECT_EQ(yes.Exit, 13);
  EXPECT_EQ(Tones(), 0);
}

TEST_F(EditorTest, SearchPromptInverseFieldWithAutoExit) {
  SetColours(14, 1, true);
  con.SnapshotAtKeys = true;
  Type("ab");
  Type(std::string(48, 'w'));
  KeyCode exit_key = 0;
  ShortString<79> text = EditField(3, 1, 50, kFieldText, false, true, false,
                                   " Suchwort : ", "", "", exit_key);
  EXPECT_EQ(exit_key, 13);
  EXPECT_EQ(text.Len, 50);
  // While editing: label in the window's colours, one free column, then
  // the field as a bar in the inverse of CurrentColours (columns 16-65).
  EXPECT_SCREEN(AtKey(1), {1, 1, {"   Suchwort :  a" + std::string(50, ' ')},
                           {"nnnnnnnnnnnnnnni" + std::string(49, 'i') + "n"},
                           {{'n', 0x1E}, {'i', Attr(1, 6)}}});
  EXPECT_EQ(con.KeySnapshots.size(), 50u);
  // Afterwards the text stays in normal colours.
  EXPECT_SCREEN(con, {15, 1, {" ab" + std::string(48, 'w') + " "},
                      {std::string(52, 'n')}, {{'n', 0x1E}}});
}

TEST_F(EditorTest, HintOnTheStatusLine) {
  SetColours(7, 1, true);
  con.SnapshotAtKeys = true;
  Type("a" + kEnter);
  KeyCode exit_key = 0;
  EditField(1, 1, 10, kFieldText, false, false, false, "", "", "Suchwort eingeben",
            exit_key);
  // 17 characters: from column trunc(39 - 8.5) + 1 = 31, in colour 14.
  EXPECT_SCREEN(AtKey(0), {30, 25, {" Suchwort eingeben "},
                           {"nhhhhhhhhhhhhhhhhhn"}, {{'n', 0x17}, {'h', 0x1E}}});
  EXPECT_EQ(con.RowText(25), std::string(80, ' '));
}

TEST_F(EditorTest, YesNoInverseFieldShowsTheUpperCaseAnswer) {
  Type("j");
  KeyCode exit_key = 0;
  ShortString<79> text = EditField(1, 1, 1, kFieldYesNo, false, true, false,
                                   "Weiter?", "", "", exit_key);
  EXPECT_EQ(std::string(text.Text, text.Len), "J");
  EXPECT_SCREEN(con, {1, 1, {"Weiter? J"}, {"wwwwwwwww"}, {{'w', 0x0F}}});
}

TEST_F(EditorTest, EscOnAnInvalidYesNoFieldStays) {
  EXPECT_THROW(Edit("X" + kEsc, "", 1, kFieldYesNo, false, true),
               testcon::KeyScriptExhausted);
  EXPECT_EQ(Tones(), 1);
}

}  // namespace
}  // namespace uitest
}  // namespace zem
