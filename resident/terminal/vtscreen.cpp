#include "resident/terminal/vtscreen.h"

#include <stdio.h>
#include <string.h>

#include <vector>

#include "platform/posix/cp437.h"

namespace zem {

namespace {

// The look of a cell, as far as SGR can set it.
struct Pen {
  bool Bold = false, Italic = false, Blink = false, Reverse = false,
       Strike = false;
  int Underline = 0;
  VTermColor Fg, Bg;
  Pen() {
    vterm_color_indexed(&Fg, 7);
    Fg.type |= VTERM_COLOR_DEFAULT_FG;
    vterm_color_indexed(&Bg, 0);
    Bg.type |= VTERM_COLOR_DEFAULT_BG;
  }
};

bool SameColour(const VTermColor& a, const VTermColor& b) {
  if ((a.type & VTERM_COLOR_DEFAULT_MASK) != (b.type & VTERM_COLOR_DEFAULT_MASK))
    return false;
  if (a.type & VTERM_COLOR_DEFAULT_MASK) return true;
  return vterm_color_is_equal(&a, &b);
}

bool SamePen(const Pen& a, const Pen& b) {
  return a.Bold == b.Bold && a.Italic == b.Italic && a.Blink == b.Blink &&
         a.Reverse == b.Reverse && a.Strike == b.Strike &&
         a.Underline == b.Underline && SameColour(a.Fg, b.Fg) &&
         SameColour(a.Bg, b.Bg);
}

Pen CellPen(const VTermScreenCell& cell) {
  Pen p;
  p.Bold = cell.attrs.bold;
  p.Italic = cell.attrs.italic;
  p.Blink = cell.attrs.blink;
  p.Reverse = cell.attrs.reverse;
  p.Strike = cell.attrs.strike;
  p.Underline = cell.attrs.underline;
  p.Fg = cell.fg;
  p.Bg = cell.bg;
  return p;
}

void AddColour(std::string& sgr, const VTermColor& c, bool background) {
  char part[24];
  int base = background ? 40 : 30;
  if ((c.type & (background ? VTERM_COLOR_DEFAULT_BG : VTERM_COLOR_DEFAULT_FG)))
    snprintf(part, sizeof part, ";%d", base + 9);
  else if (VTERM_COLOR_IS_RGB(&c))
    snprintf(part, sizeof part, ";%d;2;%d;%d;%d", base + 8, c.rgb.red,
             c.rgb.green, c.rgb.blue);
  else if (c.indexed.idx < 8)
    snprintf(part, sizeof part, ";%d", base + c.indexed.idx);
  else if (c.indexed.idx < 16)
    snprintf(part, sizeof part, ";%d", base + 60 + c.indexed.idx - 8);
  else
    snprintf(part, sizeof part, ";%d;5;%d", base + 8, c.indexed.idx);
  sgr += part;
}

// The pen from scratch: reset, then what differs from the default.
void AddPen(std::string& out, const Pen& p) {
  std::string sgr = "\033[0";
  if (p.Bold) sgr += ";1";
  if (p.Italic) sgr += ";3";
  if (p.Underline == VTERM_UNDERLINE_SINGLE) sgr += ";4";
  if (p.Underline == VTERM_UNDERLINE_DOUBLE) sgr += ";21";
  if (p.Underline == VTERM_UNDERLINE_CURLY) sgr += ";4:3";
  if (p.Blink) sgr += ";5";
  if (p.Reverse) sgr += ";7";
  if (p.Strike) sgr += ";9";
  if (!(p.Fg.type & VTERM_COLOR_DEFAULT_FG)) AddColour(sgr, p.Fg, false);
  if (!(p.Bg.type & VTERM_COLOR_DEFAULT_BG)) AddColour(sgr, p.Bg, true);
  sgr += 'm';
  out += sgr;
}

// A cell's characters in UTF-8; a byte of no character as that byte.
void AppendCellChars(std::string& out, const VTermScreenCell& c) {
  for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && c.chars[i]; ++i) {
    if (VtGuard::IsRaw(c.chars[i]))
      out += char(VtGuard::RawByte(c.chars[i]));
    else
      AppendUtf8(out, c.chars[i]);
  }
}

// A cell that an erase to the end of the row gives as well.
bool IsPlainBlank(const VTermScreenCell& c) {
  return (c.chars[0] == 0 || c.chars[0] == ' ') && !c.attrs.reverse &&
         !c.attrs.underline && !c.attrs.strike &&
         (c.bg.type & VTERM_COLOR_DEFAULT_BG);
}

// libvterm writes a wide character past the end of a row one column wide:
// its screen has two columns at least (the second one is never drawn).
int LibraryColumns(int cols) { return cols < 2 ? 2 : cols; }

}  // namespace

VtScreen::VtScreen(int rows, int cols) : rows_(rows), cols_(cols) {
  vt_ = vterm_new(rows, LibraryColumns(cols));
  vterm_set_utf8(vt_, 1);
  vterm_output_set_callback(vt_, OnOutput, this);
  screen_ = vterm_obtain_screen(vt_);
  state_ = vterm_obtain_state(vt_);
  static VTermScreenCallbacks callbacks;
  memset(&callbacks, 0, sizeof callbacks);
  callbacks.settermprop = [](VTermProp prop, VTermValue* value, void* user) {
    return OnSetTermProp(int(prop), value, user);
  };
  callbacks.sb_pushline = OnPushLine;
  callbacks.sb_popline = OnPopLine;
  vterm_screen_set_callbacks(screen_, &callbacks, this);
  vterm_screen_enable_altscreen(screen_, 1);
  vterm_screen_reset(screen_, 1);
  guard_.SetSize(rows, cols);
}

VtScreen::~VtScreen() { vterm_free(vt_); }

void VtScreen::Feed(const char* bytes, size_t count) {
  guard_.Feed(bytes, count, input_);
}

void VtScreen::Input::Bytes(const char* bytes, size_t count) {
  vterm_input_write(screen_.vt_, bytes, count);
}

// A cursor put back to where it was saved on a larger screen stands on
// the nearest cell inside.
void VtScreen::KeepCursorInside() {
  VTermPos pos;
  vterm_state_get_cursorpos(state_, &pos);
  if (pos.row >= 0 && pos.row < rows_ && pos.col >= 0 && pos.col < cols_) return;
  int row = pos.row < 0 ? 0 : pos.row >= rows_ ? rows_ - 1 : pos.row;
  int col = pos.col < 0 ? 0 : pos.col >= cols_ ? cols_ - 1 : pos.col;
  char move[48];
  snprintf(move, sizeof move, "\033[%d;%dH", row + 1, col + 1);
  vterm_input_write(vt_, move, strlen(move));
}

void VtScreen::Resize(int rows, int cols) {
  if (rows < 1 || cols < 1 || (rows == rows_ && cols == cols_)) return;
  rows_ = rows;
  cols_ = cols;
  guard_.SetSize(rows, cols);
  // libvterm's resize leaves insert mode in a state that crashes the next
  // character: off around it.
  bool insert = guard_.InsertMode();
  if (insert) vterm_input_write(vt_, "\033[4l", 4);
  vterm_set_size(vt_, rows, LibraryColumns(cols));
  if (insert) vterm_input_write(vt_, "\033[4h", 4);
  KeepCursorInside();
  // Margins set for the old size may lie outside the new one, which
  // libvterm does not check; a terminal resets them on a resize (as tmux
  // does), and so does the copy, with the cursor where it was.
  VTermPos pos;
  vterm_state_get_cursorpos(state_, &pos);
  char reset[64];
  snprintf(reset, sizeof reset, "\033[r%s\033[%d;%dH",
           guard_.SideMargins() ? "\033[s" : "", pos.row + 1, pos.col + 1);
  vterm_input_write(vt_, reset, strlen(reset));
}

int VtScreen::OnSetTermProp(int prop, void* value, void* user) {
  VtScreen* self = static_cast<VtScreen*>(user);
  const VTermValue* v = static_cast<const VTermValue*>(value);
  if (prop == VTERM_PROP_ALTSCREEN) self->alt_screen_ = v->boolean;
  if (prop == VTERM_PROP_CURSORVISIBLE) self->cursor_visible_ = v->boolean;
  if (prop == VTERM_PROP_REVERSE) self->reverse_screen_ = v->boolean;
  return 1;
}

int VtScreen::OnPushLine(int cols, const VTermScreenCell* cells, void* user) {
  VtScreen* self = static_cast<VtScreen*>(user);
  if (!self->alt_screen_) {
    self->history_.emplace_back(cells, cells + cols);
    if (self->history_.size() > kMaxHistory) self->history_.pop_front();
  }
  if (!self->keep_scrolled_) return 1;
  std::string row;
  self->DrawCells(row, cells, cols);
  self->scrolled_.push_back(row);
  if (self->scrolled_.size() > kMaxScrolled) self->scrolled_.pop_front();
  return 1;
}

int VtScreen::OnPopLine(int cols, VTermScreenCell* cells, void* user) {
  VtScreen* self = static_cast<VtScreen*>(user);
  if (self->history_.empty()) return 0;
  const std::vector<VTermScreenCell>& row = self->history_.back();
  VTermScreenCell blank;
  memset(&blank, 0, sizeof blank);
  blank.width = 1;
  vterm_color_indexed(&blank.fg, 7);
  blank.fg.type |= VTERM_COLOR_DEFAULT_FG;
  vterm_color_indexed(&blank.bg, 0);
  blank.bg.type |= VTERM_COLOR_DEFAULT_BG;
  for (int x = 0; x < cols; ++x)
    cells[x] = size_t(x) < row.size() ? row[size_t(x)] : blank;
  // A wide character cut in two by a narrower screen is no character.
  if (cols > 0 && cells[cols - 1].width == 2) cells[cols - 1] = blank;
  self->history_.pop_back();
  if (self->keep_scrolled_ && !self->scrolled_.empty()) self->scrolled_.pop_back();
  return 1;
}

void VtScreen::OnOutput(const char* s, size_t len, void* user) {
  VtScreen* self = static_cast<VtScreen*>(user);
  if (self->reply_) self->reply_(s, len, self->reply_user_);
}

void VtScreen::KeepScrolledRows(bool on) {
  keep_scrolled_ = on;
  scrolled_.clear();
}

void VtScreen::CursorPos(int& row, int& col) const {
  VTermPos pos;
  vterm_state_get_cursorpos(state_, &pos);
  row = pos.row;
  col = pos.col;
}

// One row from its first column: the cells, then an erase of the rest when
// the row ends in plain blanks (so the terminal holds empty cells there, as
// it did when the child erased them).
void VtScreen::DrawCells(std::string& out, const VTermScreenCell* cells,
                         int count) {
  int end = count;
  while (end > 0 && IsPlainBlank(cells[end - 1])) --end;
  Pen shown;
  bool first = true;
  uint32_t raw_before = 0;  // the cell just written, when a raw byte
  for (int x = 0; x < end; ++x) {
    const VTermScreenCell& c = cells[x];
    if (c.chars[0] == uint32_t(-1)) continue;  // right half of a wide char
    Pen p = CellPen(c);
    if (first || !SamePen(p, shown)) {
      AddPen(out, p);
      shown = p;
      first = false;
    }
    if (c.chars[0] == 0) {
      out += ' ';
      raw_before = 0;
      continue;
    }
    uint32_t raw = VtGuard::IsRaw(c.chars[0]) ? c.chars[0] : 0;
    // Two bytes that the child did not write together are kept apart by a
    // NUL, which a terminal ignores but which ends a character it is
    // reading.
    if (raw && raw_before && !VtGuard::RawJoins(raw_before, raw)) out += '\0';
    AppendCellChars(out, c);
    raw_before = raw;
    if (c.width == 2) ++x;
  }
  if (first || !SamePen(Pen(), shown)) out += "\033[0m";
  if (end < count) out += "\033[K";
}

void VtScreen::Draw(std::string& out, bool with_scrolled) {
  guard_.FlushHeld(input_);
  std::vector<VTermScreenCell> row(static_cast<size_t>(cols_));
  out += "\033[?25l\033[0m\033[H";
  bool first = true;
  auto next_row = [&]() {
    if (!first) out += "\r\n";
    first = false;
  };
  if (with_scrolled && !alt_screen_) {
    for (const std::string& line : scrolled_) {
      next_row();
      out += line;
    }
    scrolled_.clear();
  }
  for (int y = 0; y < rows_; ++y) {
    for (int x = 0; x < cols_; ++x) {
      VTermPos pos = {y, x};
      vterm_screen_get_cell(screen_, pos, &row[size_t(x)]);
      // The terminal inverts the screen itself once the mode is sent again.
      if (reverse_screen_) row[size_t(x)].attrs.reverse ^= 1;
    }
    next_row();
    DrawCells(out, row.data(), cols_);
  }
  int cy, cx;
  CursorPos(cy, cx);
  char move[32];
  snprintf(move, sizeof move, "\033[%d;%dH", cy + 1, cx + 1);
  out += move;
}

void VtScreen::DrawPen(std::string& out) const {
  Pen p;
  VTermValue v;
  vterm_state_get_penattr(state_, VTERM_ATTR_BOLD, &v);
  p.Bold = v.boolean;
  vterm_state_get_penattr(state_, VTERM_ATTR_ITALIC, &v);
  p.Italic = v.boolean;
  vterm_state_get_penattr(state_, VTERM_ATTR_BLINK, &v);
  p.Blink = v.boolean;
  vterm_state_get_penattr(state_, VTERM_ATTR_REVERSE, &v);
  p.Reverse = v.boolean;
  vterm_state_get_penattr(state_, VTERM_ATTR_STRIKE, &v);
  p.Strike = v.boolean;
  vterm_state_get_penattr(state_, VTERM_ATTR_UNDERLINE, &v);
  p.Underline = v.number;
  vterm_state_get_penattr(state_, VTERM_ATTR_FOREGROUND, &v);
  p.Fg = v.color;
  vterm_state_get_penattr(state_, VTERM_ATTR_BACKGROUND, &v);
  p.Bg = v.color;
  AddPen(out, p);
}

void VtScreen::GetCell(int row, int col, VTermScreenCell& cell) const {
  VTermPos pos = {row, col};
  vterm_screen_get_cell(screen_, pos, &cell);
}

std::string VtScreen::RowText(int row) const {
  std::string text;
  for (int x = 0; x < cols_; ++x) {
    VTermScreenCell c;
    VTermPos pos = {row, x};
    vterm_screen_get_cell(screen_, pos, &c);
    if (c.chars[0] == uint32_t(-1)) continue;
    if (c.chars[0] == 0)
      text += ' ';
    else
      AppendCellChars(text, c);
  }
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

}  // namespace zem
