#include "ui/editor.h"

#include "platform/platform.h"
#include "ui/console.h"
#include "ui/format.h"
#include "ui/screen.h"
#include "ui/windows.h"

namespace zem {

namespace {

void (*FieldHelpShow)() = nullptr;

bool EndsEditing(KeyCode k) {
  if (k == key::Enter || k == key::Esc) return true;
  if (k == key::CtrlHome || k == key::Down || k == key::Up) return true;
  if (k >= 165 && k <= 170) return true;  // Ctrl+PrtSc ... PgDn
  if (k == key::PgUp) return true;
  if (k >= 174 && k <= 250 && k != key::AltH && k != 225) return true;
  return false;
}

bool TakesCharacter(KeyCode c) { return c >= 32 && c != 127; }

// The field's text at (column, row) of the window: a character of the
// control range (typed as its glyph) goes into its cell as it is, where
// writing it would move the cursor instead.
void ShowText(uint8_t column, uint8_t row, StrRef text) {
  ConsoleLayer& con = Console();
  con.GotoXY(column, row);
  int from = 0;
  for (int i = 0; i <= text.Len; ++i) {
    if (i < text.Len && TakesCharacter(uint8_t(text.Ptr[i]))) continue;
    if (i > from)
      WriteAt(uint8_t(column + from), row, StrRef(text.Ptr + from, uint8_t(i - from)));
    if (i < text.Len) {
      con.PutCell(uint8_t(CurrentWindow.Left + column + i - 1),
                  uint8_t(CurrentWindow.Top + row - 1), uint8_t(text.Ptr[i]),
                  con.TextAttr());
      con.GotoXY(uint8_t(column + i + 1), row);
    }
    from = uint8_t(i + 1);
  }
}

struct Field {
  uint8_t Start, Row, Max;
  ShortString<79> Text;
  uint8_t P;

  void Show() {
    ShowText(Start, Row, Text);
    for (uint8_t i = Text.Len; i < Max; ++i) Console().WriteChar(' ');
  }
  void Place() { Console().GotoXY(uint8_t(Start + P), Row); }
  // Puts c at the cursor (overwriting, or appending while there is room).
  // True when it was appended as the field's last character.
  bool Type(KeyCode c) {
    if (P < Text.Len) {
      ShowText(uint8_t(Start + P), Row, StrRef((const char*)&c, 1));
      Text.Text[P++] = char(c);
    } else if (Text.Len < Max) {
      ShowText(uint8_t(Start + P), Row, StrRef((const char*)&c, 1));
      ++P;
      Text.Append(char(c));
      return P == Max;
    }
    return false;
  }
};

// A character the field takes as text: everything but the control codes.

// The control characters that edit the field (the rest are dropped).
bool IsEditingControl(KeyCode c) {
  return c == key::Backspace || c == key::Enter || c == key::CtrlT ||
         c == key::CtrlY;
}

StrRef Part(const ShortString<79>& t, uint8_t from, uint8_t count) {
  // Characters from..from+count-1 (1-based), as far as the text reaches.
  if (from > t.Len) return StrRef(t.Text, 0);
  uint8_t n = uint8_t(t.Len - from + 1);
  return StrRef(t.Text + from - 1, n < count ? n : count);
}

bool CheckContent(uint8_t kind, ShortString<79>& text) {
  switch (kind) {
    case kFieldReal:
      TextToReal(text);
      return TakeConvError() == 0;
    case kFieldWhole:
      TextToInt(text);
      return TakeConvError() == 0;
    case kFieldDate: {
      int16_t day = TextToInt(Part(text, 1, 2));
      int16_t month = TextToInt(Part(text, 4, 2));
      int16_t year = TextToInt(Part(text, 7, 4));
      ShortString<10> d = DateToText(day, month, year);
      if (d.Ref() == StrRef("00.00.0000")) return false;
      text.Assign(d);
      return true;
    }
    case kFieldTime: {
      int16_t hours = TextToInt(Part(text, 1, 2));
      bool bad = TakeConvError() != 0;
      int16_t minutes = TextToInt(Part(text, 4, 2));
      bad |= TakeConvError() != 0;
      int16_t seconds = TextToInt(Part(text, 7, 2));
      bad |= TakeConvError() != 0;
      ShortString<11> t = TimeToText(hours, minutes, seconds, 0, true, false);
      if (bad || t.Ref() == StrRef("00:00:00")) return false;
      text.Assign(t);
      return true;
    }
    case kFieldYesNo:
      if (text.Len == 0) return false;
      if (text.Text[0] >= 'a' && text.Text[0] <= 'z')
        text.Text[0] = char(text.Text[0] - 'a' + 'A');
      return text.Text[0] == 'J' || text.Text[0] == 'N';
    default:
      return true;
  }
}

// ALT+H: the field help, when the program offers it.
void FieldHelp() {
  if (FieldHelpShow)
    FieldHelpShow();
  else
    BeepOnce();
}

}  // namespace

void SetFieldHelp(void (*show)()) { FieldHelpShow = show; }

ShortString<79> EditField(uint8_t column, uint8_t row, uint8_t max_length,
                          uint8_t kind, bool cursor_at_start, bool inverse,
                          bool no_auto_exit, StrRef label, StrRef initial,
                          StrRef hint, KeyCode& exit_key) {
  ConsoleLayer& con = Console();
  label = label.Left(79);
  initial = initial.Left(79);
  hint = hint.Left(79);
  if (hint.Len > 0) {
    ClearStatusLine();
    WriteAtInColour(uint8_t((78 - int(hint.Len)) / 2 + 1), 25, kHintColour,
                    hint);
  }
  if (kind > kFieldYesNo) kind = kFieldText;
  if (max_length > 79) max_length = 79;
  if (kind == kFieldDate) max_length = 10;
  if (kind == kFieldTime) max_length = 8;
  if (kind == kFieldYesNo) max_length = 1;

  Field f;
  f.Start = uint8_t(column + label.Len + 1);
  f.Row = row;
  f.Max = max_length;
  WriteAt(column, row, label);
  ClearAt(f.Start, row, f.Max);
  f.Text.Assign(initial.Left(f.Max));
  f.P = cursor_at_start ? 0 : f.Text.Len;
  if (inverse) {
    con.SetBackground(CurrentColours.Text);
    con.SetTextColour(CurrentColours.Text);
    ClearAt(f.Start, row, f.Max);
    con.SetTextColour(CurrentColours.Background);
  }
  f.Show();
  f.Place();

  bool done = false;
  while (!done) {
    KeyPress press = GetKeyPress();
    KeyCode k = press.Code;
    ShortString<79>& t = f.Text;
    bool filled = false;  // the field's last place was typed
    if (press.Pasted && press.Special) {
      k = 0;  // a key sequence inside pasted text: dropped
    } else if (!press.Special && (TakesCharacter(k) || press.Glyph)) {
      // Any code, also one of the special range or a glyph of the control
      // range: a character typed is text.
      // Pasted text fills the field but never ends it.
      filled = f.Type(k) && !press.Pasted;
      k = 0;
    } else if (!press.Special && (press.Pasted || !IsEditingControl(k))) {
      k = 0;  // a control character has no place in the field
    } else if (k == 0) {
      // A special key without a code of its own (Shift+Tab) types 0.
      filled = f.Type(0);
    }
    if (filled && !no_auto_exit) {
      f.Show();
      exit_key = key::Enter;
      done = true;
    }
    // What is left for the switch: special keys and the editing controls.
    switch (k) {
      case key::Home:
        f.P = 0;
        break;
      case key::End:
        f.P = t.Len;
        break;
      case key::Left:
        if (f.P >= 1) --f.P; else Beep(1);
        break;
      case key::Right:
        if (f.P < t.Len) ++f.P; else Beep(1);
        break;
      case key::Backspace:
        if (f.P >= 1) {
          for (uint8_t i = f.P; i < t.Len; ++i) t.Text[i - 1] = t.Text[i];
          --t.Len;
          --f.P;
          f.Show();
        }
        break;
      case key::Del:
        if (t.Len > 0 && f.P < t.Len) {
          for (uint8_t i = uint8_t(f.P + 1); i < t.Len; ++i)
            t.Text[i - 1] = t.Text[i];
          --t.Len;
          f.Show();
        }
        break;
      case key::Ins:
        if (t.Len < f.Max) {
          for (uint8_t i = t.Len; i > f.P; --i) t.Text[i] = t.Text[i - 1];
          t.Text[f.P] = ' ';
          ++t.Len;
          f.Show();
        }
        break;
      case key::CtrlT:
        t.Len = f.P;
        f.Show();
        break;
      case key::CtrlY:
        t.Clear();
        f.P = 0;
        f.Show();
        break;
      case key::AltH:
        FieldHelp();
        break;
      default:
        if (EndsEditing(k)) {
          exit_key = k;
          done = true;
        }
        break;
    }
    f.Place();
    if (done && !CheckContent(kind, f.Text)) {
      BeepOnce();
      done = false;
    }
  }

  if (inverse) {
    con.SetBackground(CurrentColours.Background);
    con.SetTextColour(CurrentColours.Background);
    ClearAt(f.Start, row, f.Max);
    con.SetTextColour(CurrentColours.Text);
    f.Show();
  }
  if (hint.Len > 0) ClearStatusLine();
  return f.Text;
}

}  // namespace zem
