/*
 * Alternates bulk skipping with reading and testing one line, so hits reach the sink in file order
 * and skipped lines still count as entries.
 */
#include "core/search.h"

#include "core/match.h"
#include "core/scan.h"

namespace zem {

SearchResult SearchDictionary(const SearchRequest& request, LineReader& reader,
                              ReaderMemory buffer, uint16_t size,
                              HitSink& sink) {
  SearchResult result = {0, 0, false, 0, 0};
  result.OpenStatus = reader.Open(request.Dictionary, size, buffer);
  if (!sink.Begin(result.OpenStatus)) {
    result.Refused = true;
    reader.Close();
    return result;
  }
  const StrRef word = request.Word;
  const bool fromLineStart = request.FromLineStart;
  const SkipPlan plan = PlanSkipping(word, fromLineStart);
  LineString line;
  line.Len = 0;
  do {
    result.Entries += SkipNonMatchingLines(reader, plan);
    Status status = reader.ReadLine(line);
    // Only this exit sets EndStatus; stopping at the hit limit leaves it 0.
    if (status != 0) {
      result.EndStatus = status;
      break;
    }
    ++result.Entries;
    StrRef current(line.Text, line.Len > 80 ? 80 : line.Len);
    // Skipping stops at a line that merely might match, such as one without a CR in the buffer, so
    // the test still decides.
    if (!LineMatches(current, word, fromLineStart)) continue;
    sink.Hit(current);
    ++result.Hits;
  } while (request.HitLimit == 0 || result.Hits < request.HitLimit);
  reader.Close();
  return result;
}

}  // namespace zem
