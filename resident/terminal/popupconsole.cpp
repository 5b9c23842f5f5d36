/*
 * Puts a screen of cells on a terminal that a child program shares, and reads keys for it.
 * TakeInput is the one way in: it waits on the Passthrough, deals with a resize and gives the
 * bytes to the key decoder, while ReadKey, KeyPressed and Wait are built around it. Flush is the
 * way out for the cells, or for a single warning line when the terminal is too small. Show has to
 * succeed first, because Flush and Bell do nothing until shown_ is set.
 */
#include "resident/terminal/popupconsole.h"

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <time.h>
#include <unistd.h>

#include "platform/posix/cellview.h"
#include "platform/posix/cp437.h"
#include "platform/posix/runtime.h"
#include "resident/terminal/passthrough.h"

namespace zem {

namespace {

const int kColumns = CellScreen::kColumns, kRows = CellScreen::kRows;

// Monotonic, so that setting the system clock cannot stretch or cut short the deadline in Wait.
long NowMs() {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec * 1000L + now.tv_nsec / 1000000L;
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

// The division rounds down: 120 x 40 gives left 20 and top 7, with the odd row left over below.
// What was drawn before counts for nothing after a move, so both valid_ and the view's memory are
// dropped.
void PopupConsole::Place() {
  too_small_ = pass_.Rows() < kRows || pass_.Cols() < kColumns;
  // Centred: on a large terminal the look-up stands where the eye is, with
  // the child's screen around it.
  left_ = too_small_ ? 0 : (pass_.Cols() - kColumns) / 2;
  top_ = too_small_ ? 0 : (pass_.Rows() - kRows) / 2;
  valid_ = false;
  view_.Forget();
}

bool PopupConsole::Show(const std::string& typed_ahead) {
  if (!StartKeys()) return false;
  Place();
  shown_ = true;
  keys_.Feed(typed_ahead.data(), typed_ahead.size());
  return true;
}

void PopupConsole::Flush() {
  if (!shown_) return;
  if (too_small_) {
    // Written once for each Place, not again at every Flush.
    if (!valid_) {
      pass_.Write("\033[?25l" + TooSmallLine(pass_.Cols(), pass_.Rows()));
      valid_ = true;
    }
    return;
  }
  CellDiffPlace place;
  place.Left = left_;
  place.Top = top_;
  std::string out;
  view_.Update(screen_, CursorHidden(), place, out);
  if (!out.empty()) pass_.Write(out);
}

void PopupConsole::Written() {
  if (view_.UpdateDue()) Flush();
}

void PopupConsole::Bell() {
  if (shown_) pass_.Write(CellView::kBell);
}

void PopupConsole::Tone(uint16_t hertz) {
  if (view_.ToneRings(hertz)) {
    Flush();
    Bell();
  }
}

void PopupConsole::Wait(uint16_t milliseconds) {
  Flush();
  long end = NowMs() + milliseconds;
  // TakeInput returns early on a key or a resize, so the rest is worked out anew: 500 ms with a
  // key after 120 leaves 380. Such keys stay in keys_ for ReadKey.
  for (long left = milliseconds; left > 0; left = end - NowMs())
    TakeInput(int(left));
}

void PopupConsole::TimeOfDay(uint8_t& hours, uint8_t& minutes,
                             uint8_t& seconds, uint8_t& hundredths) {
  HostTimeOfDay(hours, minutes, seconds, hundredths);
}

// ---- Keys ------------------------------------------------------------------

bool PopupConsole::StartKeys() {
  // A failed start is remembered too and not tried again.
  if (keys_started_) return keys_ready_;
  keys_started_ = true;
  keys_ready_ = keys_.Start();
  return keys_ready_;
}

bool PopupConsole::TakeInput(int timeout_ms) {
  std::string bytes;
  bool resized = false;
  pass_.Wait(timeout_ms, bytes, resized);
  if (pass_.TerminalGone()) throw TerminalLost();
  if (resized) {
    // The order matters: new position, then the child's screen, then the pop-up over it. Flushing
    // earlier would let the child's screen cover the cells.
    Place();
    pass_.RedrawChildScreen();
    Flush();
  }
  // A resize alone counts as something having happened, so ReadKey does not take it for a
  // time-out.
  if (bytes.empty()) return resized;
  if (too_small_) return true;  // nothing to type into until it is large enough
  keys_.Feed(bytes.data(), bytes.size());
  return true;
}

uint8_t PopupConsole::ReadKey() {
  for (;;) {
    if (!too_small_ && !keys_.Empty()) return keys_.Pop(last_pasted_, last_glyph_);
    Flush();
    int limit = keys_.WaitLimitMs();
    // Only a finite wait that brought nothing is reported to the decoder; a negative limit cannot
    // run out.
    if (!TakeInput(limit) && limit >= 0) keys_.WaitRanOut();
  }
}

bool PopupConsole::KeyPressed() {
  if (!too_small_ && !keys_.Empty()) return true;
  TakeInput(0);
  // Both conditions are tested again, as TakeInput may have changed the size as well as the keys.
  return !too_small_ && !keys_.Empty();
}

}  // namespace zem
