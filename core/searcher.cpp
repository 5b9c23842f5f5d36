#include "core/searcher.h"

#include <errno.h>
#include <string.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include <algorithm>

#include "platform/posix/blockread.h"

namespace zem {

namespace {

bool IsEnd(char c) { return c == '\r' || c == '\n'; }

// Testing a candidate line costs about as much as folding six lines.
constexpr double kWorthIt = 0.15;
constexpr int kPairAnchor = -1;

}  // namespace

// Which lines are worth the matcher's test: when one byte (or one pair of
// neighbouring bytes) that every matching line holds is rare in the
// dictionary (a rare word, or one that occurs nowhere), only the lines
// holding it are tested. The anchor is chosen on the first block; whether
// it pays is seen anew in every block.
struct Searcher::Filter {
  int Anchors = 0;  // 0: fold whole blocks; 1-4 anchor bytes; or a pair
  double LineLength = 40;  // bytes a line, on average
  uint8_t Anchor[4] = {0, 0, 0, 0};
#if defined(__x86_64__)
  const bool Wide = __builtin_cpu_supports("avx2");
  size_t WideFind(const char* text, size_t p, size_t n, bool pair) const;
#endif
  size_t FindPair(const char* text, size_t p, size_t n, bool wide = true) const;
  size_t FindAnchor(const char* text, size_t p, size_t n, bool wide = true) const;
  size_t Find(const char* text, size_t p, size_t n) const {
    return Anchors == kPairAnchor ? FindPair(text, p, n) : FindAnchor(text, p, n);
  }
};

#if defined(__x86_64__)
// AVX2, 64 bytes a step: the same searches as FindPair and FindAnchor up
// to where fewer bytes are left; they do the rest. No lambdas here: they
// would not be compiled for AVX2.
__attribute__((target("avx2"))) size_t Searcher::Filter::WideFind(const char* text, size_t p,
                                                                   size_t n, bool pair) const {
  const __m256i a0 = _mm256_set1_epi8(char(Anchor[0])), a1 = _mm256_set1_epi8(char(Anchor[1]));
  const __m256i a2 = _mm256_set1_epi8(char(Anchor[2])), a3 = _mm256_set1_epi8(char(Anchor[3]));
  for (; p + 65 <= n; p += 64) {
    const __m256i* at = reinterpret_cast<const __m256i*>(text + p);
    __m256i v = _mm256_loadu_si256(at), u = _mm256_loadu_si256(at + 1);
    __m256i x = _mm256_or_si256(_mm256_cmpeq_epi8(v, a0), _mm256_cmpeq_epi8(v, a1));
    __m256i y = _mm256_or_si256(_mm256_cmpeq_epi8(u, a0), _mm256_cmpeq_epi8(u, a1));
    if (pair) {
      const __m256i* next = reinterpret_cast<const __m256i*>(text + p + 1);
      v = _mm256_loadu_si256(next);
      u = _mm256_loadu_si256(next + 1);
      x = _mm256_and_si256(x, _mm256_or_si256(_mm256_cmpeq_epi8(v, a2), _mm256_cmpeq_epi8(v, a3)));
      y = _mm256_and_si256(y, _mm256_or_si256(_mm256_cmpeq_epi8(u, a2), _mm256_cmpeq_epi8(u, a3)));
    } else {
      x = _mm256_or_si256(x, _mm256_or_si256(_mm256_cmpeq_epi8(v, a2), _mm256_cmpeq_epi8(v, a3)));
      y = _mm256_or_si256(y, _mm256_or_si256(_mm256_cmpeq_epi8(u, a2), _mm256_cmpeq_epi8(u, a3)));
    }
    if (_mm256_testz_si256(_mm256_or_si256(x, y), _mm256_or_si256(x, y))) continue;
    uint64_t mask = uint32_t(_mm256_movemask_epi8(x)) |
                    uint64_t(uint32_t(_mm256_movemask_epi8(y))) << 32;
    return p + size_t(__builtin_ctzll(mask));
  }
  return pair ? FindPair(text, p, n, false) : FindAnchor(text, p, n, false);
}
#endif

// The first byte of the first anchor pair in text[p, n), or n.
size_t Searcher::Filter::FindPair(const char* text, size_t p, size_t n, bool wide) const {
#if defined(__x86_64__)
  if (wide && Wide) return WideFind(text, p, n, true);
#endif
#if defined(__SSE2__)
  const __m128i f0 = _mm_set1_epi8(char(Anchor[0])), f1 = _mm_set1_epi8(char(Anchor[1]));
  const __m128i s0 = _mm_set1_epi8(char(Anchor[2])), s1 = _mm_set1_epi8(char(Anchor[3]));
  for (; p + 17 <= n; p += 16) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + p));
    __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + p + 1));
    __m128i m = _mm_and_si128(_mm_or_si128(_mm_cmpeq_epi8(v, f0), _mm_cmpeq_epi8(v, f1)),
                              _mm_or_si128(_mm_cmpeq_epi8(w, s0), _mm_cmpeq_epi8(w, s1)));
    if (int mask = _mm_movemask_epi8(m)) return p + size_t(__builtin_ctz(unsigned(mask)));
  }
#endif
  for (; p + 1 < n; ++p) {
    uint8_t a = uint8_t(text[p]), b = uint8_t(text[p + 1]);
    if ((a == Anchor[0] || a == Anchor[1]) && (b == Anchor[2] || b == Anchor[3])) return p;
  }
  return n;
}

// The first anchor byte in text[p, n), or n.
size_t Searcher::Filter::FindAnchor(const char* text, size_t p, size_t n, bool wide) const {
#if defined(__x86_64__)
  if (wide && Wide) return WideFind(text, p, n, false);
#endif
#if defined(__SSE2__)
  const __m128i a0 = _mm_set1_epi8(char(Anchor[0])), a1 = _mm_set1_epi8(char(Anchor[1]));
  const __m128i a2 = _mm_set1_epi8(char(Anchor[2])), a3 = _mm_set1_epi8(char(Anchor[3]));
  for (; p + 16 <= n; p += 16) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + p));
    __m128i m = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, a0), _mm_cmpeq_epi8(v, a1)),
                             _mm_or_si128(_mm_cmpeq_epi8(v, a2), _mm_cmpeq_epi8(v, a3)));
    if (int mask = _mm_movemask_epi8(m)) return p + size_t(__builtin_ctz(unsigned(mask)));
  }
#endif
  for (; p < n; ++p) {
    uint8_t b = uint8_t(text[p]);
    if (b == Anchor[0] || b == Anchor[1] || b == Anchor[2] || b == Anchor[3]) return p;
  }
  return n;
}

Searcher::Searcher(Matcher& matcher)
    : matcher_(matcher), options_(matcher.Options()), filter_(new Filter) {}

Searcher::~Searcher() {}

SearchSummary Searcher::Run(int fd, LineSink& sink) {
  SearchSummary summary;
  stopped_ = !sink.Begin();
  if (stopped_ || matcher_.MatchesNothing()) {
    summary.Stopped = stopped_;
    if (!stopped_) sink.Finish(0);
    return summary;
  }
  // Blocks of 256 KB: the block and the kernel's copy into it stay in the
  // level-2 cache, which makes larger ones slower.
  if (block_.empty()) block_.resize(1 << 18);
  lines_ = 0;
  uint64_t at = 0;  // file offset of block_[0]
  size_t kept = 0;  // bytes of an unfinished line at the block's start
  bool skipping = false;  // dropping the rest of an overlong line
  int error = 0;
  const bool mayWait = MayWait(fd);
  for (;;) {
    if (kept == block_.size()) {
      if (block_.size() < kLongestLine) {
        block_.resize(block_.size() * 2);
      } else {
        // A line this long is no dictionary entry: its first part is
        // searched, the rest skipped (a device without line ends cannot
        // make the block grow without bound).
        base_ = at;
        if (!Lines(block_.data(), kept, sink)) break;
        at += kept;
        kept = 0;
        skipping = true;
      }
    }
    size_t n = 0;
    error = ReadBounded(fd, block_.data() + kept, block_.size() - kept, n, mayWait);
    if (error != 0) break;
    size_t filled = kept + n;
    if (skipping) {
      const char* p = block_.data();
      size_t end = 0;
      while (end < filled && !IsEnd(p[end])) ++end;
      if (end == filled) {
        at += filled;
        kept = 0;
        if (n == 0) break;
        continue;
      }
      skipping = false;
      memmove(block_.data(), p + end, filled - end);
      at += end;
      filled -= end;
    }
    base_ = at;
    if (n == 0) {
      if (filled > 0 && block_[filled - 1] == '\x1A') --filled;
      if (filled > 0 && count_lines_ && !IsEnd(block_[filled - 1])) ++lines_;
      Lines(block_.data(), filled, sink);
      break;
    }
    size_t complete = filled;
    while (complete > 0 && !IsEnd(block_[complete - 1])) --complete;
    if (!Lines(block_.data(), complete, sink)) break;
    kept = filled - complete;
    memmove(block_.data(), block_.data() + complete, kept);
    at += complete;
  }
  summary.Error = error;
  summary.Stopped = stopped_;
  summary.Lines = lines_;
  sink.Finish(error);
  return summary;
}

bool Searcher::Report(const char* text, size_t first, size_t last, LineSink& sink) {
  if (!sink.Hit(text + first, last - first, base_ + uint64_t(text + first - block_.data())))
    stopped_ = true;
  return !stopped_;
}

bool Searcher::Lines(const char* text, size_t n, LineSink& sink) {
  if (count_lines_) {
    // CR ends a line in a DOS file, LF in one from Linux.
    size_t cr = 0, lf = 0;
    for (size_t i = 0; i < n; ++i) {
      cr += text[i] == '\r';
      lf += text[i] == '\n';
    }
    lines_ += cr > 0 ? cr : lf;
  }
  const std::string& word = matcher_.FoldedWord();
  if (word.empty()) {
    // Every line is a hit.
    for (size_t p = 0; p < n;) {
      size_t last = p;
      while (last < n && !IsEnd(text[last])) ++last;
      if (last > p && !Report(text, p, last, sink)) return false;
      if (last < n && text[last] == '\r' && last + 1 < n && text[last + 1] == '\n') ++last;
      p = last + 1;
    }
    return true;
  }
  if (!planned_) Plan(text, n);
  const char* start = text;
  if (filter_->Anchors != 0) {
    // Blocks differ (the list is sorted: the H block is full of H): once
    // a block shows more candidates than pay, its rest is folded whole.
    size_t limit = size_t(kWorthIt * double(n) / filter_->LineLength) + 16;
    size_t done = AnchoredLines(text, n, sink, limit);
    if (stopped_) return false;
    if (done == n) return true;
    text += done;
    n -= done;
  }
  const char* hay = text;
  size_t length = n;
  if (!options_.Exact) {
    if (folded_size_ < 2 * n) {
      folded_size_ = 2 * n;
      folded_.reset(new char[folded_size_]);
    }
    length = matcher_.FoldBlock(text, n, folded_.get(), expansions_);
    hay = folded_.get();
  }
  size_t from = 0;
  while (from < length) {
    const char* found =
        static_cast<const char*>(memmem(hay + from, length - from, word.data(), word.size()));
    if (!found) break;
    size_t at = size_t(found - hay);
    size_t lineEnd = at;  // in the searched text
    while (lineEnd < length && !IsEnd(hay[lineEnd])) ++lineEnd;
    from = lineEnd + 1;
    if (options_.FromLineStart && at > 0 && !IsEnd(hay[at - 1])) {
      // not at the line start: the line may still begin with the word
      size_t begin = at;
      while (begin > 0 && !IsEnd(hay[begin - 1])) --begin;
      if (lineEnd - begin < word.size() || memcmp(hay + begin, word.data(), word.size()) != 0)
        continue;
      at = begin;
    }
    size_t raw = at;
    if (!options_.Exact)
      raw = at - size_t(std::upper_bound(expansions_.begin(), expansions_.end(), uint32_t(at)) -
                        expansions_.begin());
    size_t first = raw, last = raw;
    while (first > 0 && !IsEnd(text[first - 1])) --first;
    while (last < n && !IsEnd(text[last])) ++last;
    if (!Report(start, size_t(text - start) + first, size_t(text - start) + last, sink))
      return false;
  }
  return true;
}

void Searcher::Plan(const char* text, size_t n) {
  planned_ = true;
  Filter& f = *filter_;
  size_t sample = n < (64u << 10) ? n : (64u << 10);
  uint64_t counts[256] = {0};
  std::vector<uint32_t> bigrams(65536, 0);
  for (size_t i = 0; i < sample; ++i) {
    ++counts[uint8_t(text[i])];
    if (i + 1 < sample) ++bigrams[size_t(uint8_t(text[i])) * 256 + uint8_t(text[i + 1])];
  }
  uint64_t lines = 1 + (counts['\n'] > counts['\r'] ? counts['\n'] : counts['\r']);
  f.LineLength = double(sample) / double(lines);
  double share = 1;
  std::vector<uint8_t> anchors = matcher_.AnchorBytes(counts, share);
  double perLine = anchors.empty() ? 1e9 : share * double(sample) / double(lines);
  uint8_t first[2], second[2];
  uint64_t pairs = 0;
  bool pair = matcher_.AnchorPair(bigrams, first, second, pairs);
  double pairPerLine = pair ? double(pairs) / double(lines) : 1e9;
  // Byte for byte, memmem over the raw block is hard to beat unless the
  // anchor is really rare.
  const double bar = options_.Exact ? kWorthIt / 3 : 2 * kWorthIt;
  if (pair && pairPerLine < perLine && pairPerLine <= bar) {
    f.Anchors = kPairAnchor;
    f.Anchor[0] = first[0];
    f.Anchor[1] = first[1];
    f.Anchor[2] = second[0];
    f.Anchor[3] = second[1];
  } else if (!anchors.empty() && perLine <= bar) {
    f.Anchors = int(anchors.size());
    for (int k = 0; k < 4; ++k) f.Anchor[k] = anchors[size_t(k < f.Anchors ? k : 0)];
  }
}

// Tests the lines holding an anchor, up to limit of them; returns where it
// stopped (n when done; else a line end or 0, from where the caller goes
// on).
size_t Searcher::AnchoredLines(const char* text, size_t n, LineSink& sink, size_t limit) {
  size_t p = 0;  // always at a line start or a line end
  for (size_t tested = 0;; ++tested) {
    if (tested == limit) return p;
    size_t q = filter_->Find(text, p, n);
    if (q == n) return n;
    size_t first = q, last = q;
    while (first > p && !IsEnd(text[first - 1])) --first;
    while (last < n && !IsEnd(text[last])) ++last;
    if (matcher_.Matches(text + first, last - first) && !Report(text, first, last, sink))
      return p;
    p = last;
  }
}

}  // namespace zem
