// The red error box, the orderly program stop and the heap check.
#pragma once
#include <stdint.h>
#include "core/types.h"

namespace zem {

// " Nicht genügend Speicherplatz auf dem Heap. Programm wird abgebrochen!"
extern const char kHeapMessage[];

// Draws the box on rows 23-25 of the full screen (the caller has made the
// full screen the current window) and waits for ESC. Leaves the box on the
// screen and its colours active. Messages are cut to 74 characters, the
// most a box that stays on the screen can hold.
void ErrorBox(StrRef message);

// Shows the box without saving anything (works with a full screen image
// stack and an empty heap), then clears the screen in the attribute found
// at program start and ends the program with exit code 0.
[[noreturn]] void StopProgram(StrRef message);

// Stops the program with the heap message when no block of size bytes can
// be taken from the heap.
void EnsureHeap(uint32_t size);

}  // namespace zem
