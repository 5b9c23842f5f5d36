// The child's screen as a terminal would show it, kept by libvterm from
// everything the child writes (through VtGuard, so that no output can take
// the library down), and drawn again from there onto the real terminal:
// every cell with its character (a byte that was no UTF-8 as that byte
// again), colours and attributes, the cursor, the alternate screen and the
// current pen. Rows that a shrinking screen
// pushes off the top come back when it grows again.
#pragma once
#include <stddef.h>

#include <deque>
#include <string>
#include <vector>

#include <vterm.h>

#include "resident/terminal/vtguard.h"

namespace zem {

class VtScreen {
 public:
  VtScreen(int rows, int cols);
  ~VtScreen();
  VtScreen(const VtScreen&) = delete;
  VtScreen& operator=(const VtScreen&) = delete;

  void Feed(const char* bytes, size_t count);
  void Resize(int rows, int cols);
  int Rows() const { return rows_; }
  int Cols() const { return cols_; }

  // Where libvterm's answers to the child's queries (device attributes,
  // cursor position report) go; null drops them. While the child's output
  // reaches the real terminal, that terminal answers instead.
  typedef void (*ReplySink)(const char* bytes, size_t count, void* user);
  void SetReplySink(ReplySink sink, void* user) {
    reply_ = sink;
    reply_user_ = user;
  }

  // While on, the rows that scroll off the top of the normal screen are
  // kept (the newest kMaxScrolled), to be drawn into the real terminal's
  // history by Draw; switching it on drops what was kept.
  static const size_t kMaxScrolled = 5000;
  void KeepScrolledRows(bool on);
  size_t ScrolledRows() const { return scrolled_.size(); }

  bool AltScreen() const { return alt_screen_; }
  bool CursorVisible() const { return cursor_visible_; }
  void CursorPos(int& row, int& col) const;  // 0-based

  // Appends to out what draws the screen onto a terminal of the same size
  // whose scroll region is the whole screen, starting with the kept rows
  // (which scroll into the terminal's history), and leaves the cursor on
  // the child's cursor cell, hidden, with the default pen.
  void Draw(std::string& out, bool with_scrolled);
  // Appends the SGR sequence of the child's current pen.
  void DrawPen(std::string& out) const;

  // A row as text (a byte of no character as that byte), trailing blanks
  // cut, and one cell (0-based), for tests.
  std::string RowText(int row) const;
  void GetCell(int row, int col, VTermScreenCell& cell) const;

 private:
  static int OnSetTermProp(int prop, void* value, void* user);
  static int OnPushLine(int cols, const VTermScreenCell* cells, void* user);
  static int OnPopLine(int cols, VTermScreenCell* cells, void* user);
  void KeepCursorInside();

  // The guard's output goes into libvterm.
  struct Input final : VtGuard::Sink {
    explicit Input(VtScreen& screen) : screen_(screen) {}
    void Bytes(const char* bytes, size_t count) override;
    void CursorRestored() override { screen_.KeepCursorInside(); }
    void HistoryErased() override { screen_.history_.clear(); }
    VtScreen& screen_;
  };
  static void OnOutput(const char* s, size_t len, void* user);
  void DrawCells(std::string& out, const VTermScreenCell* cells, int count);

  VTerm* vt_;
  VTermScreen* screen_;
  VTermState* state_;
  int rows_, cols_;
  bool alt_screen_ = false;
  bool cursor_visible_ = true;
  bool keep_scrolled_ = false;
  std::deque<std::string> scrolled_;
  // The rows above the screen, newest last, for a screen that grows back.
  static const size_t kMaxHistory = 300;
  std::deque<std::vector<VTermScreenCell>> history_;
  bool reverse_screen_ = false;  // DECSCNM: libvterm hands out cells flipped
  VtGuard guard_;
  Input input_{*this};
  ReplySink reply_ = nullptr;
  void* reply_user_ = nullptr;
};

}  // namespace zem
