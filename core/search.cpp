#include "core/search.h"

#include "core/lookup.h"
#include "platform/textfile.h"
#include "ui/console.h"
#include "ui/format.h"
#include "ui/keys.h"
#include "ui/errorbox.h"
#include "ui/windows.h"

#ifndef ZEM_DOS
#include <immintrin.h>
#include <string.h>
#endif

namespace zem {

LineReader LookupReader;
#ifdef ZEM_DOS
ReaderMemory ReaderBuffer = 0;
#else
// Aligned: the kernel's copy into a misaligned buffer is four times slower.
alignas(64) static uint8_t HostReaderBuffer[ReaderBufferSize];
ReaderMemory ReaderBuffer = HostReaderBuffer;
#endif

bool HitFileBoxPadded = false;
#ifndef ZEM_DOS
bool WideScan = __builtin_cpu_supports("avx2");
#endif

void SearchStart() {
  LookupReader.Init();
#ifdef ZEM_DOS
  if (ReaderBuffer == 0) {
    EnsureHeap(ReaderBufferSize);
    ReaderBuffer = AllocateReaderMemory(ReaderBufferSize);
  }
#endif
}

namespace {

const uint8_t kCR = 0x0D, kLF = 0x0A;

TextFile HitFile;
uint32_t PassStartTime;  // hundredths of a second since midnight

void Write(StrRef s) { Console().WriteText(s.Ptr, s.Len); }

void WriteNumber(uint32_t n) {
  char digits[10];
  uint8_t len = 0;
  do {
    digits[9 - len++] = char('0' + n % 10);
    n /= 10;
  } while (n != 0);
  Console().WriteText(digits + 10 - len, len);
}

uint32_t TimeNow() {
  uint8_t h, m, s, hs;
  Console().TimeOfDay(h, m, s, hs);
  return ((uint32_t(h) * 60 + m) * 60 + s) * 100 + hs;
}

bool Equal(const uint8_t* a, const uint8_t* b, uint16_t n) {
  for (uint16_t i = 0; i < n; ++i)
    if (a[i] != b[i]) return false;
  return true;
}

// ---- Choosing the bytes to scan for ----------------------------------------

// Bytes of dictionary text, most frequent first; bytes not listed are rare.
const char kCommonBytes[] =
    " =e_n/ritsaholdcugmbfkwpzvyASBDKFGEMHPTRWLI-jNCVUZOqx.,\x81\x84\x94";

uint8_t Rarity(uint8_t c) {
  for (uint8_t i = 0; kCommonBytes[i]; ++i)
    if (uint8_t(kCommonBytes[i]) == c) return i;
  return 255;
}

}  // namespace

// ---- The bulk scan -------------------------------------------------------------
//
// Each scan looks at the unread bytes d[0..n) of the reader, which begin at
// a line start, and returns stop, the start of the first line that might be
// a hit (or of the last line, which has no CR in the buffer), together with
// the number of CRs before stop. Every line before stop is a complete line
// of the buffer that cannot be a hit:
// - "All": the word does not occur in the line's raw bytes. The reader
//   hands out those bytes less a leading LF, cut to 255 and then to 80
//   characters, so no occurrence there means no hit either.
// - "Eng": the line's bytes after a leading LF do not begin with the word.
// An occurrence that would run past d[n - 1] lies in the last line or
// crosses a CR; only lines wholly inside the buffer are ever skipped.

namespace {

#ifndef ZEM_DOS

// ---- Host: SSE2, or AVX2 where the processor has it --------------------------

inline uint16_t CountBelow(uint32_t mask, unsigned j) {
  return uint16_t(__builtin_popcount(mask & ((1u << j) - 1)));
}

inline uint16_t LineStartBefore(const uint8_t* d, uint16_t c) {
  const void* cr = c ? memrchr(d, kCR, c) : nullptr;
  return cr ? uint16_t(static_cast<const uint8_t*>(cr) - d + 1) : 0;
}

namespace sse2 {
inline uint32_t SumBytes(__m128i v) {
  __m128i s = _mm_sad_epu8(v, _mm_setzero_si128());
  return uint32_t(_mm_cvtsi128_si32(s)) +
         uint32_t(_mm_cvtsi128_si32(_mm_srli_si128(s, 8)));
}
#define ZV __m128i
#define ZW 16u
#define ZLOAD(p) _mm_loadu_si128(reinterpret_cast<const __m128i*>(p))
#define ZSET(c) _mm_set1_epi8(char(c))
#define ZEQ _mm_cmpeq_epi8
#define ZAND _mm_and_si128
#define ZOR _mm_or_si128
#define ZSUB _mm_sub_epi8
#define ZMASK(v) uint32_t(_mm_movemask_epi8(v))
#define ZZERO _mm_setzero_si128
#define ZSUM SumBytes
#include "core/search_scan.inc"
#undef ZV
#undef ZW
#undef ZLOAD
#undef ZSET
#undef ZEQ
#undef ZAND
#undef ZOR
#undef ZSUB
#undef ZMASK
#undef ZZERO
#undef ZSUM
}  // namespace sse2

#pragma GCC push_options
#pragma GCC target("avx2")
namespace avx2 {
inline uint32_t SumBytes(__m256i v) {
  __m256i s = _mm256_sad_epu8(v, _mm256_setzero_si256());
  __m128i t = _mm_add_epi64(_mm256_castsi256_si128(s),
                            _mm256_extracti128_si256(s, 1));
  return uint32_t(_mm_cvtsi128_si32(t)) +
         uint32_t(_mm_cvtsi128_si32(_mm_srli_si128(t, 8)));
}
#define ZV __m256i
#define ZW 32u
#define ZLOAD(p) _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p))
#define ZSET(c) _mm256_set1_epi8(char(c))
#define ZEQ _mm256_cmpeq_epi8
#define ZAND _mm256_and_si256
#define ZOR _mm256_or_si256
#define ZSUB _mm256_sub_epi8
#define ZMASK(v) uint32_t(_mm256_movemask_epi8(v))
#define ZZERO _mm256_setzero_si256
#define ZSUM SumBytes
#include "core/search_scan.inc"
#undef ZV
#undef ZW
#undef ZLOAD
#undef ZSET
#undef ZEQ
#undef ZAND
#undef ZOR
#undef ZSUB
#undef ZMASK
#undef ZZERO
#undef ZSUM
}  // namespace avx2
#pragma GCC pop_options

#else  // ZEM_DOS

// ---- DOS: the string instructions do the byte loops ------------------------
//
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

#endif  // ZEM_DOS

}  // namespace

SkipPlan PlanSkipping(StrRef word, bool fromLineStart) {
  SkipPlan p = {word, fromLineStart, 0, 0, 0};
  for (uint8_t i = 1; i < word.Len; ++i)
    if (Rarity(uint8_t(word.Ptr[i])) > Rarity(uint8_t(word.Ptr[p.Rare1])))
      p.Rare1 = i;
  p.Rare2 = p.Rare1 == 0 && word.Len > 1 ? 1 : 0;
  for (uint8_t i = 0; i < word.Len; ++i)
    if (i != p.Rare1 &&
        Rarity(uint8_t(word.Ptr[i])) > Rarity(uint8_t(word.Ptr[p.Rare2])))
      p.Rare2 = i;
  uint16_t best = 0;
  for (uint8_t i = 0; i + 1 < word.Len; ++i) {
    uint16_t r = uint16_t(Rarity(uint8_t(word.Ptr[i])) +
                          Rarity(uint8_t(word.Ptr[i + 1])));
    if (r > best) {
      best = r;
      p.RarePair = i;
    }
  }
  return p;
}

bool LineMatches(StrRef line, StrRef word, bool fromLineStart) {
  const uint8_t* l = reinterpret_cast<const uint8_t*>(line.Ptr);
  const uint8_t* w = reinterpret_cast<const uint8_t*>(word.Ptr);
  if (word.Len > line.Len) return word.Len == 0;
  if (fromLineStart) return Equal(l, w, word.Len);
  for (uint16_t p = 0; p + word.Len <= line.Len; ++p)
    if (Equal(l + p, w, word.Len)) return true;
  return false;
}

uint16_t SkipNonMatchingLines(LineReader& reader, const SkipPlan& plan) {
  if (plan.Word.Len == 0 || reader.Remaining == 0) return 0;
#ifdef ZEM_DOS
  FarText d = {FarSeg(reader.Buffer),
               uint16_t(FarOff(reader.Buffer) + reader.Next)};
  uint16_t lines = 0;
  uint16_t stop = plan.FromLineStart ? ScanEng(d, reader.Remaining, plan, lines)
                                     : ScanAll(d, reader.Remaining, plan, lines);
#else
  const uint8_t* d = reader.Buffer + reader.Next;
  uint16_t lines = 0;
  uint16_t stop;
  if (WideScan)
    stop = plan.FromLineStart ? avx2::ScanEng(d, reader.Remaining, plan, lines)
                              : avx2::ScanAll(d, reader.Remaining, plan, lines);
  else
    stop = plan.FromLineStart ? sse2::ScanEng(d, reader.Remaining, plan, lines)
                              : sse2::ScanAll(d, reader.Remaining, plan, lines);
#endif
  reader.Next = uint16_t(reader.Next + stop);
  reader.Remaining = uint16_t(reader.Remaining - stop);
  return lines;
}

void ShowIoErrorText(Status code) {
  SelectWindow(InfoWindowNumber, false);
  Write("  ");
  const char* text = nullptr;
  switch (code) {
    case 0: text = ""; break;
    case 2: text = "Datei nicht gefunden."; break;
    case 3: text = "Suchweg nicht gefunden."; break;
    case 4: text = "Zuviele Dateien ge\x94" "ffnet."; break;
    case 5: text = "Dateizugriff verweigert."; break;
    case 6: text = "Unzul\x84ssige Dateibehandlung."; break;
    case 100: text = "Leseversuch vor dem Dateiende."; break;
    case 101: text = "Disketten- oder Festplattenschreibfehler."; break;
    case 102: text = "Datei nicht zugewiesen."; break;
    case 103: text = "Datei nicht ge\x94" "ffnet."; break;
    case 104: text = "Datei nicht ge\x94" "ffnet f\x81r Eingabe."; break;
    case -1: text = "Dateiende."; break;
  }
  if (text) {
    Write(text);
    return;
  }
  Write("IOerror ");
  if (code < 0) Write("-");
  WriteNumber(code < 0 ? uint32_t(-int32_t(code)) : uint32_t(code));
}

void ShowSearchTime() {
  uint32_t now = TimeNow();
  if (now < PassStartTime) now += 24ul * 60 * 60 * 100;  // past midnight
  uint32_t elapsed = now - PassStartTime;
  if (elapsed == 0) return;
  Write("Suchzeit: ");
  Write(RealToText(Real::FromScaled(int32_t(elapsed), 2), 6, 2));
  Write("s ");
}

namespace {

[[noreturn]] void HitFileFailed() {
  Console().ClearWindow();
  char rule[49];
  for (uint8_t i = 1; i <= 46; ++i) rule[i] = '\xCD';
  rule[48] = ' ';
  const uint16_t width = HitFileBoxPadded ? 49 : 48;
  rule[0] = '\xC9';
  rule[47] = '\xBB';
  Console().WriteText(rule, width);
  Console().LineEnd();
  Write(HitFileBoxPadded ? StrRef("\xBA Die Datei konnte nicht geschrieben werden !! \xBA ")
                         : StrRef("\xBA Die Datei konnte nicht geschrieben werden !! \xBA"));
  Console().LineEnd();
  rule[0] = '\xC8';
  rule[47] = '\xBC';
  Console().WriteText(rule, width);
  Console().LineEnd();
  LookupReader.Close();
  Halt(0);
}

}  // namespace

void SearchPass(StrRef path) {
  LineReader& reader = LookupReader;
  Status status = reader.Open(path, ReaderBufferSize, ReaderBuffer);
  if (status != 0) ShowIoErrorText(status);
  SelectWindow(OutputWindowNumber, false);
  uint32_t entries = 0;
  uint8_t hits = 0;
  PassStartTime = TimeNow();

  const StrRef word = Lookup.SearchWord;
  const bool toFile = Lookup.HitsToFile;
  const bool fromLineStart = Lookup.MatchFromLineStart;
  if (toFile) {
    char name[9];
    StrRef n8 = word.Left(8);
    for (uint8_t i = 0; i < n8.Len; ++i) name[i] = n8.Ptr[i];
    name[n8.Len] = 0;
    if (HitFile.Rewrite(name) != 0) HitFileFailed();
  }

  const SkipPlan plan = PlanSkipping(word, fromLineStart);
  LineString line;
  line.Len = 0;
  do {
    entries += SkipNonMatchingLines(reader, plan);
    if (reader.ReadLine(line) != 0) break;
    ++entries;
    StrRef current(line.Text, line.Len > 80 ? 80 : line.Len);
    if (!LineMatches(current, word, fromLineStart)) continue;
    if (toFile) {
      HitFile.WriteLine(current.Ptr, current.Len);
    } else {
      Write(current);
      Console().LineEnd();
    }
    ++hits;
    if (!toFile && (hits == 14 || hits == 28)) {
      Write("<Taste dr\x81" "cken>");
      Console().LineEnd();
      WaitAnyKey();
    }
  } while (hits <= HitLimit);

  if (toFile) HitFile.Close();
  SelectWindow(InfoWindowNumber, false);
  if (hits > 0) {
    Console().GotoXY(40, 1);
    WriteNumber(entries);
    Write(" Begriffe wurden durchsucht.");
  } else {
    Console().GotoXY(42, 1);
    Write("Keine \x9A" "bereinstimmung gefunden !");
  }
  if (toFile) {
    Console().GotoXY(1, 1);
    Write("         Die gefundenen Begriffe wurden in eine Datei "
          "geschrieben !!        ");
  }
  reader.Close();
}

}  // namespace zem
