// The settings of the look-up cycle, kept for the whole run.
#pragma once
#include "core/types.h"

namespace zem {

struct LookupState {
  ShortString<80> SearchWord;
  ShortString<40> DictionaryPath;         // the file the next pass reads
  ShortString<40> DefaultDictionaryPath;  // the path from ZEM.CFG
  bool MatchFromLineStart;                // true "Eng", false "All"
  bool HitsToFile;                        // true "Dat", false "Mon"
  uint8_t LastKey;                        // key that last ended the field
  uint32_t PassStartTime;  // hundredths of a second since midnight
#ifndef ZEM_DOS
  // The host ranks the hits (lookup/searchpass.h); true: the first hits in
  // file order, byte for byte, as the DOS programs show them.
  bool FileOrder;
#endif
};

extern LookupState Lookup;  // static, zeroed at start

}  // namespace zem
