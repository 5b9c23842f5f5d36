// The host's search: a searcher reads a dictionary in blocks, lets the
// matcher pick the candidate lines and confirm them, and hands every hit,
// a whole line with its offset, to a sink. The sink decides what a hit
// means: a window of the screen, a hit file, the ranked output of the
// one-shot look-up.
//
// Lines end at CR, LF or CR LF; a Ctrl-Z at the very end of the file is the
// DOS end-of-text mark and no part of the last line. A line longer than
// kLongestLine is searched in its first kLongestLine bytes, the rest
// skipped.
#pragma once
#include <stddef.h>
#include <stdint.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

#include "core/matcher.h"

namespace zem {

class LineSink {
 public:
  // Before the first read; false ends the pass with nothing read.
  virtual bool Begin() { return true; }
  // One hit: the line without its line end, and the file offset of its
  // first byte. False ends the pass.
  virtual bool Hit(const char* line, size_t length, uint64_t offset) = 0;
  // After the hits of a run of whole lines (they end at a line end or the
  // file's end), the run itself: every line read passes here once, so a
  // sink may look at all of them without reading the file again. Not for
  // the part of a line beyond kLongestLine.
  virtual void Block(const char* text, size_t n) {}
  // After the last read (error: 0 or the errno value that ended the pass).
  virtual void Finish(int error) {}

 protected:
  ~LineSink() {}
};

struct SearchSummary {
  int Error = 0;       // 0, or the errno value of a failed read
  bool Stopped = false;  // the sink ended the pass
  uint64_t Lines = 0;  // lines read, when counted
};

// Memory beyond the usual block (for a line longer than it), shared by
// searchers that run at the same time: a searcher takes a slot before its
// block grows and gives it back once its block is back to the usual size,
// so that memory stays bounded however many run.
class GrowthGate {
 public:
  explicit GrowthGate(int slots) : free_(slots) {}
  void Take();
  void Give();

 private:
  std::mutex lock_;
  std::condition_variable freed_;
  int free_;
};

class Searcher {
 public:
  static constexpr size_t kLongestLine = 1u << 20;

  explicit Searcher(Matcher& matcher);
  ~Searcher();
  // countLines: also count every line read (the screens show the number).
  void CountLines(bool on) { count_lines_ = on; }
  // A block larger than the usual one only with a slot of gate.
  void ShareGrowth(GrowthGate* gate) { gate_ = gate; }
  // With CountLines, during LineSink::Hit: the number of the hit's line,
  // from 1.
  uint64_t HitLine() const { return hit_base_ + hit_count_ + 1; }

  // Reads fd to its end (or until the sink stops the pass).
  SearchSummary Run(int fd, LineSink& sink);
  // The same over the bytes [begin, end) of an ordinary file, with
  // pread(): begin is a line start, end one too or kToEnd (the file's end,
  // wherever it is by then). Offsets are the file's, HitLine counts from
  // begin.
  static constexpr uint64_t kToEnd = ~uint64_t(0);
  SearchSummary RunRange(int fd, uint64_t begin, uint64_t end, LineSink& sink);

 private:
  struct Filter;
  // The lines of [text, text + n), which ends at a line end or the file's
  // end; false when the sink stopped the pass.
  bool Lines(const char* text, size_t n, LineSink& sink);
  SearchSummary Pass(int fd, uint64_t begin, uint64_t end, bool ranged, LineSink& sink);
  bool FilteredLines(const char* text, size_t n, LineSink& sink);
  bool FoldedLines(const char* text, size_t n, LineSink& sink);
  bool Report(const char* text, size_t first, size_t last, LineSink& sink);
  void Plan();
  void Grow(size_t size);
  // Back to the usual block (kept bytes at its start stay), the slot given
  // back.
  void Shrink(size_t kept);

  Matcher& matcher_;
  MatchOptions options_;
  bool count_lines_ = false;
  GrowthGate* gate_ = nullptr;
  bool holding_ = false;  // a slot of gate_
  bool planned_ = false;
  bool stopped_ = false;
  uint64_t base_ = 0;  // file offset of the text Lines is looking at
  uint64_t lines_ = 0;
  // The line numbers of hits: the lines before the block Lines is looking
  // at, and those of the block up to hit_from_.
  uint64_t hit_base_ = 0, hit_count_ = 0;
  const char* hit_from_ = nullptr;
  bool after_cr_ = false;  // the last text Lines looked at ended with CR
  std::unique_ptr<Filter> filter_;
  std::unique_ptr<char[]> block_;
  size_t block_size_ = 0;
  std::unique_ptr<char[]> folded_;
  size_t folded_size_ = 0;
  std::vector<uint32_t> expansions_;
};

}  // namespace zem
