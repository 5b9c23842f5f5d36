// Text from a file, the environment or the command line, made safe to show
// in a message on the terminal: control characters become visible the way
// cat -v shows them, so that no such text can move the cursor, set the
// window title or clear the screen.
#pragma once
#include <string>

namespace zem {

// UTF-8 in, UTF-8 out. C0 controls and DEL become ^@ ... ^_ and ^? (the
// line feed too: a message stays one line; the tab stays), C1 controls
// (U+0080-U+009F) M-^@ ... M-^_, and a byte that is no part of valid UTF-8
// M- and the byte without its top bit (M-^[ for 9Bh). Everything else
// stays as it is.
std::string Visible(const std::string& text);

}  // namespace zem
