#include "resident/terminal/popupconsole.h"

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <time.h>
#include <unistd.h>

#include "platform/posix/celldiff.h"
#include "platform/posix/cp437.h"
#include "platform/posix/runtime.h"
#include "resident/terminal/passthrough.h"

namespace zem {

namespace {

const int kColumns = CellScreen::kColumns, kRows = CellScreen::kRows;
// How long a beginning of a key sequence waits for the rest ($ESCDELAY
// overrides it).
int EscapeDelayMs() {
  const char* env = getenv("ESCDELAY");
  int ms = env ? atoi(env) : 0;
  return ms > 0 && ms < 10000 ? ms : 25;
}

long NowMs() {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec * 1000L + now.tv_nsec / 1000000L;
}

void AddMove(std::string& out, int row, int col) {
  char move[40];
  snprintf(move, sizeof move, "\033[%d;%dH", row + 1, col + 1);
  out += move;
}

}  // namespace

std::string TooSmallLine(int cols, int rows) {
  char text[160];
  snprintf(text, sizeof text,
           "\033[0m\033[H\033[2K\033[7m ZEM: Das Terminal muss mindestens "
           "80x25 Zeichen groß sein (jetzt %dx%d). \033[0m",
           cols, rows);
  return text;
}

void PopupConsole::Place() {
  too_small_ = pass_.Rows() < kRows || pass_.Cols() < kColumns;
  // Centred: on a large terminal the look-up stands where the eye is, with
  // the child's screen around it.
  left_ = too_small_ ? 0 : (pass_.Cols() - kColumns) / 2;
  top_ = too_small_ ? 0 : (pass_.Rows() - kRows) / 2;
  valid_ = false;
}

bool PopupConsole::Show(const std::string& typed_ahead) {
  if (!StartKeys()) return false;
  Place();
  shown_ = true;
  last_flush_ms_ = NowMs();
  keys_.Feed(typed_ahead.data(), typed_ahead.size());
  return true;
}

void PopupConsole::Flush() {
  last_flush_ms_ = NowMs();
  if (!shown_) return;
  std::string out = "\033[?25l";
  if (too_small_) {
    if (!valid_) {
      out += TooSmallLine(pass_.Cols(), pass_.Rows());
      valid_ = true;
      pass_.Write(out);
    }
    return;
  }
  const uint8_t* cells = screen_.Cells();
  CellDiffPlace place;
  place.Left = left_;
  place.Top = top_;
  DrawCellDiff(cells, valid_ ? shown_cells_ : nullptr, kRows, kColumns, place, out);
  memcpy(shown_cells_, cells, sizeof shown_cells_);
  valid_ = true;
  if (!CursorHidden()) {
    AddMove(out, top_ + screen_.CursorY() - 1, left_ + screen_.CursorX() - 1);
    out += "\033[?25h";
  }
  pass_.Write(out);
}

void PopupConsole::Written() {
  if (NowMs() - last_flush_ms_ >= 50) Flush();
}

void PopupConsole::Bell() {
  if (shown_) pass_.Write("\a");
}

void PopupConsole::Tone(uint16_t hertz) {
  // No speaker to tune: one bell per tone.
  if (!sounding_ && hertz != 0) {
    Flush();
    Bell();
  }
  sounding_ = true;
}

void PopupConsole::Wait(uint16_t milliseconds) {
  Flush();
  long end = NowMs() + milliseconds;
  for (long left = milliseconds; left > 0; left = end - NowMs())
    TakeInput(int(left));
}

void PopupConsole::TimeOfDay(uint8_t& hours, uint8_t& minutes,
                             uint8_t& seconds, uint8_t& hundredths) {
  HostTimeOfDay(hours, minutes, seconds, hundredths);
}

// ---- Keys ------------------------------------------------------------------

bool PopupConsole::StartKeys() {
  if (keys_started_) return keys_ready_;
  keys_started_ = true;
  keys_ready_ = keys_.Start();
  return keys_ready_;
}

void PopupConsole::TakeInput(int timeout_ms) {
  std::string bytes;
  bool resized = false;
  pass_.Wait(timeout_ms, bytes, resized);
  if (pass_.TerminalGone()) throw TerminalLost();
  if (resized) {
    Place();
    pass_.RedrawChildScreen();
    Flush();
  }
  if (bytes.empty()) return;
  if (too_small_) return;  // nothing to type into until it is large enough
  keys_.Feed(bytes.data(), bytes.size());
}

uint8_t PopupConsole::ReadKey() {
  for (;;) {
    if (!too_small_ && !keys_.Empty()) return keys_.Pop(last_pasted_, last_glyph_);
    Flush();
    // A beginning of a key sequence waits the escape delay for the rest;
    // a paste whose end mark is lost ends after half a second.
    if (keys_.Holding()) {
      TakeInput(EscapeDelayMs());
      if (keys_.Holding() && keys_.Empty()) keys_.Timeout();
    } else if (keys_.Pasting()) {
      TakeInput(500);
      if (keys_.Empty() && !keys_.Holding()) keys_.SetPasting(false);
    } else {
      TakeInput(-1);
    }
  }
}

bool PopupConsole::KeyPressed() {
  if (!too_small_ && !keys_.Empty()) return true;
  TakeInput(0);
  return !too_small_ && !keys_.Empty();
}

}  // namespace zem
