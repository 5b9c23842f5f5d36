// The configuration file ZEM.CFG in the current directory: its first line
// is the default dictionary path.
#pragma once
#include <stdint.h>

namespace zem {

enum class Edition : uint8_t { Standalone, Resident };
// Which program's message a missing ZEM.CFG shows; set by the front end.
extern Edition ConfigEdition;

// Fills Lookup.DefaultDictionaryPath from ZEM.CFG (first 40 characters of
// line 1). Without the file: clears the window, shows the edition's framed
// message and ends the program with exit code 0.
void ReadConfiguration();

}  // namespace zem
