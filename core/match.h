// The line test of the search, and the plan the bulk scans work from: the
// word's bytes that are rarest in dictionary text.
#pragma once
#include <stdint.h>
#include "core/types.h"

namespace zem {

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

// a[0 .. n) equals b[0 .. n).
inline bool BytesEqual(const uint8_t* a, const uint8_t* b, uint16_t n) {
  for (uint16_t i = 0; i < n; ++i)
    if (a[i] != b[i]) return false;
  return true;
}

}  // namespace zem
