// The configuration file ZEM.CFG in the current directory: its first line
// is the default dictionary path.
#pragma once
#include "core/types.h"

namespace zem {

// Reads the first 40 characters of ZEM.CFG's first line into path and
// returns 0; returns the open status when there is no readable ZEM.CFG
// (path is then left alone). What the program does then is the front
// end's affair. A read or close error after the open ends the program
// with a run-time error.
Status ReadConfiguration(ShortString<40>& path);

}  // namespace zem
