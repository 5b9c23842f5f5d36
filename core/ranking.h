// The hits of a ranked search, kept until the pass is over and then given
// out best first: by rank (the matcher's RankOf, lowest first), within a
// rank in file order. Memory stays bounded whatever the dictionary and the
// limit: the lines are kept in chunks of one arena per rank, and what
// exceeds the budget goes to a scratch file (the dictionary itself is
// never read twice, so a pipe works as well as a file).
#pragma once
#include <stddef.h>
#include <stdint.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/posix/blockread.h"

namespace zem {

class Matcher;

typedef uint8_t RankKey;

class RankedHits {
 public:
  // Bytes of kept lines (with their length words) held in memory.
  static constexpr size_t kMemoryBudget = 16u << 20;
  static constexpr int kMaxRanks = 112;  // the rank numbers of core/entry.h

  // limit: at most this many hits are given out (0: all of them); budget:
  // the bytes held in memory before the scratch file takes the rest.
  RankedHits(int ranks, uint64_t limit, size_t budget = kMemoryBudget);
  ~RankedHits();

  // Keeps a hit of rank key. Returns false when no later hit can be given
  // out any more (limit hits of the best rank are in), so the pass may
  // stop; false with Failed() when the scratch file cannot be written.
  bool Add(RankKey key, const char* line, size_t length);

  bool Failed() const { return failed_; }
  uint64_t Count(RankKey key) const { return count_[key]; }

  // Receives the kept hits.
  class Out {
   public:
    // False: no more lines wanted.
    virtual bool Line(const char* line, size_t length) = 0;

   protected:
    ~Out() {}
  };
  // Gives out the kept hits, best first, up to the limit. False when the
  // scratch file could not be read back.
  bool ForEach(Out& out);
  // The same for the hits of several parts of one dictionary, ranked
  // apart (each with the same ranks and limit, part k to outs[k]): within a
  // rank those of part 0 first, then part 1's, and so on.
  static bool ForEachOf(RankedHits* const* parts, Out* const* outs, size_t n);

 private:
  struct Chunk {
    std::unique_ptr<char[]> Data;
    size_t Size, Used;
  };
  // A part of the scratch file: [Offset, Offset + Length).
  struct Segment {
    uint64_t Offset, Length;
  };
  struct Group {
    std::vector<Chunk> Chunks;
    size_t Bytes = 0;  // held in memory
    // The group's earlier hits, when memory ran out, in the scratch file.
    std::vector<Segment> Spilled;
  };
  void Store(Group& g, const char* line, size_t length);
  bool NeedsChunk(const Group& g, size_t length) const;
  bool Spill();
  bool SpillGroup(Group& g);
  bool SpillLine(Group& g, const char* line, size_t length);
  bool GiveSpilled(Group& g, Out& out, uint64_t& given, bool& stop);
  // The hits of rank r; stop once the limit is reached or out wants no
  // more.
  bool GiveRank(int r, Out& out, uint64_t& given, bool& stop);

  int ranks_;
  uint64_t limit_;
  size_t budget_;
  size_t chunk_;  // the usual size of a chunk
  ScratchFile scratch_;  // what the groups spilled, one part after another
  uint64_t scratch_size_ = 0;
  std::vector<Chunk> spare_;  // emptied by a spill, for reuse
  size_t held_ = 0;  // bytes in memory, all groups
  bool failed_ = false;
  uint64_t count_[kMaxRanks] = {};  // hits found of each rank
  Group groups_[kMaxRanks];
};

// Ranks batches of hits on other processors while the caller goes on
// searching: the ranking costs far more than finding a hit. The workers
// start with the first large batch; a small one, or any without them, is
// ranked at once.
class BatchRanker {
 public:
  struct Line {
    const char* Text;
    size_t Length;
  };
  explicit BatchRanker(const Matcher& matcher) : matcher_(matcher) {}
  ~BatchRanker();
  BatchRanker(const BatchRanker&) = delete;
  BatchRanker& operator=(const BatchRanker&) = delete;

  // Starts ranking: ranks[i] becomes the matcher's RankOf of lines[i],
  // i < n; both stay untouched by the caller until Wait. One batch at a
  // time.
  void Begin(const Line* lines, uint8_t* ranks, size_t n);
  // Until the ranks of the batch begun last are in.
  void Wait();

 private:
  void Start();
  void Work();
  void Serve();

  const Matcher& matcher_;
  bool started_ = false;
  std::vector<std::thread> workers_;
  std::mutex lock_;
  std::condition_variable wake_, done_;
  uint64_t job_ = 0;  // which block the workers are asked for
  bool quit_ = false;
  size_t busy_ = 0;  // workers still at the current block
  const Line* lines_ = nullptr;
  uint8_t* ranks_ = nullptr;
  size_t count_ = 0;
  std::atomic<size_t> next_{0};
};

}  // namespace zem
