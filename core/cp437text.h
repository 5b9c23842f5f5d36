// Dictionary text for a UTF-8 terminal or pipe (host).
#pragma once
#include <stddef.h>

namespace zem {

// Code page 437 to UTF-8 by table: ASCII and the tab stay, control bytes
// become their CP437 glyphs (1Bh the arrow, 00h a blank), so that no
// dictionary line can send the terminal a control sequence. out has room
// for 3 * length bytes; returns the end of what was written.
char* Cp437ToUtf8(char* out, const char* text, size_t length);

}  // namespace zem
