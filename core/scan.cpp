/*
 * Moves the reader past lines the target's scan rules out; an empty word or drained buffer skips
 * nothing.
 */
#include "core/scan.h"

namespace zem {

uint16_t SkipNonMatchingLines(LineReader& reader, const SkipPlan& plan) {
  if (plan.Word.Len == 0 || reader.Remaining == 0) return 0;
  uint16_t lines = 0;
  uint16_t stop = ScanUnread(reader, plan, lines);
  reader.Next = uint16_t(reader.Next + stop);
  reader.Remaining = uint16_t(reader.Remaining - stop);
  return lines;
}

}  // namespace zem
