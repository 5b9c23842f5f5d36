// The ranked search of an ordinary file in parts read at the same time:
// the file is cut into ranges at line starts, and each range has its own
// thread, searcher, ranking and suggester (the speculative suggestions for
// a miss, offered every line while the pass still may need them, so that
// the list is read once). The results come out as one pass in file order
// would give them: the hits by rank, within a rank in file order, their
// line numbers counted from the file's start. Host-only.
#pragma once
#include <stddef.h>
#include <stdint.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "core/entry.h"
#include "core/ranking.h"
#include "core/searcher.h"
#include "core/suggest.h"

namespace zem {

class Matcher;

namespace rangesearch {

// The starts of n ranges of the file open on fd (ordinary, of size bytes):
// n + 1 offsets, the first 0, the last Searcher::kToEnd; each inner one
// the start of the first line that begins at or after k × size / n (never
// between the CR and the LF of a line end), none smaller than the one
// before; size where no line begins any more. Empty on a read error
// (errno set).
std::vector<uint64_t> Split(int fd, uint64_t size, size_t n);

// How many ranges a file of size bytes is worth on this machine: 1 on one
// processor or a small file.
size_t PartsFor(uint64_t size);

struct Request {
  uint64_t Limit = 0;        // hits given out at most (0: all)
  bool Numbered = false;     // each kept line begins with its line number
  // Each line kept as its UTF-8 form and a line feed, as it is printed
  // (the ranges convert at the same time; not with Numbered).
  bool Utf8Lines = false;
  bool Suggest = false;      // suggestions while they may be needed
  std::string SuggestWord;   // the word suggestions are for
  // Suggestions are needed no more after any hit (false) or after one
  // of group Term or better (true).
  bool NeedTermHit = false;
  bool CountLines = false;   // every range counts its lines (Lines)
};

class RangeSearch {
 public:
  RangeSearch(Matcher& matcher, const Request& request);
  ~RangeSearch();

  // Searches the ranges bounds[k] .. bounds[k + 1] of fd, one thread each.
  // False on a read error (errno set), or with errno ENOMEM when memory
  // ran out (one pass may still do with less).
  bool Run(int fd, const std::vector<uint64_t>& bounds);

  uint64_t Found() const { return found_; }
  // The best group found (Elsewhere when nothing was).
  entry::Group Best() const { return entry::GroupOfCode(best_); }
  // False when a scratch file failed.
  bool Failed() const;

  // Gives out the kept hits, best first, up to the limit: those of range k
  // to outs[k] (with Numbered, their numbers count from range k's start:
  // LinesBefore(k) lines lie before it). False when a scratch file failed.
  bool ForEach(RankedHits::Out* const* outs);
  size_t Parts() const { return parts_.size(); }
  uint64_t LinesBefore(size_t k) const { return lines_before_[k]; }
  // With Numbered or CountLines: the lines of all ranges.
  uint64_t Lines() const { return lines_; }
  // The hits of rank key in all ranges.
  uint64_t Count(RankKey key) const;

  // With Suggest, when suggestions turned out to be needed (and so every
  // line was offered): the suggester of all ranges together; else null.
  const suggest::Suggester* Suggestions() const { return suggestions_.get(); }

 private:
  class Part;
  Matcher& matcher_;
  Request request_;
  std::atomic<bool> suggest_{false};  // suggestions may still be needed
  GrowthGate growth_{1};  // one range at a time with a line longer than a block
  std::vector<std::unique_ptr<Part>> parts_;
  std::vector<uint64_t> lines_before_;
  uint64_t lines_ = 0;
  uint64_t found_ = 0;
  uint8_t best_ = kRankCodes;
  std::unique_ptr<suggest::Suggester> suggestions_;
  static constexpr uint8_t kRankCodes = uint8_t(entry::kRankCodes);
};

}  // namespace rangesearch
}  // namespace zem
