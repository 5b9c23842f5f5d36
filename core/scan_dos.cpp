// The DOS bulk scan: the string instructions do the byte loops. What the
// scans return: see core/scan.h.
#ifdef ZEM_DOS
#include "core/scan.h"

namespace zem {

namespace {

const uint8_t kCR = 0x0D, kLF = 0x0A;

// The reader's buffer is a far block: d names its first unread byte as
// segment and offset. Each scan loads ES with the segment for its string
// instructions and puts ES back (the compiler expects ES = DS).

struct FarText {
  uint16_t Seg, Off;  // d[0]
};

inline uint8_t At(FarText d, uint16_t i) {
  return PeekB(d.Seg, uint16_t(d.Off + i));
}

// d[i .. i + m) equals w[0 .. m).
inline bool FarEqual(FarText d, uint16_t i, const uint8_t* w, uint16_t m) {
  if (m == 0) return true;
  uint32_t di = uint16_t(d.Off + i);
  const uint8_t* si = w;
  uint32_t left = m;
  uint8_t equal;
  asm volatile(
      "pushw %%es\n\t"
      "movw %w[seg], %%es\n\t"
      "cld\n\t"
      "repe cmpsb\n\t"
      "sete %[eq]\n\t"
      "popw %%es"
      : "+D"(di), "+S"(si), "+c"(left), [eq] "=q"(equal)
      : [seg] "r"(uint32_t(d.Seg))
      : "cc", "memory");
  return equal;
}

// Position of the first byte c in d[i .. i + n), counted from i, or n.
inline uint16_t Find(FarText d, uint16_t i, uint16_t n, uint8_t c) {
  return BufFind(MakeFar(d.Seg, d.Off), i, n, c);
}

// Number of CRs in d[0..n) and the position after the last one (0 if none).
inline uint16_t CountCRs(FarText d, uint16_t n, uint16_t& after) {
  after = 0;
  if (n == 0) return 0;
  uint32_t p = d.Off;
  uint32_t left = n;
  uint32_t count = 0;
  // Four instructions a line: after INCL the zero flag is clear, so a
  // REPNE SCASB with nothing left to scan falls through the JNE.
  asm volatile(
      "pushw %%es\n\t"
      "movw %w[seg], %%es\n\t"
      "cld\n"
      "1:\n\t"
      "repne scasb\n\t"
      "jne 2f\n\t"
      "incl %[count]\n\t"
      "jmp 1b\n"
      "2:\n\t"
      "popw %%es"
      : "+D"(p), "+c"(left), [count] "+r"(count)
      : "a"(uint32_t(kCR)), [seg] "r"(uint32_t(d.Seg))
      : "cc", "memory");
  if (count != 0) {
    // Back from the end to the last CR: the rest of the last line.
    uint32_t q = uint16_t(d.Off + n - 1);
    left = n;
    asm volatile(
        "pushw %%es\n\t"
        "movw %w[seg], %%es\n\t"
        "std\n\t"
        "repne scasb\n\t"
        "cld\n\t"
        "popw %%es"
        : "+D"(q), "+c"(left)
        : "a"(uint32_t(kCR)), [seg] "r"(uint32_t(d.Seg))
        : "cc", "memory");
    after = uint16_t(uint16_t(q) + 2 - d.Off);
  }
  return uint16_t(count);
}

// The first candidate start c in [from, span), c of the parity of from,
// where the word's rarest pair of neighbours stands at c + k and the whole
// word follows; span when there is none. REPNE SCASW compares two bytes a
// step, so both parities together cost one step per byte.
uint16_t FindByPair(FarText d, uint16_t from, uint16_t span,
                    const SkipPlan& plan) {
  const uint8_t* w = reinterpret_cast<const uint8_t*>(plan.Word.Ptr);
  const uint16_t k = plan.RarePair;
  const uint32_t pair = uint32_t(w[k]) | uint32_t(w[k + 1]) << 8;
  uint16_t c = from;
  while (c < span) {
    uint32_t di = uint16_t(d.Off + c + k);
    uint32_t left = uint16_t((span - c + 1) / 2);
    uint8_t found;
    asm volatile(
        "pushw %%es\n\t"
        "movw %w[seg], %%es\n\t"
        "cld\n\t"
        "repne scasw\n\t"
        "sete %[found]\n\t"
        "popw %%es"
        : "+D"(di), "+c"(left), [found] "=q"(found)
        : "a"(pair), [seg] "r"(uint32_t(d.Seg))
        : "cc", "memory");
    if (!found) break;
    c = uint16_t(uint16_t(di) - 2 - k - d.Off);
    if (FarEqual(d, c, w, plan.Word.Len)) return c;
    c = uint16_t(c + 2);
  }
  return span;
}

uint16_t ScanAll(FarText d, uint16_t n, const SkipPlan& plan,
                 uint16_t& lines) {
  const uint16_t m = plan.Word.Len;
  uint16_t end = n;  // where the CR count stops
  if (n >= m) {
    // Candidate starts 0 .. span - 1.
    const uint16_t span = uint16_t(n - m + 1);
    if (m == 1) {
      end = Find(d, 0, n, uint8_t(plan.Word.Ptr[0]));
    } else {
      uint16_t even = FindByPair(d, 0, span, plan);
      uint16_t odd = FindByPair(d, 1, even, plan);
      uint16_t first = odd < even ? odd : even;
      if (first < span) end = first;
    }
  }
  uint16_t after;
  lines = CountCRs(d, end, after);
  return after;
}

uint16_t ScanEng(FarText d, uint16_t n, const SkipPlan& plan, uint16_t& lines) {
  const uint8_t* w = reinterpret_cast<const uint8_t*>(plan.Word.Ptr);
  const uint16_t m = plan.Word.Len;
  uint16_t count = 0;
  uint16_t c = 0;  // a line start
  for (;;) {
    uint16_t t = c < n && At(d, c) == kLF ? uint16_t(c + 1) : c;
    if (t + m <= n && FarEqual(d, t, w, m)) break;
    if (c == n) break;
    // On to the next line whose text begins with the word's first byte,
    // over any number of lines in one go.
    uint32_t p = uint16_t(d.Off + c);
    uint32_t last = p;  // after the last CR passed
    uint32_t left = uint16_t(n - c);
    uint32_t ax = kCR;
    uint32_t seen = 0;
    asm volatile(
        "pushw %%es\n\t"
        "movw %[seg], %%es\n\t"
        "cld\n"
        "1:\n\t"
        "repne scasb\n\t"
        "jne 2f\n\t"  // no CR left: the last line
        "incl %[seen]\n\t"
        "movl %%edi, %[last]\n\t"
        "testl %%ecx, %%ecx\n\t"
        "jz 2f\n\t"
        "movb %%es:(%%di), %%ah\n\t"  // first byte of the next line
        "cmpb %%ah, %%bl\n\t"
        "je 2f\n\t"
        "cmpb $10, %%ah\n\t"
        "jne 1b\n\t"
        "cmpl $1, %%ecx\n\t"
        "je 1b\n\t"
        "cmpb %%es:1(%%di), %%bl\n\t"
        "jne 1b\n"
        "2:\n\t"
        "popw %%es"
        : "+D"(p), "+c"(left), "+a"(ax), [seen] "+r"(seen),
          [last] "+r"(last)
        : "b"(uint32_t(w[0])), [seg] "m"(d.Seg)
        : "cc", "memory");
    count = uint16_t(count + seen);
    // Stopped at a line start, or ran to the end: then p lies past the
    // last line start.
    if (p != last) {
      c = uint16_t(uint16_t(last) - d.Off);
      break;
    }
    c = uint16_t(uint16_t(p) - d.Off);
  }
  lines = count;
  return c;
}

}  // namespace

uint16_t ScanUnread(const LineReader& reader, const SkipPlan& plan,
                    uint16_t& lines) {
  FarText d = {FarSeg(reader.Buffer),
               uint16_t(FarOff(reader.Buffer) + reader.Next)};
  return plan.FromLineStart ? ScanEng(d, reader.Remaining, plan, lines)
                            : ScanAll(d, reader.Remaining, plan, lines);
}

}  // namespace zem
#endif  // ZEM_DOS
