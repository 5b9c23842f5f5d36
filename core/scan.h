// The bulk scan of the search: skips, inside the reader's buffer, the whole
// lines that cannot match, and counts their line ends. One implementation
// per target: scan_host.cpp (SSE2/AVX2), scan_dos.cpp (string
// instructions on the far buffer).
//
// Each scan looks at the unread bytes d[0..n) of the reader, which begin at
// a line start, and returns stop, the start of the first line that might be
// a hit (or of the last line, which has no CR in the buffer), together with
// the number of CRs before stop. Every line before stop is a complete line
// of the buffer that cannot be a hit:
// - "All": the word does not occur in the line's raw bytes. The reader
//   hands out those bytes less a leading LF, cut to 255 and then to 80
//   characters, so no occurrence there means no hit either.
// - "Eng": the line's bytes after a leading LF do not begin with the word.
// An occurrence that would run past d[n - 1] lies in the last line or
// crosses a CR; only lines wholly inside the buffer are ever skipped.
#pragma once
#include <stdint.h>
#include "core/linereader.h"
#include "core/match.h"

namespace zem {

// Consumes, from the reader's unread bytes, the complete lines (ended by a
// CR inside the buffer) that cannot match the plan's non-empty word, up to
// the first line that might. Returns how many lines it consumed; the
// reader is left exactly as that many ReadLine calls would have left it.
uint16_t SkipNonMatchingLines(LineReader& reader, const SkipPlan& plan);

// The target's scan (scan_host.cpp, scan_dos.cpp) over the reader's
// unread bytes, which are not empty, for a non-empty word: returns stop
// and puts the CRs before it into lines.
uint16_t ScanUnread(const LineReader& reader, const SkipPlan& plan,
                    uint16_t& lines);

#ifndef ZEM_DOS
// Host: the scan takes 32 bytes a step with AVX2 when the processor has it
// (the start value), else 16 with SSE2; tests check both.
extern bool WideScan;
#endif

}  // namespace zem
