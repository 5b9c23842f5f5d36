// The search pass on the look-up screen: the engine's hits into the output
// window (with the pauses) or into the hit file, the count and the
// messages into the info window.
#pragma once
#include <stdint.h>
#include "core/linereader.h"
#include "core/types.h"

namespace zem {

constexpr uint16_t ReaderBufferSize = 20480;
// The pass stops as soon as the hit count exceeds HitLimit (43 hits).
constexpr uint8_t HitLimit = 42;

// The reader every pass uses and its buffer; static data of the program.
extern LineReader LookupReader;
// On DOS the buffer is a far block from the heap (the program's segment has
// no room for it), so SearchStart must run once at program start, before
// anything else takes the heap; on the host it is a static array.
extern ReaderMemory ReaderBuffer;
// Initialises LookupReader and provides ReaderBuffer; stops the program
// with the heap message when there is no room for the buffer.
void SearchStart();

// Runs one pass over the dictionary file path with Lookup's word and
// modes. Needs the look-up screen's windows opened and a profile. Ends the
// program (exit code 0) after a framed message when the hit file cannot be
// created; a failing write into the hit file ends it with a run-time error
// on DOS, natively with the same framed message, exit code 101 and the
// partial file removed.
void SearchPass(StrRef path);

// Selects the info window and writes two blanks and the German text for a
// reader or file status code.
void ShowIoErrorText(Status code);

// "Suchzeit: ", the seconds since the last pass started (field of 6, two
// decimals) and "s " at the cursor; nothing when no time has passed.
void ShowSearchTime();

}  // namespace zem
