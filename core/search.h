// The search engine: one pass over a dictionary file, testing every line
// against the word in the request's mode and handing the hits to a sink.
// It knows no screen and no hit file; lookup/ shows what it finds.
#pragma once
#include <stdint.h>
#include "core/linereader.h"
#include "core/types.h"
#ifndef ZEM_DOS
#include <string>
#include <vector>
#endif

namespace zem {

struct SearchRequest {
  StrRef Word;
  bool FromLineStart;  // true: the line must begin with the word ("Eng")
  StrRef Dictionary;   // path of the dictionary file
  uint32_t HitLimit;   // the pass stops after this many hits; 0: no limit
};

// Receives what one pass finds.
class HitSink {
 public:
  // Called once, after the dictionary was opened (status 0) or could not
  // be (its status; the pass then reads nothing). Returns false to end
  // the pass here.
  virtual bool Begin(Status open_status) = 0;
  // One hit: the line as compared, cut to its first 80 characters.
  virtual void Hit(StrRef line) = 0;

 protected:
  ~HitSink() {}
};

struct SearchResult {
  Status OpenStatus;  // 0, or why the dictionary could not be opened
  Status EndStatus;   // what ended the reading: -1 end of file, a read
                      // error, or 0 when the hit limit or the sink did
  bool Refused;       // the sink's Begin ended the pass
  uint32_t Entries;   // lines read
  uint32_t Hits;
};

// Runs one pass with reader over its buffer of size bytes; the reader is
// closed again on return. A line longer than 80 characters is compared and
// handed out with its first 80.
SearchResult SearchDictionary(const SearchRequest& request, LineReader& reader,
                              ReaderMemory buffer, uint16_t size,
                              HitSink& sink);

#ifndef ZEM_DOS
// Host: the nearest terms a ranked pass gathered on its way for a word it
// did not find, so that SuggestionText need not read the list again.
struct NearestTerms {
  bool Gathered = false;  // the pass read every line for them
  std::vector<std::string> Terms;
};

// Host: the ranked pass. The word is matched the forgiving way (smart case,
// ae/oe/ue/ss, blank for "_") in every line of the file, and the best
// request.HitLimit hits (core/ranking.h) go to the sink in ranking order,
// each cut to its first 80 characters. Entries counts every line. With
// nearest, the pass also gathers the nearest terms while it has found
// nothing.
SearchResult SearchDictionaryRanked(const SearchRequest& request, HitSink& sink,
                                    NearestTerms* nearest = nullptr);

// Host: for a word the pass did not find, the nearest terms of the
// dictionary (core/suggest.h) as "Meinten Sie: Straße, Strafe?" in CP437,
// as many names as fit into width characters; empty when there are none
// (or the file cannot be read). The terms are those of nearest where the
// pass gathered them; otherwise the file is read for them.
void SuggestionText(const SearchRequest& request, char* out, uint8_t& length, uint8_t width,
                    const NearestTerms* nearest = nullptr);
#endif

}  // namespace zem
