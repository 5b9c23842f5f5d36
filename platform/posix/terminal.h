// The console of the native build on a POSIX terminal (termios and the
// terminal's terminfo description, no curses): the 80 x 25 cells of a DOS
// text screen, drawn with CP437 shown as Unicode; keys come back as DOS
// codes (characters in CP437, special keys as 0 + scan code).
#pragma once
#include <stdint.h>
#include "ui/console.h"

namespace zem {

// Takes over the terminal and returns the console. A missing or unknown
// terminal, or one smaller than 80 x 25, ends the process with a message on
// stderr and exit code 2 before anything is drawn.
ConsoleLayer* TerminalStart();

// Gives the terminal back (cooked mode, normal screen, visible cursor) and
// prints the rows of the last screen down to its last non-blank row, so the
// program's final output stays readable as it does on DOS. Does nothing when
// the terminal is not taken; safe to call more than once.
void TerminalShutdown();

}  // namespace zem
