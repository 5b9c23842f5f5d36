#include "core/ranking.h"

#include <string.h>

#include "core/matcher.h"

namespace zem {

namespace {
constexpr size_t kChunk = 256u << 10;
constexpr size_t kLeastChunk = 16u << 10;
constexpr size_t kLengthWord = 4;
}  // namespace

RankedHits::RankedHits(int ranks, uint64_t limit, size_t budget)
    : ranks_(ranks < 1 ? 1 : ranks > kMaxRanks ? kMaxRanks : ranks), limit_(limit),
      budget_(budget),
      // A small budget in smaller chunks: each group in use holds one.
      chunk_(budget / 16 > kChunk ? kChunk : budget / 16 < kLeastChunk ? kLeastChunk : budget / 16) {}

RankedHits::~RankedHits() {}

bool RankedHits::NeedsChunk(const Group& g, size_t length) const {
  return g.Chunks.empty() || g.Chunks.back().Size - g.Chunks.back().Used < kLengthWord + length;
}

void RankedHits::Store(Group& g, const char* line, size_t length) {
  const size_t need = kLengthWord + length;
  if (NeedsChunk(g, length)) {
    size_t size = need > chunk_ ? need : chunk_;
    if (size == chunk_ && !spare_.empty()) {
      g.Chunks.push_back(std::move(spare_.back()));
      spare_.pop_back();
      g.Chunks.back().Used = 0;
    } else {
      g.Chunks.push_back(Chunk{std::unique_ptr<char[]>(new char[size]), size, 0});
    }
    g.Bytes += size;
    held_ += size;
  }
  Chunk& c = g.Chunks.back();
  uint32_t len = uint32_t(length);
  memcpy(c.Data.get() + c.Used, &len, kLengthWord);
  memcpy(c.Data.get() + c.Used + kLengthWord, line, length);
  c.Used += need;
}

// Moves the largest group's lines from memory to its scratch file, after
// what it holds there already, so that each group stays in file order.
bool RankedHits::Spill() {
  Group* biggest = &groups_[0];
  for (int r = 1; r < ranks_; ++r)
    if (groups_[r].Bytes > biggest->Bytes) biggest = &groups_[r];
  return SpillGroup(*biggest);
}

// A line larger than the whole budget goes to the scratch file at once,
// after what its group holds in memory: memory holds no more than the
// budget however long the lines (with many searches at the same time,
// each with a share of the budget, a share per long line would add up).
bool RankedHits::SpillLine(Group& g, const char* line, size_t length) {
  if (!SpillGroup(g)) return false;
  const uint32_t len = uint32_t(length);
  if (!scratch_.Write(&len, kLengthWord) || !scratch_.Write(line, length)) return false;
  g.Spilled.back().Length += kLengthWord + length;
  scratch_size_ += kLengthWord + length;
  return true;
}

bool RankedHits::SpillGroup(Group& g) {
  Segment part{scratch_size_, 0};
  for (const Chunk& c : g.Chunks) {
    if (!scratch_.Write(c.Data.get(), c.Used)) return false;
    part.Length += c.Used;
  }
  scratch_size_ += part.Length;
  g.Spilled.push_back(part);
  held_ -= g.Bytes;
  g.Bytes = 0;
  for (Chunk& c : g.Chunks)
    if (c.Size == chunk_) spare_.push_back(std::move(c));
  std::vector<Chunk>().swap(g.Chunks);
  return true;
}

bool RankedHits::Add(RankKey key, const char* line, size_t length) {
  if (key >= ranks_) key = RankKey(ranks_ - 1);
  ++count_[key];
  if (limit_ != 0) {
    // The better ranks already fill the limit: this hit is never given out.
    uint64_t better = 0;
    for (int r = 0; r < key; ++r) better += count_[r];
    if (better >= limit_ || count_[key] > limit_ - better) return count_[0] < limit_;
  }
  if (kLengthWord + length > budget_) {
    if (SpillLine(groups_[key], line, length)) return limit_ == 0 || count_[0] < limit_;
    failed_ = true;
    return false;
  }
  // Room made first, so that memory never holds more than the budget.
  const size_t chunk = kLengthWord + length > chunk_ ? kLengthWord + length : chunk_;
  while (held_ > 0 && held_ + chunk > budget_ && NeedsChunk(groups_[key], length))
    if (!Spill()) {
      failed_ = true;
      return false;
    }
  Store(groups_[key], line, length);
  return limit_ == 0 || count_[0] < limit_;
}

bool RankedHits::GiveSpilled(Group& g, Out& out, uint64_t& given, bool& stop) {
  std::vector<char> buf(kChunk);
  for (const Segment& part : g.Spilled) {
    // The records of the segment, read a buffer at a time (a record may
    // lie across two reads).
    uint64_t next = part.Offset;
    const uint64_t end = part.Offset + part.Length;
    size_t have = 0, at = 0;
    for (;;) {
      uint32_t len = 0;
      if (have - at >= kLengthWord) memcpy(&len, buf.data() + at, kLengthWord);
      if (have - at < kLengthWord || have - at < kLengthWord + len) {
        if (next == end) {
          if (have != at) return false;
          break;
        }
        memmove(buf.data(), buf.data() + at, have - at);
        have -= at;
        at = 0;
        if (kLengthWord + len > buf.size()) buf.resize(kLengthWord + len);
        const size_t room = buf.size() - have;
        const long n =
            scratch_.ReadAt(buf.data() + have, end - next < room ? size_t(end - next) : room, next);
        if (n <= 0) return false;
        have += size_t(n);
        next += uint64_t(n);
        continue;
      }
      if ((limit_ != 0 && given >= limit_) || !out.Line(buf.data() + at + kLengthWord, len)) {
        stop = true;
        return true;
      }
      ++given;
      at += kLengthWord + len;
    }
  }
  return true;
}

bool RankedHits::GiveRank(int r, Out& out, uint64_t& given, bool& stop) {
  Group& g = groups_[r];
  if (!g.Spilled.empty() && !GiveSpilled(g, out, given, stop)) return false;
  if (stop) return true;
  for (const Chunk& c : g.Chunks) {
    for (size_t at = 0; at < c.Used;) {
      uint32_t len;
      memcpy(&len, c.Data.get() + at, kLengthWord);
      if ((limit_ != 0 && given >= limit_) || !out.Line(c.Data.get() + at + kLengthWord, len)) {
        stop = true;
        return true;
      }
      ++given;
      at += kLengthWord + len;
    }
  }
  return true;
}

bool RankedHits::ForEach(Out& out) {
  RankedHits* self = this;
  Out* to = &out;
  return ForEachOf(&self, &to, 1);
}

bool RankedHits::ForEachOf(RankedHits* const* parts, Out* const* outs, size_t n) {
  uint64_t given = 0;
  bool stop = false;
  const int ranks = n > 0 ? parts[0]->ranks_ : 0;
  for (int r = 0; r < ranks; ++r)
    for (size_t k = 0; k < n; ++k) {
      if (!parts[k]->GiveRank(r, *outs[k], given, stop)) return false;
      if (stop) return true;
    }
  return true;
}

namespace {
constexpr size_t kPortion = 64;  // lines a worker takes at a time
constexpr size_t kAlone = 1024;  // a smaller batch is ranked at once
constexpr unsigned kMostWorkers = 4;
}  // namespace

BatchRanker::~BatchRanker() {
  Wait();
  {
    std::lock_guard<std::mutex> hold(lock_);
    quit_ = true;
  }
  wake_.notify_all();
  for (std::thread& t : workers_) t.join();
}

void BatchRanker::Start() {
  started_ = true;
  const unsigned cores = std::thread::hardware_concurrency();
  const unsigned n = cores < 2 ? 0 : cores - 1 < kMostWorkers ? cores - 1 : kMostWorkers;
  for (unsigned k = 0; k < n; ++k) {
    try {
      workers_.emplace_back(&BatchRanker::Serve, this);
    } catch (const std::system_error&) {
      break;  // no thread to be had: fewer workers
    }
  }
}

void BatchRanker::Work() {
  for (;;) {
    const size_t from = next_.fetch_add(kPortion);
    if (from >= count_) return;
    const size_t to = from + kPortion < count_ ? from + kPortion : count_;
    for (size_t i = from; i < to; ++i) ranks_[i] = matcher_.RankOf(lines_[i].Text, lines_[i].Length);
  }
}

void BatchRanker::Serve() {
  uint64_t seen = 0;
  for (;;) {
    {
      std::unique_lock<std::mutex> hold(lock_);
      wake_.wait(hold, [&] { return quit_ || job_ != seen; });
      if (quit_) return;
      seen = job_;
    }
    Work();
    std::lock_guard<std::mutex> hold(lock_);
    if (--busy_ == 0) done_.notify_one();
  }
}

void BatchRanker::Begin(const Line* lines, uint8_t* ranks, size_t n) {
  if (!started_ && n >= kAlone) Start();
  if (workers_.empty() || n < kAlone) {
    for (size_t i = 0; i < n; ++i) ranks[i] = matcher_.RankOf(lines[i].Text, lines[i].Length);
    return;
  }
  {
    std::lock_guard<std::mutex> hold(lock_);
    lines_ = lines;
    ranks_ = ranks;
    count_ = n;
    next_.store(0);
    busy_ = workers_.size();
    ++job_;
  }
  wake_.notify_all();
}

void BatchRanker::Wait() {
  std::unique_lock<std::mutex> hold(lock_);
  done_.wait(hold, [&] { return busy_ == 0; });
}

}  // namespace zem
