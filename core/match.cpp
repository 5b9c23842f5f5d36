/*
 * Finds the bytes of a search word that are least common in dictionary text, and tests single
 * lines for the word. PlanSkipping ranks bytes through Rarity; LineMatches compares directly and
 * needs no plan.
 */
#include "core/match.h"

namespace zem {

namespace {

// Bytes of dictionary text, most frequent first; bytes not listed are rare.
const char kCommonBytes[] =
    " =e_n/ritsaholdcugmbfkwpzvyASBDKFGEMHPTRWLI-jNCVUZOqx.,\x81\x84\x94";

// The index in the list is the rank, higher being rarer: blank gives 0, "e" 2, "h" 11.
uint8_t Rarity(uint8_t c) {
  for (uint8_t i = 0; kCommonBytes[i]; ++i)
    if (uint8_t(kCommonBytes[i]) == c) return i;
  return 255;
}

}  // namespace

SkipPlan PlanSkipping(StrRef word, bool fromLineStart) {
  SkipPlan p = {word, fromLineStart, 0, 0, 0};
  for (uint8_t i = 1; i < word.Len; ++i)
    if (Rarity(uint8_t(word.Ptr[i])) > Rarity(uint8_t(word.Ptr[p.Rare1])))
      p.Rare1 = i;
  // Starts at a position other than Rare1; a word of one byte has both at 0. For "the" Rare1 is 1,
  // Rare2 0 and RarePair 0.
  p.Rare2 = p.Rare1 == 0 && word.Len > 1 ? 1 : 0;
  for (uint8_t i = 0; i < word.Len; ++i)
    if (i != p.Rare1 &&
        Rarity(uint8_t(word.Ptr[i])) > Rarity(uint8_t(word.Ptr[p.Rare2])))
      p.Rare2 = i;
  uint16_t best = 0;
  for (uint8_t i = 0; i + 1 < word.Len; ++i) {
    uint16_t r = uint16_t(Rarity(uint8_t(word.Ptr[i])) +
                          Rarity(uint8_t(word.Ptr[i + 1])));
    if (r > best) {
      best = r;
      p.RarePair = i;
    }
  }
  return p;
}

bool LineMatches(StrRef line, StrRef word, bool fromLineStart) {
  const uint8_t* l = reinterpret_cast<const uint8_t*>(line.Ptr);
  const uint8_t* w = reinterpret_cast<const uint8_t*>(word.Ptr);
  if (word.Len > line.Len) return word.Len == 0;
  if (fromLineStart) return BytesEqual(l, w, word.Len);
  for (uint16_t p = 0; p + word.Len <= line.Len; ++p)
    if (BytesEqual(l + p, w, word.Len)) return true;
  return false;
}

}  // namespace zem
