// The hit file of the "Dat" mode: named after the first 8 characters of
// the search word, always an ordinary file directly in the current
// directory, never one of the files the program itself uses.
#pragma once
#include "core/types.h"
#include "platform/textfile.h"

namespace zem {

// The name may stand for a hit file: no path separator, drive, wildcard,
// control character, blank or other character that DOS does not allow in
// a file name; at most one dot, not at its start (so neither "." nor
// ".."). The empty name is allowed: it stands for standard output.
bool HitFileNameAllowed(StrRef name);

// Creates the hit file for word anew (or empties an earlier one) as the
// pass over dictionary needs it. Returns non-zero, with no file touched,
// when the name is not allowed or names a device, a link, a FIFO or a file
// the program uses: the dictionary, ZEM.CFG, the help file, the program's
// own file and the profile's further files. Natively the file takes its
// lines as UTF-8 with LF (see TextFile), and a write into it that fails
// removes the file and calls write_failed (which ends the program); on DOS
// such a failure ends the program with the run-time error report.
Status CreateHitFile(TextFile& file, StrRef word, StrRef dictionary,
                     void (*write_failed)() = nullptr);

}  // namespace zem
