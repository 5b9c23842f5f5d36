#include "core/searcher.h"

#include <errno.h>
#include <string.h>
#include <unistd.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include <algorithm>
#include <new>

#include "platform/posix/blockread.h"

namespace zem {

namespace {

bool IsEnd(char c) { return c == '\r' || c == '\n'; }

// How often each byte occurs in dictionary text, roughly: the bytes most
// frequent first; bytes not listed are rare.
const char kCommonBytes[] =
    " =e_n/ritsaholdcugmbfkwpzvyASBDKFGEMHPTRWLI-jNCVUZOqx.,\x81\x84\x94\r\n";

double Frequency(uint8_t b) {
  double f = 0.12;
  for (const char* c = kCommonBytes; *c; ++c, f *= 0.88)
    if (uint8_t(*c) == b) return f;
  return 0.0005;
}

constexpr size_t kNone = size_t(-1);
constexpr size_t kBlock = 1u << 18;
// Pairs tried on the first block.
constexpr size_t kChoices = 4;

// The first line end in text[p, n), or n.
inline size_t LineEnd(const char* text, size_t p, size_t n) {
#if defined(__SSE2__)
  const __m128i cr = _mm_set1_epi8('\r'), lf = _mm_set1_epi8('\n');
  for (; p + 16 <= n; p += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + p));
    if (const unsigned mask = unsigned(
            _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf)))))
      return p + unsigned(__builtin_ctz(mask));
  }
#endif
  while (p < n && !IsEnd(text[p])) ++p;
  return p;
}

// The start of the line that holds text[p]: after the last line end in
// text[floor, p), or floor.
inline size_t LineStart(const char* text, size_t floor, size_t p) {
#if defined(__SSE2__)
  const __m128i cr = _mm_set1_epi8('\r'), lf = _mm_set1_epi8('\n');
  for (; p >= floor + 16; p -= 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + p - 16));
    if (const unsigned mask = unsigned(
            _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf)))))
      return p - 16 + 32 - unsigned(__builtin_clz(mask));
  }
#endif
  while (p > floor && !IsEnd(text[p - 1])) --p;
  return p;
}

// The line ends in text[0, n): LF, CR LF and CR alone each one (a CR at
// text[n - 1] counts as one alone).
inline size_t CountLineEnds(const char* text, size_t n) {
  size_t count = 0, p = 0;
#if defined(__SSE2__)
  const __m128i cr = _mm_set1_epi8('\r'), lf = _mm_set1_epi8('\n'), zero = _mm_setzero_si128();
  while (p + 17 <= n) {
    // Per byte lane at most 255 line ends before the lanes are summed.
    __m128i lanes = zero;
    for (size_t k = 0; k < 255 && p + 17 <= n; ++k, p += 16) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + p));
      const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + p + 1));
      const __m128i alone = _mm_andnot_si128(_mm_cmpeq_epi8(next, lf), _mm_cmpeq_epi8(v, cr));
      lanes = _mm_sub_epi8(lanes, _mm_or_si128(_mm_cmpeq_epi8(v, lf), alone));
    }
    const __m128i sums = _mm_sad_epu8(lanes, zero);
    count += size_t(_mm_cvtsi128_si32(sums)) + size_t(_mm_extract_epi16(sums, 4));
  }
#endif
  for (; p < n; ++p)
    count += text[p] == '\n' || (text[p] == '\r' && (p + 1 == n || text[p + 1] != '\n'));
  return count;
}

}  // namespace

// A set of bytes as the vector compares test it: byte b is in it when
// (b | Or[k]) == Value[k] for some k (Or 20h takes both cases of an ASCII
// letter at once).
struct ByteClass {
  static constexpr int kMost = 4;
  int Count = 0;
  uint8_t Value[kMost], Or[kMost];
  // The same, 32 times over, for loading into vectors.
  alignas(32) uint8_t WideValue[kMost][32];
  alignas(32) uint8_t WideOr[kMost][32];
  bool Has[256];
  double Share = 0;  // of dictionary bytes

  // False when the set needs more than kMost compares.
  bool Build(const bool in[256]) {
    Count = 0;
    Share = 0;
    for (int b = 0; b < 256; ++b) {
      Has[b] = in[b];
      if (!in[b]) continue;
      Share += Frequency(uint8_t(b));
      const int lower = b | 0x20;
      const bool letter = lower >= 'a' && lower <= 'z';
      if (letter && b != lower && in[lower]) continue;  // taken with its small letter
      if (Count == kMost) return false;
      const bool both = letter && in[lower] && in[lower & ~0x20];
      Value[Count] = uint8_t(both ? lower : b);
      Or[Count] = uint8_t(both ? 0x20 : 0);
      memset(WideValue[Count], Value[Count], 32);
      memset(WideOr[Count], Or[Count], 32);
      ++Count;
    }
    // A class of 3 compares takes the form of 4: the last one twice.
    for (int k = Count; k > 0 && k < kMost; ++k) {
      memcpy(WideValue[k], WideValue[Count - 1], 32);
      memcpy(WideOr[k], WideOr[Count - 1], 32);
    }
    return Count > 0;
  }
};

// Which lines are worth the matcher's test: two bytes at a fixed distance
// that every match holds (each from a set of bytes: the cases of a letter,
// the umlaut that spells it), tested with vector compares over the raw
// block; or one such byte when the word allows no pair.
struct Searcher::Filter {
  bool Active = false;
  size_t Offset = 0;    // the word's character that First stands for
  size_t Distance = 0;  // of the second byte after the first
  ByteClass First, Second;
#if defined(__x86_64__)
  const bool Wide = __builtin_cpu_supports("avx2");
#endif
  // The first position p >= from with First at p and Second at p +
  // Distance, both inside text[0, n); kNone when there is none.
  size_t Find(const char* text, size_t from, size_t n) const;
  // The candidates from p on, as bits: bit k stands for position chunk + k
  // (chunk >= p, k < 64); 0 when there is none up to n.
  uint64_t Scan(const char* text, size_t p, size_t n, size_t& chunk) const;

  // The pairs that the frequencies of single bytes rate best; which of them
  // is rarest in fact is seen in the first block (letters go together:
  // "h?u" is everywhere in German, for "Haus").
  struct Choice {
    ByteClass First, Second;
    size_t Offset, Distance;
    double Cost;
  };
  std::vector<Choice> Choices;
  void Take(const Choice& c) {
    First = c.First;
    Second = c.Second;
    Offset = c.Offset;
    Distance = c.Distance;
    Active = true;
  }
  // Takes the choice with the fewest candidates in text[0, n).
  void Choose(const char* text, size_t n);
};

namespace {

// The bytes that fold into something holding c: where (ends) its last
// character is c, where (starts) its first is, or anywhere.
enum Where { kEnds, kStarts, kAnywhere };
void BytesGiving(const Matcher& m, char c, Where where, bool out[256]) {
  for (int b = 0; b < 256; ++b) {
    const uint8_t len = m.FoldLength(uint8_t(b));
    const char* f = m.FoldText(uint8_t(b));
    out[b] = where == kEnds ? f[len - 1] == c
             : where == kStarts ? f[0] == c
             : (f[0] == c || (len == 2 && f[1] == c));
  }
}

// One byte folds into the two characters a b.
bool OneByteGives(const Matcher& m, char a, char c) {
  for (int b = 0; b < 256; ++b)
    if (m.FoldLength(uint8_t(b)) == 2 && m.FoldText(uint8_t(b))[0] == a &&
        m.FoldText(uint8_t(b))[1] == c)
      return true;
  return false;
}

#if defined(__x86_64__)
#define ZEM_AVX2 __attribute__((target("avx2")))

template <int N>
ZEM_AVX2 inline __m256i InClass(const char* p, const ByteClass& c) {
  const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
  __m256i m = _mm256_setzero_si256();
  for (int k = 0; k < N; ++k) {
    const __m256i value = _mm256_load_si256(reinterpret_cast<const __m256i*>(c.WideValue[k]));
    const __m256i bit = _mm256_load_si256(reinterpret_cast<const __m256i*>(c.WideOr[k]));
    m = _mm256_or_si256(m, _mm256_cmpeq_epi8(_mm256_or_si256(v, bit), value));
  }
  return m;
}

template <int NA, int NB>
ZEM_AVX2 uint64_t WideScan(const char* text, size_t p, size_t n, size_t d, const ByteClass& a,
                           const ByteClass& b, size_t& chunk) {
  for (; p + d + 64 <= n; p += 64) {
    const __m256i x = _mm256_and_si256(InClass<NA>(text + p, a), InClass<NB>(text + p + d, b));
    const __m256i y =
        _mm256_and_si256(InClass<NA>(text + p + 32, a), InClass<NB>(text + p + 32 + d, b));
    const __m256i any = _mm256_or_si256(x, y);
    if (_mm256_testz_si256(any, any)) continue;
    chunk = p;
    return uint64_t(uint32_t(_mm256_movemask_epi8(x))) |
           uint64_t(uint32_t(_mm256_movemask_epi8(y))) << 32;
  }
  chunk = p;
  return 0;
}

ZEM_AVX2 uint64_t WideDispatch(const char* text, size_t p, size_t n, size_t d,
                               const ByteClass& a, const ByteClass& b, size_t& chunk) {
  const int na = a.Count <= 2 ? a.Count : 4, nb = b.Count <= 2 ? b.Count : 4;
  switch (na * 8 + nb) {
    case 1 * 8 + 1: return WideScan<1, 1>(text, p, n, d, a, b, chunk);
    case 1 * 8 + 2: return WideScan<1, 2>(text, p, n, d, a, b, chunk);
    case 1 * 8 + 4: return WideScan<1, 4>(text, p, n, d, a, b, chunk);
    case 2 * 8 + 1: return WideScan<2, 1>(text, p, n, d, a, b, chunk);
    case 2 * 8 + 2: return WideScan<2, 2>(text, p, n, d, a, b, chunk);
    case 2 * 8 + 4: return WideScan<2, 4>(text, p, n, d, a, b, chunk);
    case 4 * 8 + 1: return WideScan<4, 1>(text, p, n, d, a, b, chunk);
    case 4 * 8 + 2: return WideScan<4, 2>(text, p, n, d, a, b, chunk);
    default: return WideScan<4, 4>(text, p, n, d, a, b, chunk);
  }
}
#endif

#if defined(__SSE2__)
inline __m128i InClassSse(const char* p, const ByteClass& c) {
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  __m128i m = _mm_setzero_si128();
  for (int k = 0; k < c.Count; ++k)
    m = _mm_or_si128(m, _mm_cmpeq_epi8(_mm_or_si128(v, _mm_set1_epi8(char(c.Or[k]))),
                                       _mm_set1_epi8(char(c.Value[k]))));
  return m;
}
#endif

}  // namespace

void Searcher::Filter::Choose(const char* text, size_t n) {
  if (n > (256u << 10)) n = 256u << 10;
  size_t fewest = kNone;
  const Choice* best = nullptr;
  for (const Choice& c : Choices) {
    Take(c);
    size_t count = 0;
    for (size_t p = 0; count < fewest;) {
      const size_t q = Find(text, p, n);
      if (q == kNone) break;
      ++count;
      p = q + 1;
    }
    if (count < fewest) {
      fewest = count;
      best = &c;
    }
  }
  Take(*best);
  std::vector<Choice>().swap(Choices);
}

uint64_t Searcher::Filter::Scan(const char* text, size_t p, size_t n, size_t& chunk) const {
  const size_t d = Distance;
#if defined(__x86_64__)
  if (Wide) {
    if (const uint64_t mask = WideDispatch(text, p, n, d, First, Second, chunk)) return mask;
    p = chunk;
  }
#endif
#if defined(__SSE2__)
  for (; p + d + 16 <= n; p += 16) {
    const __m128i both = _mm_and_si128(InClassSse(text + p, First), InClassSse(text + p + d, Second));
    if (const unsigned mask = unsigned(_mm_movemask_epi8(both))) {
      chunk = p;
      return mask;
    }
  }
#endif
  while (p + d < n) {
    uint64_t mask = 0;
    chunk = p;
    for (; p + d < n && p < chunk + 64; ++p)
      if (First.Has[uint8_t(text[p])] && Second.Has[uint8_t(text[p + d])])
        mask |= uint64_t(1) << (p - chunk);
    if (mask) return mask;
  }
  return 0;
}

size_t Searcher::Filter::Find(const char* text, size_t p, size_t n) const {
  size_t chunk = 0;
  const uint64_t mask = Scan(text, p, n, chunk);
  return mask ? chunk + size_t(__builtin_ctzll(mask)) : kNone;
}

Searcher::Searcher(Matcher& matcher)
    : matcher_(matcher), options_(matcher.Options()), filter_(new Filter) {}

Searcher::~Searcher() {}

SearchSummary Searcher::Run(int fd, LineSink& sink) { return Pass(fd, 0, kToEnd, false, sink); }

SearchSummary Searcher::RunRange(int fd, uint64_t begin, uint64_t end, LineSink& sink) {
  try {
    return Pass(fd, begin, end, true, sink);
  } catch (const std::bad_alloc&) {
    // Memory ran out: the growth slot goes back (other searchers may wait
    // for it) and the grown memory with it.
    block_.reset();
    block_size_ = 0;
    folded_.reset();
    folded_size_ = 0;
    std::vector<uint32_t>().swap(expansions_);
    if (holding_) {
      holding_ = false;
      gate_->Give();
    }
    throw;
  }
}

SearchSummary Searcher::Pass(int fd, uint64_t begin, uint64_t end, bool ranged, LineSink& sink) {
  SearchSummary summary;
  stopped_ = !sink.Begin();
  if (stopped_ || matcher_.MatchesNothing()) {
    summary.Stopped = stopped_;
    if (!stopped_) sink.Finish(0);
    return summary;
  }
  // Blocks of 256 KB: the block and the kernel's copy into it stay in the
  // level-2 cache, which makes larger ones slower.
  if (!block_) Grow(kBlock);
  if (!planned_) Plan();
  lines_ = 0;
  after_cr_ = false;
  uint64_t at = begin;  // file offset of block_[0]
  uint64_t next = begin;  // of the next byte to read
  size_t kept = 0;  // bytes of an unfinished line at the block's start
  bool skipping = false;  // dropping the rest of an overlong line
  int error = 0;
  const bool mayWait = !ranged && MayWait(fd);
  for (;;) {
    if (kept == block_size_) {
      if (block_size_ < kLongestLine) {
        if (gate_ && !holding_) {
          gate_->Take();
          holding_ = true;
        }
        Grow(block_size_ * 2);
      } else {
        // A line this long is no dictionary entry: its first part is
        // searched, the rest skipped (a device without line ends cannot
        // make the block grow without bound).
        base_ = at;
        if (!Lines(block_.get(), kept, sink)) break;
        at += kept;
        kept = 0;
        skipping = true;
      }
    }
    size_t n = 0;
    if (ranged) {
      const size_t room = block_size_ - kept;
      const size_t want = end - next < room ? size_t(end - next) : room;
      ssize_t got = 0;
      while (want > 0 && (got = pread(fd, block_.get() + kept, want, off_t(next))) < 0 &&
             errno == EINTR) {
      }
      if (got < 0) {
        error = errno;
        break;
      }
      n = size_t(got);
      next += n;
    } else {
      error = ReadBounded(fd, block_.get() + kept, block_size_ - kept, n, mayWait);
      if (error != 0) break;
    }
    size_t filled = kept + n;
    if (skipping) {
      const char* p = block_.get();
      size_t end = 0;
      while (end < filled && !IsEnd(p[end])) ++end;
      if (end == filled) {
        at += filled;
        kept = 0;
        if (n == 0) break;
        continue;
      }
      skipping = false;
      memmove(block_.get(), p + end, filled - end);
      at += end;
      filled -= end;
    }
    base_ = at;
    if (n == 0) {
      if (filled > 0 && block_[filled - 1] == '\x1A') --filled;
      const bool unended = filled > 0 && !IsEnd(block_[filled - 1]);
      if (Lines(block_.get(), filled, sink)) sink.Block(block_.get(), filled);
      if (count_lines_ && unended) ++lines_;
      break;
    }
    size_t complete = filled;
    while (complete > 0 && !IsEnd(block_[complete - 1])) --complete;
    if (!Lines(block_.get(), complete, sink)) break;
    sink.Block(block_.get(), complete);
    kept = filled - complete;
    memmove(block_.get(), block_.get() + complete, kept);
    at += complete;
    if (holding_ && kept < kBlock) Shrink(kept);
  }
  if (holding_) Shrink(0);
  summary.Error = error;
  summary.Stopped = stopped_;
  summary.Lines = lines_;
  sink.Finish(error);
  return summary;
}

bool Searcher::Report(const char* text, size_t first, size_t last, LineSink& sink) {
  if (count_lines_) {
    hit_count_ += CountLineEnds(hit_from_, size_t(text + first - hit_from_));
    hit_from_ = text + first;
  }
  if (!sink.Hit(text + first, last - first, base_ + uint64_t(text + first - block_.get())))
    stopped_ = true;
  return !stopped_;
}

void GrowthGate::Take() {
  std::unique_lock<std::mutex> hold(lock_);
  freed_.wait(hold, [&] { return free_ > 0; });
  --free_;
}

void GrowthGate::Give() {
  {
    std::lock_guard<std::mutex> hold(lock_);
    ++free_;
  }
  freed_.notify_one();
}

void Searcher::Shrink(size_t kept) {
  std::unique_ptr<char[]> usual(new char[kBlock]);
  memcpy(usual.get(), block_.get(), kept);
  block_ = std::move(usual);
  block_size_ = kBlock;
  folded_.reset();
  folded_size_ = 0;
  std::vector<uint32_t>().swap(expansions_);
  holding_ = false;
  gate_->Give();
}

void Searcher::Grow(size_t size) {
  std::unique_ptr<char[]> bigger(new char[size]);  // not zeroed: reads fill it
  if (block_) memcpy(bigger.get(), block_.get(), block_size_);
  block_ = std::move(bigger);
  block_size_ = size;
}

bool Searcher::Lines(const char* text, size_t n, LineSink& sink) {
  if (count_lines_) {
    // The LF of a CR LF that the last text ended with is no line of its own.
    const size_t skip = after_cr_ && n > 0 && text[0] == '\n' ? 1 : 0;
    hit_base_ = lines_;
    hit_count_ = 0;
    hit_from_ = text + skip;
    lines_ += CountLineEnds(text + skip, n - skip);
    if (n > 0) after_cr_ = text[n - 1] == '\r';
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
  if (!filter_->Choices.empty()) filter_->Choose(text, n);
  if (filter_->Active) return FilteredLines(text, n, sink);
  return FoldedLines(text, n, sink);
}

// The lines holding the filter's bytes, each tested by the matcher where
// a match can begin: at most Offset bytes before the candidate.
bool Searcher::FilteredLines(const char* text, size_t n, LineSink& sink) {
  const Filter& f = *filter_;
  const bool fromLineStart = options_.FromLineStart;
  size_t p = 0, floor = 0;  // floor: the start of the line p lies in
  size_t chunk = 0;
  uint64_t mask = 0;  // the candidates not yet looked at, from chunk on
  for (;;) {
    if (mask == 0) {
      mask = f.Scan(text, p, n, chunk);
      if (mask == 0) return true;
    }
    const size_t q = chunk + size_t(__builtin_ctzll(mask));
    mask &= mask - 1;
    if (q < p) continue;  // in a line already found
    p = q + 1;
    bool split = false;  // the two bytes lie in different lines
    for (size_t k = q; k < q + f.Distance && !split; ++k) split = IsEnd(text[k]);
    if (split) continue;
    size_t from = q - (q - floor < f.Offset ? q - floor : f.Offset);
    for (size_t k = q; k > from; --k)
      if (IsEnd(text[k - 1])) {
        from = k;
        break;
      }
    size_t first = from;  // the line start, once known
    if (fromLineStart) {
      first = LineStart(text, floor, first);
      floor = first;
      // The line must begin where a match can begin.
      if (first < from || !matcher_.MatchesFrom(text, n, first, first)) continue;
    } else {
      if (!matcher_.MatchesFrom(text, n, from, q)) continue;
      first = LineStart(text, floor, first);
    }
    const size_t last = LineEnd(text, q, n);
    if (!Report(text, first, last, sink)) return false;
    p = floor = last + 1;
    if (p - chunk >= 64) mask = 0;
  }
}

// Without a filter: the block folded at once and the folded word looked
// for in it.
bool Searcher::FoldedLines(const char* text, size_t n, LineSink& sink) {
  const std::string& word = matcher_.FoldedWord();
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
    if (!Report(text, first, last, sink)) return false;
  }
  return true;
}

// Chooses the filter: of all pairs of the word's characters that lie at a
// fixed distance in every match (no byte between them can fold into two of
// the word's characters), the one rarest in dictionary text; else the
// rarest single character.
void Searcher::Plan() {
  planned_ = true;
  Filter& f = *filter_;
  f.Active = false;
  const std::string& w = matcher_.FoldedWord();
  const size_t m = w.size();
  if (m == 0 || matcher_.MatchesNothing()) return;
  std::vector<ByteClass> ends(m), starts(m);
  std::vector<bool> endsOk(m), startsOk(m);
  bool in[256];
  for (size_t k = 0; k < m; ++k) {
    BytesGiving(matcher_, w[k], kEnds, in);
    endsOk[k] = ends[k].Build(in);
    BytesGiving(matcher_, w[k], kStarts, in);
    startsOk[k] = starts[k].Build(in);
  }
  struct Pair {
    size_t I, J;
    double Cost;
  };
  std::vector<bool> joined(m);  // one byte may give w[k - 1] and w[k]
  for (size_t k = 1; k < m; ++k) joined[k] = OneByteGives(matcher_, w[k - 1], w[k]);
  std::vector<Pair> pairs;
  for (size_t i = 0; i + 1 < m; ++i) {
    for (size_t j = i + 1; j < m; ++j) {
      if (joined[j]) break;  // the distance may shrink
      if (!endsOk[i] || !startsOk[j]) continue;
      // Neighbouring letters go together more often than far ones.
      const double d = double(j - i);
      pairs.push_back({i, j, ends[i].Share * starts[j].Share / (d * d)});
    }
  }
  std::sort(pairs.begin(), pairs.end(),
            [](const Pair& a, const Pair& b) { return a.Cost < b.Cost; });
  f.Choices.clear();
  for (size_t k = 0; k < pairs.size() && k < kChoices; ++k) {
    const Pair& p = pairs[k];
    f.Choices.push_back({ends[p.I], starts[p.J], p.I, p.J - p.I, p.Cost});
  }
  if (f.Choices.size() == 1) f.Take(f.Choices[0]);
  if (f.Choices.size() <= 1) f.Choices.clear();
  else f.Active = true;
  double best = 2;
  if (f.Active) return;
  for (size_t k = 0; k < m; ++k) {
    BytesGiving(matcher_, w[k], kAnywhere, in);
    ByteClass c;
    if (c.Build(in) && c.Share < best) {
      best = c.Share;
      f.First = f.Second = c;
      f.Offset = k;
      f.Distance = 0;
      f.Active = true;
    }
  }
}

}  // namespace zem
