#include "core/rangesearch.h"

#include <errno.h>
#include <string.h>
#include <unistd.h>

#include <new>
#include <system_error>
#include <thread>

#include "core/cp437text.h"
#include "core/matcher.h"
#include "core/searcher.h"

namespace zem {
namespace rangesearch {

namespace {

// A range is worth its thread from this size on.
constexpr uint64_t kLeastPart = 4u << 20;
// Each range holds a block of its own (and the ranking's share of memory).
constexpr size_t kMostParts = 12;

bool IsEnd(char c) { return c == '\r' || c == '\n'; }

// The start of the first line that begins at or after offset p (p > 0):
// after the first line end at or after p - 1 (both bytes of a CR LF), or
// the file's end. errno set and false on a read error.
bool NextLineStart(int fd, uint64_t p, uint64_t& start) {
  char buf[4096];
  uint64_t at = p - 1;
  bool afterCr = false;  // the byte before at was the CR of a line end
  for (;;) {
    const ssize_t n = pread(fd, buf, sizeof buf, off_t(at));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) {
      start = at;
      return true;
    }
    for (ssize_t i = 0; i < n; ++i) {
      if (afterCr) {
        start = at + uint64_t(i) + (buf[i] == '\n' ? 1 : 0);
        return true;
      }
      if (!IsEnd(buf[i])) continue;
      if (buf[i] == '\n') {
        start = at + uint64_t(i) + 1;
        return true;
      }
      afterCr = true;
    }
    at += uint64_t(n);
  }
}

}  // namespace

std::vector<uint64_t> Split(int fd, uint64_t size, size_t n) {
  if (n < 1) n = 1;
  std::vector<uint64_t> bounds(1, 0);
  for (size_t k = 1; k < n; ++k) {
    uint64_t start = 0;
    const uint64_t nominal = size / n * k + size % n * k / n;
    if (nominal <= bounds.back()) {
      start = bounds.back();
    } else if (!NextLineStart(fd, nominal, start)) {
      return {};
    }
    if (start < bounds.back()) start = bounds.back();
    bounds.push_back(start);
  }
  bounds.push_back(Searcher::kToEnd);
  return bounds;
}

size_t PartsFor(uint64_t size) {
  const unsigned cores = std::thread::hardware_concurrency();
  size_t n = cores < 1 ? 1 : cores;
  if (n > kMostParts) n = kMostParts;
  const uint64_t bySize = size / kLeastPart;
  if (bySize < n) n = bySize < 1 ? 1 : size_t(bySize);
  return n;
}

// One range: its searcher, and the sink that ranks its hits and offers its
// lines to its suggester while the search may still need suggestions.
class RangeSearch::Part : public LineSink {
 public:
  Part(RangeSearch& owner, size_t index, size_t budget)
      : owner_(owner), searcher_(owner.matcher_),
        hits_(kRankCodes, owner.request_.Limit, budget) {
    searcher_.CountLines(owner.request_.Numbered || owner.request_.CountLines);
    searcher_.ShareGrowth(&owner.growth_);
    if (owner.request_.Suggest)
      suggester_.reset(new suggest::Suggester(owner.request_.SuggestWord, uint32_t(index)));
  }

  bool Hit(const char* line, size_t length, uint64_t) override {
    ++found_;
    const uint8_t key = owner_.matcher_.RankOf(line, length);
    if (key < best_) best_ = key;
    if (suggester_ && (!owner_.request_.NeedTermHit || entry::GroupOfCode(key) <= entry::Group::Term))
      owner_.suggest_.store(false, std::memory_order_relaxed);
    if (owner_.request_.Utf8Lines) {
      held_.resize(3 * length + 1);
      char* end = Cp437ToUtf8(&held_[0], line, length);
      *end++ = '\n';
      return Keep(key, size_t(end - held_.data()));
    }
    if (!owner_.request_.Numbered) return hits_.Add(RankKey(key), line, length);
    const uint64_t number = searcher_.HitLine();
    held_.assign(reinterpret_cast<const char*>(&number), sizeof number);
    held_.append(line, length);
    return Keep(key, held_.size());
  }
  // Ranks the first n bytes of held_. The copy of a long line is given
  // back at once: a line longer than a block comes while the searcher
  // holds the growth slot, and its copy must be gone before the slot
  // passes to another range.
  bool Keep(uint8_t key, size_t n) {
    const bool more = hits_.Add(RankKey(key), held_.data(), n);
    if (held_.capacity() > kHeldKept) std::string().swap(held_);
    return more;
  }
  void Block(const char* text, size_t n) override {
    if (suggester_ && owner_.suggest_.load(std::memory_order_relaxed))
      suggester_->OfferLines(text, n);
  }

  // On its own thread: no exception may leave it. Memory that cannot be
  // had ends the range with ENOMEM.
  void Run(int fd, uint64_t begin, uint64_t end) {
    try {
      summary_ = searcher_.RunRange(fd, begin, end, *this);
    } catch (const std::bad_alloc&) {
      summary_.Error = ENOMEM;
    }
  }

  const SearchSummary& Summary() const { return summary_; }
  uint64_t Found() const { return found_; }
  uint8_t Best() const { return best_; }
  RankedHits& Hits() { return hits_; }
  const RankedHits& Hits() const { return hits_; }
  suggest::Suggester* Suggestions() { return suggester_.get(); }

 private:
  RangeSearch& owner_;
  Searcher searcher_;
  RankedHits hits_;
  std::unique_ptr<suggest::Suggester> suggester_;
  SearchSummary summary_;
  uint64_t found_ = 0;
  uint8_t best_ = kRankCodes;
  std::string held_;
  static constexpr size_t kHeldKept = 64u << 10;
};

RangeSearch::RangeSearch(Matcher& matcher, const Request& request)
    : matcher_(matcher), request_(request) {}

RangeSearch::~RangeSearch() {}

bool RangeSearch::Run(int fd, const std::vector<uint64_t>& bounds) {
  const size_t n = bounds.size() < 2 ? 0 : bounds.size() - 1;
  suggest_.store(request_.Suggest);
  parts_.clear();
  // The ranking's memory is shared out: all ranges together hold what one
  // pass would.
  const size_t budget = RankedHits::kMemoryBudget / (n < 1 ? 1 : n);
  try {
    for (size_t k = 0; k < n; ++k) parts_.emplace_back(new Part(*this, k, budget));
  } catch (const std::bad_alloc&) {
    parts_.clear();
    errno = ENOMEM;
    return false;
  }
  std::vector<std::thread> threads;
  size_t started = 0;
  for (size_t k = 1; k < n; ++k, ++started) {
    try {
      threads.reserve(n - 1);
      threads.emplace_back(&Part::Run, parts_[k].get(), fd, bounds[k], bounds[k + 1]);
    } catch (const std::exception&) {
      break;  // no thread to be had: the rest here, one after another
    }
  }
  if (n > 0) parts_[0]->Run(fd, bounds[0], bounds[1]);
  for (size_t k = 1 + started; k < n; ++k) parts_[k]->Run(fd, bounds[k], bounds[k + 1]);
  for (std::thread& t : threads) t.join();

  lines_before_.assign(n, 0);
  found_ = 0;
  best_ = kRankCodes;
  lines_ = 0;
  int error = 0;
  for (size_t k = 0; k < n; ++k) {
    const Part& p = *parts_[k];
    if (k > 0) lines_before_[k] = lines_before_[k - 1] + parts_[k - 1]->Summary().Lines;
    lines_ += p.Summary().Lines;
    found_ += p.Found();
    if (p.Best() < best_) best_ = p.Best();
    if (error == 0) error = p.Summary().Error;
  }
  if (error != 0) {
    errno = error;
    return false;
  }
  if (request_.Suggest && suggest_.load()) {
    try {
      suggestions_.reset(new suggest::Suggester(request_.SuggestWord));
      for (size_t k = 0; k < n; ++k) suggestions_->Merge(*parts_[k]->Suggestions());
    } catch (const std::bad_alloc&) {
      errno = ENOMEM;
      return false;
    }
  }
  return true;
}

uint64_t RangeSearch::Count(RankKey key) const {
  uint64_t count = 0;
  for (const auto& p : parts_) count += p->Hits().Count(key);
  return count;
}

bool RangeSearch::Failed() const {
  for (const auto& p : parts_)
    if (p->Hits().Failed()) return true;
  return false;
}

bool RangeSearch::ForEach(RankedHits::Out* const* outs) {
  std::vector<RankedHits*> hits;
  for (auto& p : parts_) hits.push_back(&p->Hits());
  return !Failed() && RankedHits::ForEachOf(hits.data(), outs, hits.size());
}

}  // namespace rangesearch
}  // namespace zem
