/*
 * Keeps a cursor inside a rectangular window and turns written bytes into cell stores, row steps
 * and scrolls. The window rules count from 0 in absolute coordinates and reach the cells through
 * StoreCell and ScrollWindow, which the array-backed screen further down supplies.
 */
#include "platform/cellscreen.h"

namespace zem {

bool TextWindow::SetWindow(uint8_t left, uint8_t top, uint8_t right,
                           uint8_t bottom) {
  // Zero is refused before the subtractions below, which would wrap it to 255.
  if (left == 0 || top == 0 || right > kColumns || bottom > kRows ||
      left > right || top > bottom)
    return false;
  x_ = left_ = uint8_t(left - 1);
  y_ = top_ = uint8_t(top - 1);
  right_ = uint8_t(right - 1);
  bottom_ = uint8_t(bottom - 1);
  return true;
}

bool TextWindow::GotoXY(uint8_t column, uint8_t row) {
  if (column == 0 || row == 0) return false;
  // Summed as unsigned, not uint8_t: column 255 in a window starting at cell 79 gives 333 and is
  // refused instead of wrapping.
  unsigned x = left_ + column - 1u, y = top_ + row - 1u;
  if (x > right_ || y > bottom_) return false;
  x_ = uint8_t(x);
  y_ = uint8_t(y);
  return true;
}

void TextWindow::NextRow() {
  if (y_ < bottom_)
    ++y_;
  else
    ScrollWindow();
}

bool TextWindow::Write(uint8_t c) {
  switch (c) {
    case 7:
      return true;
    case 8:
      if (x_ > left_) --x_;
      return false;
    case 10:
      NextRow();
      return false;
    case 13:
      x_ = left_;
      return false;
  }
  StoreCell(x_, y_, c, Attr);
  // Wrapping is immediate, so a character in the window's last cell scrolls it at once.
  if (++x_ > right_) LineEnd();
  return false;
}

void TextWindow::LineEnd() {
  x_ = left_;
  NextRow();
}

void TextWindow::BlankWindow() {
  for (uint8_t y = top_; y <= bottom_; ++y)
    for (uint8_t x = left_; x <= right_; ++x) StoreCell(x, y, ' ', Attr);
}

void TextWindow::ClearWindow() {
  BlankWindow();
  x_ = left_;
  y_ = top_;
}

void TextWindow::ClearToEndOfRow() {
  for (uint8_t x = x_; x <= right_; ++x) StoreCell(x, y_, ' ', Attr);
}

void CellScreen::StoreCell(uint8_t x, uint8_t y, uint8_t c, uint8_t attr) {
  uint16_t i = Index(x, y);
  cells_[i] = c;
  cells_[i + 1] = attr;
}

void CellScreen::Set(uint8_t x, uint8_t y, uint8_t c, uint8_t attr) {
  if (x < 1 || y < 1 || x > kColumns || y > kRows) return;
  StoreCell(uint8_t(x - 1), uint8_t(y - 1), c, attr);
}

void CellScreen::ScrollWindow() {
  // Going from the top down reads each row before it is overwritten; a one-row window skips this
  // and is only blanked.
  for (uint8_t y = top_; y < bottom_; ++y)
    for (uint8_t x = left_; x <= right_; ++x) {
      uint16_t below = Index(x, uint8_t(y + 1));
      StoreCell(x, y, cells_[below], cells_[below + 1]);
    }
  for (uint8_t x = left_; x <= right_; ++x) StoreCell(x, bottom_, ' ', Attr);
}

void CellScreen::Fill(uint8_t c, uint8_t attr) {
  for (uint16_t i = 0; i < kImageSize; i += 2) {
    cells_[i] = c;
    cells_[i + 1] = attr;
  }
}

}  // namespace zem
