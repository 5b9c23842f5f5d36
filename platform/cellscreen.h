// The 80 x 25 text screen as the consoles see it: a text window, a cursor
// and an active attribute, with the rules every console follows (corners
// checked, cursor moves relative to the window, wrapping at the right edge,
// scrolling past the last row, the control bytes 7, 8, 10 and 13).
//
// TextWindow holds the rules and leaves the cells to its owner: the DOS
// console keeps them in video memory, CellScreen in an array of its own that
// the terminal and the test console draw from. Both targets compile this;
// it uses nothing above the platform.
#pragma once
#include <stdint.h>

namespace zem {

class TextWindow {
 public:
  static const uint8_t kColumns = 80;
  static const uint8_t kRows = 25;

  // Absolute, 1-based: the window and the cursor inside it.
  uint8_t Left() const { return uint8_t(left_ + 1); }
  uint8_t Top() const { return uint8_t(top_ + 1); }
  uint8_t Right() const { return uint8_t(right_ + 1); }
  uint8_t Bottom() const { return uint8_t(bottom_ + 1); }
  uint8_t CursorX() const { return uint8_t(x_ + 1); }
  uint8_t CursorY() const { return uint8_t(y_ + 1); }

  // Makes the rectangle the window and puts the cursor on its first cell;
  // false (nothing changed) for corners outside the screen or crossed.
  bool SetWindow(uint8_t left, uint8_t top, uint8_t right, uint8_t bottom);
  // Cursor relative to the window; false (cursor kept) outside it.
  bool GotoXY(uint8_t column, uint8_t row);
  uint8_t WhereX() const { return uint8_t(x_ - left_ + 1); }
  uint8_t WhereY() const { return uint8_t(y_ - top_ + 1); }

  uint8_t Attr = 0x07;  // the attribute of everything written

  // Writes c at the cursor and moves on. 7 writes nothing and returns true:
  // the caller sounds the bell. 8 steps back within the row, 10 goes down a
  // row, 13 to the window's left edge.
  bool Write(uint8_t c);
  void LineEnd();         // first column of the next row
  void ClearWindow();     // blanks in Attr, cursor to the first cell
  void ClearToEndOfRow(); // from the cursor; the cursor stays

 protected:
  ~TextWindow() {}
  // x and y from 0 (as the video BIOS counts); never outside the screen.
  virtual void StoreCell(uint8_t x, uint8_t y, uint8_t c, uint8_t attr) = 0;
  // Moves the window's rows up by one and blanks its last row in Attr.
  virtual void ScrollWindow() = 0;
  // Blanks the whole window in Attr.
  virtual void BlankWindow();

  // The window's corners and the cursor, absolute and counted from 0.
  uint8_t left_ = 0, top_ = 0, right_ = kColumns - 1, bottom_ = kRows - 1;
  uint8_t x_ = 0, y_ = 0;

 private:
  void NextRow();
};

// The rules over an array of cells (character, then attribute, row by row:
// the layout of a screen image).
class CellScreen final : public TextWindow {
 public:
  static const uint16_t kImageSize = kColumns * kRows * 2;

  // Blank cells in attribute 07h, full-screen window, cursor at (1, 1).
  CellScreen() { Fill(' ', 0x07); }

  // Absolute, 1-based.
  uint8_t Char(uint8_t x, uint8_t y) const {
    return cells_[Index(uint8_t(x - 1), uint8_t(y - 1))];
  }
  uint8_t CellAttr(uint8_t x, uint8_t y) const {
    return cells_[Index(uint8_t(x - 1), uint8_t(y - 1)) + 1];
  }
  const uint8_t* Cells() const { return cells_; }

  // One cell at an absolute position: no cursor move, no wrap, no scroll.
  // A position outside the screen is ignored.
  void Set(uint8_t x, uint8_t y, uint8_t c, uint8_t attr);
  void Fill(uint8_t c, uint8_t attr);
  // The cells as one screen image of kImageSize bytes, for block copies.
  uint8_t* Image() { return cells_; }

 protected:
  void StoreCell(uint8_t x, uint8_t y, uint8_t c, uint8_t attr) override;
  void ScrollWindow() override;

 private:
  static uint16_t Index(uint8_t x, uint8_t y) {  // from 0
    return uint16_t((y * kColumns + x) * 2);
  }
  uint8_t cells_[kImageSize];
};

}  // namespace zem
