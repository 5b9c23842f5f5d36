// The terminal's description for the native consoles: the key sequences
// it sends and the strings that switch its modes (alternate screen, keypad,
// cursor), from terminfo. libtinfo is loaded with dlopen when a console
// first asks for the description, not when the program starts: zem's
// one-shot look-up, which draws no screen, loads no terminal library at
// all. Where libtinfo cannot be loaded, a built-in description of xterm
// stands in, the form nearly every terminal emulator of today speaks
// (TERM=dumb keeps its meaning: a terminal that cannot place the cursor).
#pragma once
#include <string>

namespace zem {
namespace terminfo {

enum class Source { kNone, kLibrary, kBuiltIn };

// Loads the description of the terminal named term (null: $TERM) on the
// descriptor fd. False, with the description loaded before kept, when
// libtinfo knows no such terminal, or, without libtinfo, for an empty name.
bool Load(const char* term, int fd);
// The built-in description: xterm's, or none of the strings for "dumb".
void UseBuiltIn(const char* term);
// Where the description in use came from.
Source Loaded();

// A string capability without its padding marks ($<5>); empty when the
// description has none.
std::string String(const char* name);
// A numeric capability (colors, lines, cols); -1 when absent.
int Number(const char* name);

}  // namespace terminfo
}  // namespace zem
