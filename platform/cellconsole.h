// A console over a CellScreen: the window, cursor and text operations of the
// console boundary done on the cells, for the consoles whose screen is an
// array (the terminal, which shows the cells, and the test console). What
// reaches the outside world (keys, the bell, tones, time, the equipment
// word) is left to the console built on it.
#pragma once
#include <stdint.h>
#include "platform/cellscreen.h"
#include "ui/console.h"

namespace zem {

class CellConsole : public ConsoleLayer {
 public:
  void SetTextWindow(uint8_t left, uint8_t top, uint8_t right,
                     uint8_t bottom) override {
    screen_.SetWindow(left, top, right, bottom);
  }
  void GotoXY(uint8_t column, uint8_t row) override {
    screen_.GotoXY(column, row);
  }
  uint8_t WhereX() override { return screen_.WhereX(); }
  uint8_t WhereY() override { return screen_.WhereY(); }
  void WriteChar(uint8_t c) override;
  void LineEnd() override;
  void ClearWindow() override;
  void ClearToEndOfRow() override { screen_.ClearToEndOfRow(); }
  uint8_t TextAttr() override { return screen_.Attr; }
  void SetTextAttr(uint8_t attr) override { screen_.Attr = attr; }
  void RestoreStartAttr() override { screen_.Attr = start_attr_; }
  void ReadScreen(FarPtr image) override;
  void WriteScreen(FarPtr image) override;
  void PutCell(uint8_t column, uint8_t row, uint8_t c, uint8_t attr) override {
    screen_.Set(column, row, c, attr);
  }
  void GetCursorShape(uint8_t& start, uint8_t& end) override {
    start = shape_start_;
    end = shape_end_;
  }
  void SetCursorShape(uint8_t start, uint8_t end) override {
    shape_start_ = start;
    shape_end_ = end;
  }

  const CellScreen& Screen() const { return screen_; }
  bool CursorHidden() const { return (shape_start_ & 0x20) != 0; }

 protected:
  ~CellConsole() {}
  // Character 7 was written.
  virtual void Bell() = 0;
  // After text, a line end or a clear: a console that shows the cells may
  // bring the view up to date.
  virtual void Written() {}

  CellScreen screen_;
  uint8_t start_attr_ = 0x07;
  uint8_t shape_start_ = 6, shape_end_ = 7;
};

}  // namespace zem
