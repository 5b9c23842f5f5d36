/*
 * Runs the dialogue of a look-up: draws the screen, edits the search word until Enter, hands over
 * to the search pass and asks whether to go round again. LookupCycle drives the rest, and the
 * windows DrawMainScreen opens must exist before the prompt or the key reference selects them.
 * Search word, last key and switches live in the shared Lookup state, so they carry over from one
 * round to the next. Profile supplies the texts and behaviour that differ between the programs.
 */
#include "lookup/cycle.h"

#include "lookup/layout.h"
#include "lookup/profile.h"
#include "lookup/searchpass.h"
#include "lookup/state.h"
#include "ui/toolkit.h"

namespace zem {

// A hex escape swallows every hex digit after it, so the letter following one must not be 0-9 or
// a-f; otherwise split the literal there, as boxtext.h does with its pieces.
const char kMakerLine[] =
    "ZEM Online-W\x94rterbuch Englisch/Deutsch  -  vom ZEM-Projekt, 2026";

namespace {

const char kFooter[] =
    "[ F1=Hilfe / F2=Datei / F3=Eng / F4=Allg / F5=Dat / F6=Mon ]";

// count must match the array, as nothing marks its end. An empty string gives a blank line.
void WriteLines(const char* const* lines, int count) {
  ConsoleLayer& con = Console();
  for (int i = 0; i < count; ++i) {
    con.WriteText(lines[i], uint16_t(StrLen(lines[i])));
    con.LineEnd();
  }
}

}  // namespace

void DrawMainScreen() {
  ClearStatusLine();
  WriteAt(2, 25, kMakerLine);
  // The three windows stack without a gap, rows 1-3, 4-21 and 22-24, which leaves row 25 to the
  // maker line and later the question.
  WindowSpec input = {InputWindowNumber, 1, 1, 80, 3, kFrameKindDouble, 15, 4,
                      Profile->InputTitle, kFooter};
  WindowSpec output = {OutputWindowNumber, 1, 4, 80, 21, kFrameKindDouble, 15, 1,
                       "[ Ausgabefenster ]", ""};
  WindowSpec info = {InfoWindowNumber, 1, 22, 80, 24, kFrameKindDouble, 15, 4,
                     Profile->InfoTitle, ""};
  OpenWindow(input);
  OpenWindow(output);
  OpenWindow(info);
}

void ShowKeyReference() {
  ConsoleLayer& con = Console();
  SelectWindow(OutputWindowNumber, false);
  con.LineEnd();
  static const char* const kFirstA[] = {
      " F1       : Aufruf der Hilfefunktion ",
  };
  WriteLines(kFirstA, 1);
  StrRef f2 = " F2       : Wechsel der Begriffsdatei, Voreinstellung: ";
  con.WriteText(f2.Ptr, f2.Len);
  // The path is a counted string with no closing zero, so it goes out by its length and not
  // through WriteLines.
  con.WriteText(Lookup.DefaultDictionaryPath.Text,
                Lookup.DefaultDictionaryPath.Len);
  con.LineEnd();
  static const char* const kFirstB[] = {
      " F3       : Zwingt zum suchen vom Zeilenanfang (Engl.) ",
      " F4       : Allgemeines suchen in voller Zeilenl\x84nge ",
      " F5       : Ausgabe nur am Monitor ",
      " F6       : Ausgabe am Monitor und in eine Datei, Dateiname = Suchwort",
      " ESC      : L\x94scht die Eingabezeile",
      " Suchwort : Engl.Wortkombinationen m\x81ssen mit einem Unterstrich verbunden",
      "            z.B. write_read-head. Bei dt. Wortkom. entf\x84llt dieses.",
      "",
      "<-,->,Einfg,Entf : Tasten zum Editieren der Eingabe",
  };
  WriteLines(kFirstB, 9);
  static const char* const kSlash[] = {
      "  /       : Hilft bei der Suche von dt. Einzelw\x94rtern",
  };
  if (Profile->SlashHint) WriteLines(kSlash, 1);
  static const char* const kFirstC[] = {
      " \"=\"      : trennt den englischen vom deutschen Begriff !",
      "",
      " <TASTE> ",
  };
  WriteLines(kFirstC, 3);
  WaitAnyKey();

  static const char* const kSecondA[] = {
      "",
      " Beispiele :        a        : Zeigt max.42 Begriffe die a enthalten",
      "                   ting=     : Zeigt max.42 Begriffe die mit \"ting\" enden ",
  };
  WriteLines(kSecondA, 3);
  con.WriteText(Profile->HausHint.Ptr, Profile->HausHint.Len);
  con.LineEnd();
  static const char* const kSecondB[] = {
      "               _controller   : Sucht nur nach Wortkmb.mit diesem Ende     ",
      "                   _at_      : Sucht einen Satzteil mit dieser Bedeutung  ",
      "",
      " Achten Sie auf Gro\xE1- oder Kleinschreibung der Begriffe !! ",
      "",
      " <TASTE> ",
  };
  WriteLines(kSecondB, 6);
  WaitAnyKey();
  SelectWindow(OutputWindowNumber, true);
  SelectWindow(InputWindowNumber, false);
}

void AskSearchWord() {
  LookupState& s = Lookup;
  do {
    SelectWindow(InputWindowNumber, false);
    InverseColours();
    // LastKey still holds the key that ended the previous edit. F4, for example, leaves the field,
    // fails the Enter test below, and here switches the mode and shows "All" before the field
    // reopens with the same word.
    if (s.LastKey == key::F3) s.MatchFromLineStart = true;
    if (s.LastKey == key::F4) s.MatchFromLineStart = false;
    WriteAtInColour(70, 1, 1, s.MatchFromLineStart ? "Eng" : "All");
    if (s.LastKey == key::F5) s.HitsToFile = true;
    if (s.LastKey == key::F6) s.HitsToFile = false;
    if (s.HitsToFile)
      WriteAtInColour(75, 1, 129, "Dat");
    else
      WriteAtInColour(75, 1, 1, "Mon");
    if (Profile->SecondInverse) InverseColours();

    KeyCode ending = 0;
    ShortString<79> word =
        EditField(3, 1, Profile->FieldLength, kFieldText, false, true,
                  Profile->FieldNoAutoExit, " Suchwort : ", s.SearchWord, "",
                  ending);
    s.LastKey = ending;
    s.SearchWord.Assign(word);

    if (s.LastKey == key::F2) Profile->ChangePath();
    if (s.LastKey == key::F1) ShowKeyReference();
    // Only Esc empties the word; after the other keys the next edit starts from what was typed.
    if (s.LastKey == key::Esc) s.SearchWord.Clear();
  } while (s.LastKey != key::Enter);
  NormalColours();
  SelectWindow(OutputWindowNumber, false);
  Console().LowIntensity();
}

void LookupCycle() {
  bool again;
  do {
    DrawMainScreen();
    AskSearchWord();
    SearchPass(Lookup.DictionaryPath);
    // The question stands on row 25, outside all three windows, so the full screen has to be
    // selected first.
    FullScreenWindow();
    ClearStatusLine();
    InverseColours();
    again = AskYesNo(30, 25, " Nochmal suchen J/N ? ");
    NormalColours();
    ClearStatusLine();
  } while (again);
}

}  // namespace zem
