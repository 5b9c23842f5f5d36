// The numbered windows of the look-up screen and of the resident banner
// (one numbering for the whole program, 1-25).
#pragma once
#include <stdint.h>

namespace zem {

constexpr uint8_t InputWindowNumber = 1;   // the search-word field, rows 1-3
constexpr uint8_t OutputWindowNumber = 2;  // hits and key reference, 4-21
constexpr uint8_t InfoWindowNumber = 3;    // counts and messages, 22-24
constexpr uint8_t BannerWindowNumber = 4;  // zemtsr's banner at installation

// The interior of the OutputWindow (frame 1, 4 - 80, 21).
constexpr uint8_t OutputColumns = 78;
constexpr uint8_t OutputRows = 16;

}  // namespace zem
