#include "ui/help.h"

#include "platform/platform.h"
#include "ui/console.h"
#include "ui/editor.h"
#include "ui/windows.h"
#include "ui/keys.h"
#include "ui/prompts.h"
#include "ui/screen.h"
#include "ui/windows.h"

namespace zem {

TextFile HelpFile;
ShortString<79> HelpFileName;

namespace {

constexpr uint8_t kMaxHelpLines = 22;

WindowState g_saved;  // while the help is shown

// The topic being read. One slot more than can be shown: the line that
// overflows a topic is stored before the missing end line is noticed.
ShortString<79> g_title, g_footer;
ShortString<79> g_lines[kMaxHelpLines + 2];

void ReadLine(TextFile& f, ShortString<79>& line) {
  line.Len = f.ReadLine(line.Text, 79);
}

// One whole number -32768..32767 from text[pos...], skipping blanks first.
// Returns 0 at the end of the text, 1 for a number, -1 for anything else.
int NextNumber(StrRef text, uint8_t& pos, int16_t& value) {
  while (pos < text.Len && (text.Ptr[pos] == ' ' || text.Ptr[pos] == 9)) ++pos;
  if (pos == text.Len) return 0;
  bool negative = false, digits = false, ok = true;
  int32_t v = 0;
  if (text.Ptr[pos] == '+' || text.Ptr[pos] == '-') negative = text.Ptr[pos++] == '-';
  for (; pos < text.Len && text.Ptr[pos] != ' ' && text.Ptr[pos] != 9; ++pos) {
    char c = text.Ptr[pos];
    if (c >= '0' && c <= '9') {
      digits = true;
      if (v <= 32768) v = v * 10 + (c - '0');
    } else {
      ok = false;
    }
  }
  if (negative) v = -v;
  if (!ok || !digits || v < -32768 || v > 32767) return -1;
  value = int16_t(v);
  return 1;
}

// The four corners, which may run over several lines; the rest of the
// line holding the fourth is skipped, and so is the rest of a bad line.
bool ReadCorners(TextFile& f, int16_t corner[4]) {
  ShortString<79> line;
  int got = 0;
  while (got < 4) {
    if (f.AtEnd()) return false;
    ReadLine(f, line);
    uint8_t pos = 0;
    while (got < 4) {
      int r = NextNumber(line, pos, corner[got]);
      if (r < 0) return false;
      if (r == 0) break;
      ++got;
    }
  }
  return true;
}

bool IsHeader(StrRef line, StrRef topic) {
  if (line.Len != topic.Len + 1 || line.Ptr[0] != '#') return false;
  return StrRef(line.Ptr + 1, topic.Len) == topic;
}

void SetCase(ShortString<79>& name, bool upper) {
  uint8_t start = 0;
  for (uint8_t i = 0; i < name.Len; ++i)
    if (name.Text[i] == '/' || name.Text[i] == '\\' || name.Text[i] == ':')
      start = uint8_t(i + 1);
  for (uint8_t i = start; i < name.Len; ++i) {
    char& c = name.Text[i];
    if (upper && c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    if (!upper && c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  }
}

}  // namespace

bool FileExists(StrRef name) {
  char z[81];
  if (name.Len == 0) name = StrRef(" ", 1);
  name.Left(79).CopyZ(z);
  uint16_t handle;
  if (FileOpenOrdinary(z, handle) != 0) return false;
  FileClose(handle);
  return true;
}

void OpenHelpFile(TextFile& file, ShortString<79>& name) {
  if (file.IsOpen()) file.Close();
  if (!FileExists(name)) {
    ShortString<79> other = name;
    SetCase(other, true);
    if (!FileExists(other)) SetCase(other, false);
    if (!FileExists(other)) return;
    name = other;
  }
  char z[81];
  name.CopyZ(z);
  Status s = file.ResetOrdinary(z);
  if (s != 0) ZEM_RUN_ERROR(uint8_t(s));
}

void BeginHelp() {
  g_saved = GetWindowState();
  FullScreenWindow();
  PushScreen();
}

bool ShowHelpTopic(StrRef topic, TextFile& file) {
  topic = topic.Left(79);
  bool found = false;
  char z[81];
  HelpFileName.CopyZ(z);
  if (!file.IsOpen() || file.ResetOrdinary(z) != 0) {
    ShowHelpFailure(1);
    return false;
  }
  uint8_t count = 0;
  int16_t corner[4] = {0, 0, 0, 0};
  ShortString<79> line;
  while (!file.AtEnd() && !found) {
    ReadLine(file, line);
    if (!IsHeader(line, topic)) continue;
    if (!ReadCorners(file, corner)) {
      ShowHelpFailure(2);
      continue;
    }
    ReadLine(file, g_title);
    ReadLine(file, g_footer);
    while (!file.AtEnd() && count <= kMaxHelpLines && !found) {
      ReadLine(file, line);
      if (line.Ref() == StrRef("#end"))
        found = true;
      else
        g_lines[++count] = line;
    }
  }
  if (!found) {
    ShowHelpFailure(3);
    return false;
  }
  WindowSpec desc = {25, uint8_t(corner[0]), uint8_t(corner[1]),
                     uint8_t(corner[2]), uint8_t(corner[3]), kFrameKindDouble,
                     15, 1, g_title, g_footer};
  OpenWindow(desc);
  for (uint8_t i = 1; i <= count; ++i) WriteAt(1, i, g_lines[i]);
  return true;
}

void EndHelp() {
  PopScreen();
  SetWindowState(g_saved);
  ApplyColours();
}

void ShowHelpFailure(uint8_t code) {
  switch (code) {
    case 1: ShowError("Hilfesystem nicht initialisiert!"); break;
    case 2: ShowError("Falsche Fensterparameter!"); break;
    case 3: ShowError("Hilfetext nicht gefunden!"); break;
    default: break;
  }
}

// The field help of the input-field editor (ALT+H).
void ShowFieldHelp() {
  // The help screen and a failure box each need a 4000-byte image.
  if (HeapLargestFree() < 2u * kScreenImageSize) {
    BeepOnce();
    return;
  }
  BeginHelp();
  if (ShowHelpTopic("HilfeEingabefeld", HelpFile)) {
    static const char kArrows[4] = {26, 27, 24, 25};
    for (uint8_t i = 0; i < 4; ++i)
      WriteAt(3, uint8_t(2 + i), StrRef(&kArrows[i], 1));
    HideCursor();
    WaitForKey(key::Esc);
    ShowCursor();
  }
  EndHelp();
  Console().SetTextColour(CurrentColours.Background);
  Console().SetBackground(CurrentColours.Text);
}

void HelpStart() {
  HelpFileName.Assign("syshelp.Hlp");
  OpenHelpFile(HelpFile, HelpFileName);
  BeginHelp();
}

}  // namespace zem
