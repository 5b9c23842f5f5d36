#include "core/suggest.h"

#include <errno.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <thread>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace zem {
namespace suggest {

namespace {

// What begins the labels or forms after a German term and a blank.
bool IsLabelStart(char c) { return c == '{' || c == '[' || c == '(' || c == '|' || c == '<'; }

// What a CP437 byte folds into: one or two bytes.
struct FoldTable {
  char Out[256][2];
  uint8_t Length[256];
  FoldTable() {
    for (int i = 0; i < 256; ++i) {
      uint8_t b = uint8_t(i);
      Out[b][0] = char(b);
      Length[b] = 1;
      if (b >= 'A' && b <= 'Z') Out[b][0] = char(b + 32);
      if (b == '_') Out[b][0] = ' ';
    }
    // Umlauts and sharp s spelt out, the other CP437 capitals as small letters.
    const struct { uint8_t b; const char* to; } kSpecial[] = {
        {0x84, "ae"}, {0x94, "oe"}, {0x81, "ue"}, {0xE1, "ss"}, {0x8E, "ae"}, {0x99, "oe"},
        {0x9A, "ue"}, {0x80, "\x87"}, {0x8F, "\x86"}, {0x90, "\x82"}, {0x92, "\x91"},
        {0xA5, "\xA4"},
    };
    for (const auto& s : kSpecial) {
      Length[s.b] = uint8_t(strlen(s.to));
      Out[s.b][0] = s.to[0];
      if (Length[s.b] == 2) Out[s.b][1] = s.to[1];
    }
  }
};
const FoldTable kFold;

// The lines of [text, text + n) to the suggester (lines end at LF or CR),
// each with its first "=": one pass over the bytes finds both, sixty-four at a
// time.
void OfferText(const char* text, size_t n, Suggester& suggester) {
  // Lines end at LF (a CR before it is dropped), or, in a text without LF,
  // at CR.
  const char end = memchr(text, '\n', n) || !memchr(text, '\r', n) ? '\n' : '\r';
  const char* line = text;
  const char* eq = nullptr;
  auto offer = [&](const char* stop) {
    if (stop > line && stop[-1] == '\r') --stop;
    if (stop > line) suggester.Offer(line, size_t(stop - line), eq && eq < stop ? eq : nullptr);
  };
  size_t i = 0;
#if defined(__SSE2__)
  const __m128i ends = _mm_set1_epi8(end), is = _mm_set1_epi8('=');
  // Sixty-four bytes a round: the loop over a round's marks ends, not
  // always after as many marks, once for about every second line.
  auto marks = [&](size_t at) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + at));
    return uint64_t(unsigned(
        _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, ends), _mm_cmpeq_epi8(v, is)))));
  };
  for (; i + 64 <= n; i += 64) {
    uint64_t mask = marks(i) | marks(i + 16) << 16 | marks(i + 32) << 32 | marks(i + 48) << 48;
    while (mask) {
      const char* p = text + i + unsigned(__builtin_ctzll(mask));
      mask &= mask - 1;
      if (*p == '=') {
        if (!eq) eq = p;
        continue;
      }
      offer(p);
      line = p + 1;
      eq = nullptr;
    }
  }
#endif
  for (; i < n; ++i) {
    if (text[i] == '=') {
      if (!eq) eq = text + i;
    } else if (text[i] == end) {
      offer(text + i);
      line = text + i + 1;
      eq = nullptr;
    }
  }
  offer(text + n);
}

// The lines that begin in [begin, end) of the file to the suggester; the
// part of a line before begin belongs to the range before.
bool OfferRange(int fd, off_t begin, off_t end, Suggester& suggester) {
  std::vector<char> block(1 << 18);
  size_t kept = 0;
  off_t at = begin;
  bool first = begin > 0;
  for (;;) {
    if (kept == block.size()) kept = 0;  // no entry is this long: dropped
    ssize_t n = pread(fd, block.data() + kept, block.size() - kept, at);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    at += n;
    size_t filled = kept + size_t(n), start = 0;
    if (first) {
      // Skip to the first line that begins in the range.
      while (start < filled && block[start] != '\n' && block[start] != '\r') ++start;
      if (start == filled && n > 0) {
        kept = 0;
        continue;
      }
      first = false;
    }
    // Lines from start up to the last line end in the block; a line that
    // begins at or beyond end is the next range's.
    size_t complete = filled;
    if (n > 0)
      while (complete > start && block[complete - 1] != '\n' && block[complete - 1] != '\r')
        --complete;
    off_t blockStart = at - off_t(filled);
    size_t limit = end - blockStart < off_t(complete) ? size_t(end - blockStart) : complete;
    // The lines beginning before limit, each to its end.
    size_t cut = limit;
    while (cut < complete && block[cut] != '\n' && block[cut] != '\r') ++cut;
    if (cut > start) suggester.OfferLines(block.data() + start, cut - start);
    if (n == 0 || cut < complete || blockStart + off_t(complete) >= end) {
      if (n == 0 && filled > complete && blockStart + off_t(complete) < end)
        suggester.Offer(block.data() + complete, filled - complete);
      return true;
    }
    kept = filled - complete;
    memmove(block.data(), block.data() + complete, kept);
  }
}


void FoldInto(std::string& out, const char* text, size_t length) {
  out.clear();
  for (size_t i = 0; i < length; ++i) {
    uint8_t b = uint8_t(text[i]);
    out.append(kFold.Out[b], kFold.Length[b]);
  }
}

}  // namespace

std::string Fold(const char* text, size_t length) {
  std::string out;
  FoldInto(out, text, length);
  return out;
}

int BoundedDistance(const char* a, size_t an, const char* b, size_t bn) {
  // Costs in half edits: a typo's usual slips cost half: two neighbours
  // swapped ("recieve"), a letter doubled or undoubled ("accomodation").
  const int kOver = 2 * kMaxDistance + 1;
  if (an > bn + kMaxDistance || bn > an + kMaxDistance) return kOver;
  // Only the band |i - j| <= kMaxDistance of the table is kept: cell k of
  // row i stands for column j = i + k - kMaxDistance.
  const int W = 2 * kMaxDistance + 1;
  int before[W], prev[W], cur[W];
  for (int k = 0; k < W; ++k) {
    int j = k - kMaxDistance;
    prev[k] = j >= 0 && size_t(j) <= bn ? 2 * j : kOver;
    before[k] = kOver;
  }
  for (size_t i = 1; i <= an; ++i) {
    int best = kOver;
    for (int k = 0; k < W; ++k) {
      long j = long(i) + k - kMaxDistance;
      if (j < 0 || size_t(j) > bn) {
        cur[k] = kOver;
        continue;
      }
      int v;
      if (j == 0) {
        v = 2 * int(i);
      } else {
        char x = a[i - 1], y = b[j - 1];
        v = prev[k] + (x == y ? 0 : 2);  // (i-1, j-1)
        // a[i-1] left out: (i-1, j); cheap when it doubles its neighbour
        if (k + 1 < W) {
          bool twin = (i >= 2 && a[i - 2] == x) || (i < an && a[i] == x);
          v = std::min(v, prev[k + 1] + (twin ? 1 : 2));
        }
        // b[j-1] put in: (i, j-1)
        if (k > 0) {
          bool twin = (j >= 2 && b[j - 2] == y) || (size_t(j) < bn && b[j] == y);
          v = std::min(v, cur[k - 1] + (twin ? 1 : 2));
        }
        // two neighbours swapped: (i-2, j-2), the same band cell two rows up
        if (i >= 2 && j >= 2 && x == b[j - 2] && a[i - 2] == y && x != y)
          v = std::min(v, before[k] + 1);
      }
      cur[k] = v > kOver ? kOver : v;
      best = std::min(best, cur[k]);
    }
    if (best >= kOver) return kOver;
    memcpy(before, prev, sizeof prev);
    memcpy(prev, cur, sizeof prev);
  }
  int k = int(bn) - int(an) + kMaxDistance;
  return prev[k] > kOver ? kOver : prev[k];
}

Suggester::Suggester(const std::string& word, uint32_t part)
    : typed_(word), seen_(uint64_t(part) << 40) {
  FoldInto(word_, word.data(), word.size());
  phrase_ = word_.find(' ') != std::string::npos;
  // Two edits turn any short word into many others: one for a word of
  // three or four letters, none below.
  limit_ = word_.size() <= 2 ? 0 : word_.size() <= 4 ? 2 : 2 * kMaxDistance;
  bool in[256] = {};
  for (char c : word_) in[uint8_t(c)] = true;
  for (int b = 0; b < 256; ++b) left_[b] = 0;
  for (char c : word_) ++left_[uint8_t(c)];
  for (int b = 0; b < 256; ++b) {
    foreign_[b] = 0;
    for (int k = 0; k < kFold.Length[b]; ++k) foreign_[b] += !in[uint8_t(kFold.Out[b][k])];
  }
}

void Suggester::Consider(const char* term, size_t length) {
  if (length == 0) return;
  // Folding at most doubles a byte: a term far too long or short is no
  // candidate whatever it holds.
  if (limit_ == 0) return;
  if (length > word_.size() + kMaxDistance || 2 * length + kMaxDistance < word_.size()) return;
  // Every letter the word lacks costs an edit: most terms go here.
  int foreign = 0;
  for (size_t i = 0; i < length; ++i) {
    foreign += foreign_[uint8_t(term[i])];
    if (foreign > kMaxDistance) return;
  }
  if (!phrase_ && (memchr(term, '_', length) || memchr(term, ' ', length))) return;
  // Each edit changes the count of at most one letter per half edit it
  // costs (a substitution two, a swap none): terms whose letters differ
  // from the word's by more than the distance allows go without the table.
  int shared = 0, total = 0;
  for (size_t i = 0; i < length; ++i) {
    uint8_t b = uint8_t(term[i]);
    for (int k = 0; k < kFold.Length[b]; ++k) shared += --left_[uint8_t(kFold.Out[b][k])] >= 0;
    total += kFold.Length[b];
  }
  for (size_t i = 0; i < length; ++i) {
    uint8_t b = uint8_t(term[i]);
    for (int k = 0; k < kFold.Length[b]; ++k) ++left_[uint8_t(kFold.Out[b][k])];
  }
  if (total + int(word_.size()) - 2 * shared > limit_) return;
  FoldInto(folded_, term, length);
  int d = BoundedDistance(word_.data(), word_.size(), folded_.data(), folded_.size());
  if (d > limit_ || (d == 0 && length == typed_.size() && memcmp(term, typed_.data(), length) == 0))
    return;
  Candidate& c = candidates_[folded_];
  c.Distance = d;
  ++c.Count;
  Seen& s = spellings_[std::string(term, length)];
  if (s.Count++ == 0) s.First = seen_++;
  if (s.Count > c.SpellingCount || (s.Count == c.SpellingCount && s.First < c.SpellingFirst)) {
    c.SpellingCount = s.Count;
    c.SpellingFirst = s.First;
    c.Spelling.assign(term, length);
  }
}

void Suggester::OfferLines(const char* text, size_t n) {
  if (limit_ > 0 && !OfferMarked(text, n)) OfferText(text, n, *this);
}

#if defined(__x86_64__)
namespace {

#define ZEM_AVX2 __attribute__((target("avx2,popcnt,bmi"), always_inline)) inline
#define ZEM_AVX2_BODY __attribute__((target("avx2,popcnt,bmi")))
const bool kWide = __builtin_cpu_supports("avx2");

// A set of bytes for vector lookups: bit h of Row[h / 8][b % 16] says
// whether byte 16 h + b % 16 is in it (each row twice, for both lanes).
struct ByteSet {
  alignas(32) uint8_t Row[2][32];
  alignas(32) uint8_t Bit[32];
  explicit ByteSet(const bool in[256]) {
    memset(Row, 0, sizeof Row);
    for (int b = 0; b < 256; ++b)
      if (in[b]) {
        Row[b >> 7][b & 15] |= uint8_t(1 << ((b >> 4) & 7));
        Row[b >> 7][16 + (b & 15)] |= uint8_t(1 << ((b >> 4) & 7));
      }
    for (int h = 0; h < 32; ++h) Bit[h] = uint8_t(1 << (h & 7));
  }
};

ZEM_AVX2 uint32_t InSet(__m256i v, const ByteSet& set) {
  const __m256i low = _mm256_set1_epi8(0x0F);
  const __m256i lo = _mm256_and_si256(v, low);
  const __m256i hi = _mm256_and_si256(_mm256_srli_epi16(v, 4), low);
  const __m256i a = _mm256_load_si256(reinterpret_cast<const __m256i*>(set.Row[0]));
  const __m256i b = _mm256_load_si256(reinterpret_cast<const __m256i*>(set.Row[1]));
  const __m256i bits = _mm256_load_si256(reinterpret_cast<const __m256i*>(set.Bit));
  const __m256i row = _mm256_blendv_epi8(_mm256_shuffle_epi8(a, lo), _mm256_shuffle_epi8(b, lo), v);
  const __m256i bit = _mm256_shuffle_epi8(bits, hi);
  return uint32_t(_mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_and_si256(row, bit), bit)));
}

ZEM_AVX2 uint32_t Is(__m256i v, char c) {
  return uint32_t(_mm256_movemask_epi8(_mm256_cmpeq_epi8(v, _mm256_set1_epi8(c))));
}

// The marks of 32 bytes at p (p[32] readable: a blank's next byte).
struct Marks32 {
  uint32_t End, Eq, TermEnd, Foreign;
};
ZEM_AVX2 Marks32 Mark32(const char* p, char end, const ByteSet& foreign) {
  const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
  const __m256i next = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 1));
  const uint32_t labels = Is(next, '{') | Is(next, '[') | Is(next, '(') | Is(next, '|') | Is(next, '<');
  return Marks32{Is(v, end), Is(v, '='), Is(v, '/') | (Is(v, ' ') & labels), InSet(v, foreign)};
}

ZEM_AVX2 void Mark64(const char* at, char end, const ByteSet& foreign, size_t c, uint64_t* ends,
                     uint64_t* eqs, uint64_t* termEnds, uint64_t* foreigns) {
  const Marks32 a = Mark32(at, end, foreign), b = Mark32(at + 32, end, foreign);
  ends[c] = a.End | uint64_t(b.End) << 32;
  eqs[c] = a.Eq | uint64_t(b.Eq) << 32;
  termEnds[c] = a.TermEnd | uint64_t(b.TermEnd) << 32;
  foreigns[c] = a.Foreign | uint64_t(b.Foreign) << 32;
}

ZEM_AVX2_BODY void MarkText(const char* text, size_t n, char end, const ByteSet& foreign,
                            uint64_t* ends, uint64_t* eqs, uint64_t* termEnds, uint64_t* foreigns) {
  size_t c = 0, p = 0;
  for (; p + 65 <= n; p += 64, ++c) Mark64(text + p, end, foreign, c, ends, eqs, termEnds, foreigns);
  if (p < n) {
    // The last bytes from a copy with room after them; what lies beyond
    // the text marks nothing.
    alignas(32) char tail[128] = {};
    memcpy(tail, text + p, n - p);
    Mark64(tail, end, foreign, c, ends, eqs, termEnds, foreigns);
    const uint64_t keep = n - p >= 64 ? ~uint64_t(0) : (uint64_t(1) << (n - p)) - 1;
    ends[c] &= keep;
    eqs[c] &= keep;
    termEnds[c] &= keep;
    foreigns[c] &= keep;
  }
}

// The marked bytes in [0, p): before[p / 64] and those of bits[p / 64]
// below p.
ZEM_AVX2 uint32_t MarkedBefore(const uint64_t* bits, const uint32_t* before, size_t p) {
  const uint64_t below = (p & 63) == 0 ? 0 : bits[p >> 6] & (~uint64_t(0) >> (64 - (p & 63)));
  return before[p >> 6] + uint32_t(__builtin_popcountll(below));
}

// The first marked byte in [a, b), or b.
ZEM_AVX2 size_t FirstMarked(const uint64_t* bits, size_t a, size_t b) {
  for (size_t c = a >> 6; a < b && c <= (b - 1) >> 6; ++c) {
    uint64_t w = bits[c];
    if (c == a >> 6) w &= ~uint64_t(0) << (a & 63);
    if (w) {
      const size_t at = c * 64 + size_t(__builtin_ctzll(w));
      return at < b ? at : b;
    }
  }
  return b;
}

// The start of the line that holds byte p: the byte after the last line
// end before p, or 0.
ZEM_AVX2 size_t LineStart(const uint64_t* ends, size_t p) {
  size_t c = p >> 6;
  uint64_t w = (p & 63) == 0 ? 0 : ends[c] & (~uint64_t(0) >> (64 - (p & 63)));
  while (w == 0) {
    if (c == 0) return 0;
    w = ends[--c];
  }
  return c * 64 + size_t(63 - __builtin_clzll(w)) + 1;
}

// Bytes p of word c at which the `need` bytes from p hold three marks or
// more (next: the word after c, for windows that run into it).
ZEM_AVX2 uint64_t CrowdedAt(uint64_t bits, uint64_t next, size_t need) {
  uint64_t one = bits, two = 0, three = 0;
  for (size_t k = 1; k < need; ++k) {
    const uint64_t x = bits >> k | next << (64 - k);
    three |= two & x;
    two |= one & x;
    one |= x;
  }
  return three;
}

// The 64 bits of a text's marks from byte p on (bits[p / 64 + 1] readable).
ZEM_AVX2 uint64_t MarksFrom(const uint64_t* bits, size_t p) {
  const size_t c = p >> 6, k = p & 63;
  return k == 0 ? bits[c] : bits[c] >> k | bits[c + 1] << (64 - k);
}

}  // namespace

ZEM_AVX2 void Suggester::OfferMarkedLine(const char* text, size_t from, size_t stop, size_t eq) {
  const uint64_t* bits = foreign_bits_.data();
  const uint32_t* before = foreign_before_.data();
  if (stop > from && text[stop - 1] == '\r') --stop;
  if (stop <= from) return;
  if (eq >= stop) eq = kNoEq;
  const size_t english = eq != kNoEq ? eq - from : stop - from;
  size_t start = from, length = english;
  if (english > 3 && memcmp(text + from, "to_", 3) == 0) {
    start += 3;
    length -= 3;
  }
  // Both tests at once, without a branch: nearly every term fails one.
  const uint32_t foreign =
      MarkedBefore(bits, before, start + length) - MarkedBefore(bits, before, start);
  if (LengthFits(length) & (foreign <= uint32_t(kMaxDistance))) Consider(text + start, length);
  if (eq == kNoEq) return;
  const size_t g = eq + 1, rest = stop - g;
  const size_t last = g + GermanLimit(rest);
  // The German term ends at the first term end (mostly in the same word
  // of marks) or at the limit.
  const uint64_t ahead = term_ends_[g >> 6] >> (g & 63);
  size_t e = ahead ? g + size_t(__builtin_ctzll(ahead)) : FirstMarked(term_ends_.data(), g, last);
  if (e > last) e = last;
  if (MarkedBefore(bits, before, e) - MarkedBefore(bits, before, g) <= uint32_t(kMaxDistance))
    OfferGerman(text + g, rest);
}

ZEM_AVX2_BODY bool Suggester::OfferMarked(const char* text, size_t n) {
  if (!kWide || n == 0) return false;
  const size_t words = (n + 63) / 64 + 1;
  if (ends_.size() < words) {
    ends_.resize(words);
    eqs_.resize(words);
    term_ends_.resize(words);
    foreign_bits_.resize(words);
    foreign_before_.resize(words);
  }
  // Bytes with a letter the word lacks, blanks aside (the German term's
  // end is sought past them) and CR (a line's, before its LF): a term with
  // more of them than the distance allows goes without a look at its bytes.
  bool in[256];
  for (int b = 0; b < 256; ++b) in[b] = foreign_[b] > 0 && b != ' ' && b != '\r';
  const ByteSet foreign(in);
  const char end = memchr(text, '\n', n) || !memchr(text, '\r', n) ? '\n' : '\r';
  MarkText(text, n, end, foreign, ends_.data(), eqs_.data(), term_ends_.data(),
           foreign_bits_.data());
  ends_[words - 1] = eqs_[words - 1] = term_ends_[words - 1] = foreign_bits_[words - 1] = 0;
  uint32_t count = 0;
  for (size_t c = 0; c < words; ++c) {
    foreign_before_[c] = count;
    count += uint32_t(__builtin_popcountll(foreign_bits_[c]));
  }
  // A term can only be near the word when it is `need` to `most` bytes
  // long and holds at most kMaxDistance marked bytes. Terms start at a
  // line's start, three bytes on (after "to_") and after an "=": a word of
  // marks drops those with three marks in their first `need` bytes at
  // once, the rest are measured from the marks, and only the lines with a
  // term left are offered, in order, each once. Nearly every line of a
  // dictionary goes without a look at it.
  const size_t need = word_.size() < 3 ? 1 : (word_.size() - 1) / 2;
  // A term ends (its line end counted) at most this far on.
  const size_t most = word_.size() + kMaxDistance + 2;
  if (need >= 3 && most < 64) {
    const uint64_t* fb = foreign_bits_.data();
    uint64_t starts_before = 0, eqs_before = 0;  // of the word before
    size_t offered = kNoEq;
    for (size_t c = 0; c + 1 < words; ++c) {
      const uint64_t starts = ends_[c] << 1 | (c == 0 ? 1 : ends_[c - 1] >> 63);
      const uint64_t fits = ~CrowdedAt(fb[c], fb[c + 1], need);
      const uint64_t germans = (eqs_[c] << 1 | eqs_before >> 63) & fits;
      const uint64_t englishes = starts & fits;
      const uint64_t after_to = (starts << 3 | starts_before >> 61) & fits & ~germans & ~englishes;
      starts_before = starts;
      eqs_before = eqs_[c];
      for (uint64_t mask = englishes | germans | after_to; mask; mask &= mask - 1) {
        const size_t p = c * 64 + size_t(__builtin_ctzll(mask));
        if (p >= n) break;
        const uint64_t bit = uint64_t(1) << (p & 63);
        // Three bytes on from a line's start only after "to_".
        if ((after_to & bit) && memcmp(text + p - 3, "to_", 3) != 0) continue;
        // An English term ends at the first "=" or line end, a German one
        // at the first term end or line end: the term from p must be long
        // enough, short enough and hold at most kMaxDistance marks.
        const uint64_t stops = MarksFrom(ends_.data(), p) |
                               MarksFrom((germans & bit) ? term_ends_.data() : eqs_.data(), p);
        const size_t d = stops ? size_t(__builtin_ctzll(stops)) : 64;
        if (d < need || d > most ||
            __builtin_popcountll(MarksFrom(fb, p) & ((uint64_t(1) << d) - 1)) > kMaxDistance)
          continue;
        const size_t from = LineStart(ends_.data(), p);
        if (from == offered) continue;
        offered = from;
        const size_t stop = FirstMarked(ends_.data(), p, n);
        const size_t eq = FirstMarked(eqs_.data(), from, stop);
        OfferMarkedLine(text, from, stop, eq < stop ? eq : kNoEq);
      }
    }
    return true;
  }
  // Line by line: the first "=" of each from the marks (mostly in the
  // same word as the line's start).
  size_t from = 0;
  for (size_t c = 0; c + 1 < words; ++c) {
    uint64_t mask = ends_[c];
    while (mask) {
      const size_t p = c * 64 + size_t(__builtin_ctzll(mask));
      mask &= mask - 1;
      const uint64_t ahead = eqs_[from >> 6] >> (from & 63);
      const size_t eq = ahead ? from + size_t(__builtin_ctzll(ahead)) : FirstMarked(eqs_.data(), from, p);
      OfferMarkedLine(text, from, p, eq < p ? eq : kNoEq);
      from = p + 1;
    }
  }
  const size_t eq = FirstMarked(eqs_.data(), from, n);
  OfferMarkedLine(text, from, n, eq < n ? eq : kNoEq);
  return true;
}

#else
bool Suggester::OfferMarked(const char*, size_t) { return false; }
#endif


void Suggester::Offer(const char* line, size_t length) {
  Offer(line, length, static_cast<const char*>(memchr(line, '=', length)));
}

void Suggester::Offer(const char* line, size_t length, const char* eq) {
  if (limit_ == 0) return;
  size_t english = eq ? size_t(eq - line) : length;
  OfferEnglish(line, english);
  if (eq) OfferGerman(eq + 1, length - english - 1);
}

void Suggester::OfferEnglish(const char* line, size_t english) {
  // "to_go" also stands for "go".
  if (english > 3 && memcmp(line, "to_", 3) == 0) Consider(line + 3, english - 3);
  else Consider(line, english);
}

void Suggester::OfferGerman(const char* g, size_t rest) {
  // The German term: up to the "/" that closes a single word, or, for a
  // phrase or a list without slashes, up to the labels or the line end. A
  // term longer than the word allows is no candidate: no need to find its end.
  size_t n = 0;
  // Letters the word lacks are counted on the way: once there are more
  // than an edit can mend, the term is no candidate, wherever it ends
  // (blanks are not counted, the trailing ones are cut off).
  size_t limit = GermanLimit(rest);
  int foreign = 0;
  for (; n < limit; ++n) {
    uint8_t c = uint8_t(g[n]);
    if (c == '/') break;
    if (c == ' ') {
      if (n + 1 < rest && IsLabelStart(g[n + 1])) break;
      continue;
    }
    foreign += foreign_[c];
    if (foreign > kMaxDistance) return;
  }
  if (n == limit && limit < rest) return;
  while (n > 0 && g[n - 1] == ' ') --n;
  Consider(g, n);
}

void Suggester::Merge(const Suggester& other) {
  for (const auto& kv : other.spellings_) {
    Seen& s = spellings_[kv.first];
    s.First = s.Count == 0 || kv.second.First < s.First ? kv.second.First : s.First;
    s.Count += kv.second.Count;
  }
  for (const auto& kv : other.candidates_) {
    Candidate& c = candidates_[kv.first];
    c.Distance = kv.second.Distance;
    c.Count += kv.second.Count;
  }
  // The most frequent spelling of each candidate over both parts.
  for (auto& kv : candidates_) {
    Candidate& c = kv.second;
    c.SpellingCount = 0;
    for (const auto& sp : spellings_) {
      const Seen& seen = sp.second;
      if (seen.Count < c.SpellingCount ||
          (seen.Count == c.SpellingCount && seen.First > c.SpellingFirst))
        continue;
      if (Fold(sp.first.data(), sp.first.size()) != kv.first) continue;
      c.SpellingCount = seen.Count;
      c.SpellingFirst = seen.First;
      c.Spelling = sp.first;
    }
  }
}

std::vector<std::string> Suggester::Best() const {
  std::vector<const Candidate*> all;
  int nearest = kMaxDistance + 1;
  for (const auto& kv : candidates_) {
    all.push_back(&kv.second);
    nearest = std::min(nearest, kv.second.Distance);
  }
  std::sort(all.begin(), all.end(), [](const Candidate* a, const Candidate* b) {
    if (a->Distance != b->Distance) return a->Distance < b->Distance;
    if (a->Count != b->Count) return a->Count > b->Count;
    return a->Spelling < b->Spelling;
  });
  // The nearest, and those half an edit further (a swap or a doubled
  // letter more).
  std::vector<std::string> out;
  for (const Candidate* c : all) {
    if (c->Distance > nearest + 1 || out.size() == kMaxSuggestions) break;
    out.push_back(c->Spelling);
  }
  return out;
}

bool OfferFile(int fd, listkind::ListKind kind, const std::string& word, Suggester& suggester) {
  if (!suggester.Suggests()) return true;  // a word this short has no nearest terms
  if (kind != listkind::ListKind::Cp437) {
    if (lseek(fd, 0, SEEK_SET) < 0) return false;
    listkind::ListInput converted;
    int in = converted.Start(fd, kind);
    if (in < 0) return false;
    std::string text;
    std::vector<char> block(1 << 18);
    for (;;) {
      ssize_t n = read(in, block.data(), block.size());
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return false;
      text.append(block.data(), size_t(n));
      size_t complete = text.size();
      if (n > 0)
        while (complete > 0 && text[complete - 1] != '\n' && text[complete - 1] != '\r') --complete;
      suggester.OfferLines(text.data(), complete);
      text.erase(0, complete);
      if (n == 0) return true;
    }
  }
  struct stat st;
  if (fstat(fd, &st) != 0) return false;
  unsigned cores = std::thread::hardware_concurrency();
  size_t parts = cores < 2 ? 1 : cores < 4 ? cores : 4;
  if (st.st_size < (1 << 20)) parts = 1;
  std::vector<Suggester> each;
  for (size_t k = 0; k < parts; ++k) each.emplace_back(word, uint32_t(k));
  std::vector<std::thread> threads;
  std::vector<char> ok(parts, 0);
  off_t step = st.st_size / off_t(parts);
  for (size_t k = 0; k < parts; ++k) {
    off_t begin = off_t(k) * step, end = k + 1 == parts ? st.st_size : begin + step;
    auto run = [&, k, begin, end]() { ok[k] = OfferRange(fd, begin, end, each[k]); };
    if (k + 1 == parts) run();
    else threads.emplace_back(run);
  }
  for (std::thread& t : threads) t.join();
  for (size_t k = 0; k < parts; ++k) {
    if (!ok[k]) return false;
    suggester.Merge(each[k]);
  }
  return true;
}

}  // namespace suggest
}  // namespace zem
