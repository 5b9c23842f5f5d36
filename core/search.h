// The search pass: one pass over the dictionary file, testing every line
// against Lookup.SearchWord, hits into the output window or the hit file,
// the count into the info window.
#pragma once
#include <stdint.h>
#include "core/linereader.h"
#include "core/types.h"

namespace zem {

constexpr uint16_t ReaderBufferSize = 20480;
// The pass stops as soon as the hit count exceeds HitLimit (43 hits).
constexpr uint8_t HitLimit = 42;
// Window numbers of the look-up screen.
constexpr uint8_t OutputWindowNumber = 2;
constexpr uint8_t InfoWindowNumber = 3;

// The reader every pass uses and its buffer; static data, the front end
// calls LookupReader.Init() at start.
extern LineReader LookupReader;
// On DOS the buffer is a far block from the heap (the program's segment has
// no room for it), so SearchStart must run once at program start, before
// anything else takes the heap; on the host it is a static array.
extern ReaderMemory ReaderBuffer;
// Initialises LookupReader and provides ReaderBuffer; stops the program
// with the heap message when there is no room for the buffer.
void SearchStart();

// The resident edition ends each line of the "cannot write the hit file"
// box with one blank.
extern bool HitFileBoxPadded;

// Runs one pass over the dictionary file path. Needs the look-up screen's
// windows opened. Ends the program (exit code 0) after a framed message
// when the hit file cannot be created; a failing write into the hit file
// ends it with a run-time error.
void SearchPass(StrRef path);

// Selects the info window and writes two blanks and the German text for a
// reader or file status code.
void ShowIoErrorText(Status code);

// "Suchzeit: ", the seconds since the last pass started (field of 6, two
// decimals) and "s " at the cursor; nothing when no time has passed.
void ShowSearchTime();

// ---- The line test and the bulk scan (also used by the tests) ----------

// The line (already cut to 80 characters) is a hit: it begins with the
// word (fromLineStart) or holds it anywhere. An empty word matches always.
bool LineMatches(StrRef line, StrRef word, bool fromLineStart);

// What the bulk scan looks for, worked out once per pass: the word, the
// mode, and the word's bytes that are rarest in dictionary text.
struct SkipPlan {
  StrRef Word;
  bool FromLineStart;
  uint8_t Rare1, Rare2;  // positions of the two rarest bytes
  uint8_t RarePair;      // position of the rarest pair of neighbours
};
SkipPlan PlanSkipping(StrRef word, bool fromLineStart);

// Consumes, from the reader's unread bytes, the complete lines (ended by a
// CR inside the buffer) that cannot match the plan's non-empty word, up to
// the first line that might. Returns how many lines it consumed; the
// reader is left exactly as that many ReadLine calls would have left it.
uint16_t SkipNonMatchingLines(LineReader& reader, const SkipPlan& plan);

#ifndef ZEM_DOS
// Host: the scan takes 32 bytes a step with AVX2 when the processor has it
// (the start value), else 16 with SSE2; tests check both.
extern bool WideScan;
#endif

}  // namespace zem
