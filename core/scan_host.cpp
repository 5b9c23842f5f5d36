// The host's bulk scan: one template over the vector width, instantiated
// for SSE2 (16 bytes a step) and for AVX2 (32 bytes). What the scans
// return: see core/scan.h.
#ifndef ZEM_DOS
#include "core/scan.h"

#include <immintrin.h>
#include <string.h>

// The AVX2 operations take and return 256-bit vectors; they are only ever
// inlined into the AVX2 entry points, so no such value crosses a call.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace zem {

bool WideScan = __builtin_cpu_supports("avx2");

namespace {

const uint8_t kCR = 0x0D, kLF = 0x0A;

// The byte-wise vector operations of one width.
struct Sse2 {
  typedef __m128i V;
  static constexpr unsigned Width = 16;
  static V Load(const uint8_t* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  }
  static V Set(uint8_t c) { return _mm_set1_epi8(char(c)); }
  static V Zero() { return _mm_setzero_si128(); }
  static V Eq(V a, V b) { return _mm_cmpeq_epi8(a, b); }
  static V And(V a, V b) { return _mm_and_si128(a, b); }
  static V Or(V a, V b) { return _mm_or_si128(a, b); }
  static V Sub(V a, V b) { return _mm_sub_epi8(a, b); }
  // The top bit of every byte, as a Width-bit mask.
  static uint32_t Mask(V v) { return uint32_t(_mm_movemask_epi8(v)); }
  // The sum of the bytes.
  static uint32_t Sum(V v) {
    __m128i s = _mm_sad_epu8(v, _mm_setzero_si128());
    return uint32_t(_mm_cvtsi128_si32(s)) +
           uint32_t(_mm_cvtsi128_si32(_mm_srli_si128(s, 8)));
  }
};

#define ZEM_AVX2 __attribute__((target("avx2")))
struct Avx2 {
  typedef __m256i V;
  static constexpr unsigned Width = 32;
  ZEM_AVX2 static V Load(const uint8_t* p) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
  }
  ZEM_AVX2 static V Set(uint8_t c) { return _mm256_set1_epi8(char(c)); }
  ZEM_AVX2 static V Zero() { return _mm256_setzero_si256(); }
  ZEM_AVX2 static V Eq(V a, V b) { return _mm256_cmpeq_epi8(a, b); }
  ZEM_AVX2 static V And(V a, V b) { return _mm256_and_si256(a, b); }
  ZEM_AVX2 static V Or(V a, V b) { return _mm256_or_si256(a, b); }
  ZEM_AVX2 static V Sub(V a, V b) { return _mm256_sub_epi8(a, b); }
  ZEM_AVX2 static uint32_t Mask(V v) {
    return uint32_t(_mm256_movemask_epi8(v));
  }
  ZEM_AVX2 static uint32_t Sum(V v) {
    __m256i s = _mm256_sad_epu8(v, _mm256_setzero_si256());
    __m128i t = _mm_add_epi64(_mm256_castsi256_si128(s),
                              _mm256_extracti128_si256(s, 1));
    return uint32_t(_mm_cvtsi128_si32(t)) +
           uint32_t(_mm_cvtsi128_si32(_mm_srli_si128(t, 8)));
  }
};

inline uint16_t CountBelow(uint32_t mask, unsigned j) {
  return uint16_t(__builtin_popcount(mask & ((1u << j) - 1)));
}

inline uint16_t LineStartBefore(const uint8_t* d, uint16_t c) {
  const void* cr = c ? memrchr(d, kCR, c) : nullptr;
  return cr ? uint16_t(static_cast<const uint8_t*>(cr) - d + 1) : 0;
}

// CRs are counted in byte lanes, one per vector position: a lane takes at
// most 255 steps before the lanes are summed into the count.
template <class S>
struct LaneCount {
  typename S::V Lanes = S::Zero();
  unsigned Steps = 0;
  uint32_t Total = 0;
  // Adds a vector of compare results (0 or all ones per byte).
  // By reference: a 32-byte vector passed by value changes the call ABI
  // between compilers when the call is not inlined.
  void Add(const typename S::V& matches) {
    Lanes = S::Sub(Lanes, matches);
    if (++Steps >= 255) Flush();
  }
  void Add2(const typename S::V& a, const typename S::V& b) {
    Lanes = S::Sub(S::Sub(Lanes, a), b);
    Steps += 2;
    if (Steps >= 254) Flush();
  }
  uint32_t Flush() {
    Total += S::Sum(Lanes);
    Lanes = S::Zero();
    Steps = 0;
    return Total;
  }
};

template <class S>
uint16_t CountCRs(const uint8_t* d, uint32_t from, uint16_t to) {
  const typename S::V cr = S::Set(kCR);
  LaneCount<S> count;
  for (; from + S::Width <= to; from += S::Width)
    count.Add(S::Eq(S::Load(d + from), cr));
  uint32_t total = count.Flush();
  for (; from < to; ++from) total += d[from] == kCR;
  return uint16_t(total);
}

// The vector loop of both scans. A candidate is a place c with
// d[c + p1] = w[p1] and d[c + p2] = w[p2] (p1, p2 < m); test(c) decides
// whether it ends the scan. Two vectors a step, then one, as long as a
// candidate's m bytes lie inside d[0..n). Returns true with c at the first
// candidate that passed and crs the CRs before it; otherwise false with c
// where the vectors stopped and crs the CRs before c.
template <class S, class Test>
inline bool FindCandidate(const uint8_t* d, uint16_t n, const uint8_t* w,
                          uint16_t m, uint16_t p1, uint16_t p2, Test test,
                          uint32_t& c, uint32_t& crs) {
  typedef typename S::V V;
  const unsigned W = S::Width;
  const V cr = S::Set(kCR), b1 = S::Set(w[p1]), b2 = S::Set(w[p2]);
  LaneCount<S> count;
  auto pairs = [&](uint32_t at) {
    return S::And(S::Eq(S::Load(d + at + p1), b1), S::Eq(S::Load(d + at + p2), b2));
  };
  // The candidates of the vector at at; before: CRs from c up to at.
  auto tryVector = [&](uint32_t at, uint32_t mask, const V& atCrs, uint32_t before) {
    for (; mask; mask &= mask - 1) {
      unsigned j = unsigned(__builtin_ctz(mask));
      if (test(at + j)) {
        crs = count.Flush() + before + CountBelow(S::Mask(atCrs), j);
        c = at + j;
        return true;
      }
    }
    return false;
  };
  for (; c + 2 * W - 1 + m <= n; c += 2 * W) {
    V crs0 = S::Eq(S::Load(d + c), cr), crs1 = S::Eq(S::Load(d + c + W), cr);
    V h0 = pairs(c), h1 = pairs(c + W);
    if (S::Mask(S::Or(h0, h1))) {
      if (tryVector(c, S::Mask(h0), crs0, 0)) return true;
      if (tryVector(c + W, S::Mask(h1), crs1,
                    uint32_t(__builtin_popcount(S::Mask(crs0)))))
        return true;
    }
    count.Add2(crs0, crs1);
  }
  for (; c + W - 1 + m <= n; c += W) {
    V crs0 = S::Eq(S::Load(d + c), cr);
    if (tryVector(c, S::Mask(pairs(c)), crs0, 0)) return true;
    count.Add(crs0);
  }
  crs = count.Flush();
  return false;
}

// Both scans: the vector loop, then one byte a step for the candidates the
// vectors could not reach; returns the start of the line that holds the
// first candidate passing test, or of the unfinished last line.
template <class S, class Test>
inline uint16_t ScanFor(const uint8_t* d, uint16_t n, const uint8_t* w,
                        uint16_t m, uint16_t p1, uint16_t p2, Test test,
                        uint16_t& lines) {
  uint32_t c = 0, total = 0;
  if (!FindCandidate<S>(d, n, w, m, p1, p2, test, c, total)) {
    for (;; ++c) {
      if (c + m > n) {
        lines = uint16_t(total + CountCRs<S>(d, c, n));
        return LineStartBefore(d, n);
      }
      if (d[c + p1] == w[p1] && test(c)) break;
      total += d[c] == kCR;
    }
  }
  lines = uint16_t(total);
  return LineStartBefore(d, uint16_t(c));
}

template <class S>
uint16_t ScanAll(const uint8_t* d, uint16_t n, const SkipPlan& plan,
                 uint16_t& lines) {
  const uint8_t* w = reinterpret_cast<const uint8_t*>(plan.Word.Ptr);
  const uint16_t m = plan.Word.Len;
  auto occurs = [&](uint32_t at) { return BytesEqual(d + at, w, m); };
  return ScanFor<S>(d, n, w, m, plan.Rare1, plan.Rare2, occurs, lines);
}

// Line starts: position 0, and every position after a CR. The text of a
// line starts one byte later when its first byte is LF. The candidates are
// the places holding the word's first byte and its rarest other byte; only
// those are checked for a line start.
template <class S>
uint16_t ScanEng(const uint8_t* d, uint16_t n, const SkipPlan& plan,
                 uint16_t& lines) {
  const uint8_t* w = reinterpret_cast<const uint8_t*>(plan.Word.Ptr);
  const uint16_t m = plan.Word.Len;
  const uint16_t r = plan.Rare1 ? plan.Rare1 : plan.Rare2;
  // The line's text would begin at c, and it begins with the word.
  auto begins = [&](uint32_t c) {
    if (c + m > n || !BytesEqual(d + c, w, m)) return false;
    if (c == 0 || d[c - 1] == kCR) return true;
    if (d[c - 1] != kLF) return false;
    return c == 1 || d[c - 2] == kCR;
  };
  return ScanFor<S>(d, n, w, m, 0, r, begins, lines);
}

// The entry points: everything of the template is inlined into them, so
// the AVX2 one is compiled for AVX2 throughout.
template <class S>
inline uint16_t Scan(const uint8_t* d, uint16_t n, const SkipPlan& plan,
                     uint16_t& lines) {
  return plan.FromLineStart ? ScanEng<S>(d, n, plan, lines)
                            : ScanAll<S>(d, n, plan, lines);
}

__attribute__((flatten)) uint16_t ScanSse2(const uint8_t* d, uint16_t n,
                                           const SkipPlan& plan,
                                           uint16_t& lines) {
  return Scan<Sse2>(d, n, plan, lines);
}

ZEM_AVX2 __attribute__((flatten)) uint16_t ScanAvx2(const uint8_t* d,
                                                    uint16_t n,
                                                    const SkipPlan& plan,
                                                    uint16_t& lines) {
  return Scan<Avx2>(d, n, plan, lines);
}

}  // namespace

uint16_t ScanUnread(const LineReader& reader, const SkipPlan& plan,
                    uint16_t& lines) {
  const uint8_t* d = reader.Buffer + reader.Next;
  return WideScan ? ScanAvx2(d, reader.Remaining, plan, lines)
                  : ScanSse2(d, reader.Remaining, plan, lines);
}

}  // namespace zem
#endif  // ZEM_DOS
