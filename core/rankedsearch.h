// The screens' ranked pass with the number of ranges given. Host-only.
#pragma once
#include <stddef.h>

#include "core/search.h"

namespace zem {

// SearchDictionaryRanked over parts ranges read at the same time (an
// ordinary CP437 file; any other in one pass): 0 as many as the file's size
// is worth on this machine, 1 one pass.
SearchResult SearchDictionaryRankedIn(const SearchRequest& request, HitSink& sink,
                                      NearestTerms* nearest, size_t parts);

}  // namespace zem
