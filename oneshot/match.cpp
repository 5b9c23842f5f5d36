/*
 * Decides whether a dictionary line contains the search word, how well and where, comparing CP437
 * bytes after both sides went through one folding table. The constructor derives the case and
 * blank rules from the word, builds the table and then folds the word with it. Matches tests a
 * line; RankOf and Spans fold it again for ranking and highlighting. AnchorBytes and AnchorPair
 * read the table backwards, for raw bytes a matching line must contain. Matches and Spans write to
 * member buffers, so threads cannot share a Matcher.
 */
#include "oneshot/match.h"

#include <string.h>

#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/posix/cp437.h"

namespace zem {
namespace oneshot {

namespace {

// CP437 capitals with a small letter in CP437 (besides A-Z and the umlauts).
uint8_t SmallOf(uint8_t b) {
  if (b >= 'A' && b <= 'Z') return uint8_t(b + 32);
  switch (b) {
    case 0x80: return 0x87;  // Ç
    case 0x8F: return 0x86;  // Å
    case 0x90: return 0x82;  // É
    case 0x92: return 0x91;  // Æ
    case 0xA5: return 0xA4;  // Ñ
    case 0x8E: return 0x84;  // Ä
    case 0x99: return 0x94;  // Ö
    case 0x9A: return 0x81;  // Ü
  }
  return b;
}

bool IsCapital(uint8_t b) { return SmallOf(b) != b; }

// The spelt-out form of an umlaut or sharp s, or nullptr.
const char* SpeltOut(uint8_t b, bool caseSensitive) {
  switch (b) {
    case 0x84: return "ae";
    case 0x94: return "oe";
    case 0x81: return "ue";
    case 0xE1: return "ss";
    case 0x8E: return caseSensitive ? "Ae" : "ae";
    case 0x99: return caseSensitive ? "Oe" : "oe";
    case 0x9A: return caseSensitive ? "Ue" : "ue";
  }
  return nullptr;
}

// Drops what follows a term in an entry: blanks, annotations in brackets
// and the "/" that closes a German single word.
size_t TermLength(const char* term, size_t n) {
  // Repeats because removing one ending may uncover another: "child {n}" loses the bracket, then
  // the blank, which leaves length 5.
  for (;;) {
    while (n > 0 && (term[n - 1] == ' ' || term[n - 1] == '_')) --n;
    if (n > 0 && term[n - 1] == '/') {
      --n;
      continue;
    }
    char closer = n > 0 ? term[n - 1] : 0;
    char opener = closer == ')' ? '(' : closer == ']' ? '[' : closer == '}' ? '{' : 0;
    if (!opener) return n;
    size_t open = n - 1;
    while (open > 0 && term[open - 1] != opener) --open;
    if (open == 0) return n;  // no opener: part of the term
    n = open - 1;
  }
}

}  // namespace

Matcher::Matcher(const std::string& word, const MatchOptions& options) : options_(options) {
  if (!options.Exact) {
    // Case counts only for capitals inside a word ("McDonald"): one that
    // starts a word, as at the start of a sentence, and a word in capitals
    // also match the small letters.
    bool small = false, inner = false;
    // "McDonald" has an inner capital and small letters, so case counts. "HAUS" has no small
    // letter and "Haus" no inner capital, so both ignore case.
    for (size_t i = 0; i < word.size(); ++i) {
      uint8_t b = uint8_t(word[i]);
      if (IsCapital(b)) {
        bool starts = i == 0 || word[i - 1] == ' ' || word[i - 1] == '_' || word[i - 1] == '-';
        if (!starts) inner = true;
      } else if ((b >= 'a' && b <= 'z') || b >= 0x80) {
        small = true;
      }
    }
    case_sensitive_ = inner && small;
    blank_is_underscore_ = word.find(' ') != std::string::npos;
  }
  // The table depends on the two flags set above, and Fold on the table, so this order must stay.
  BuildTable();
  typed_ = word;
  word_ = Fold(word.data(), word.size());
}

void Matcher::BuildTable() {
  for (int i = 0; i < 256; ++i) {
    uint8_t b = uint8_t(i);
    fold_length_[b] = 1;
    fold_[b][0] = char(b);
    if (options_.Exact) continue;
    if (const char* two = SpeltOut(b, case_sensitive_)) {
      fold_length_[b] = 2;
      fold_[b][0] = two[0];
      fold_[b][1] = two[1];
    } else if (b == '_' && blank_is_underscore_) {
      // When the word has no blank, "_" keeps its own value, so _at_ finds underscores and not
      // blanks.
      fold_[b][0] = ' ';
    } else if (!case_sensitive_) {
      fold_[b][0] = char(SmallOf(b));
    }
  }
}

// Returns the folded length; out needs room for 2 * length bytes, since a byte may become two
// characters. expansions receives the output position of each second character: a sharp s at
// offset 0 writes "ss" and records 1.
size_t Matcher::FoldBlock(const char* text, size_t length, char* out,
                          std::vector<uint32_t>& expansions) const {
  expansions.clear();
  char* o = out;
  size_t i = 0;
#if defined(__SSE2__)
  // Sixteen ASCII bytes at a time: lower case and "_" need no table.
  const __m128i upperA = _mm_set1_epi8('A' - 1), upperZ = _mm_set1_epi8('Z' + 1);
  const __m128i bit = _mm_set1_epi8(0x20), under = _mm_set1_epi8('_');
  const __m128i blankFix = _mm_set1_epi8('_' ^ ' ');
  // The vector path repeats BuildTable's rules for ASCII bytes, so a change to those rules has to
  // be made in both places.
  const bool lower = !options_.Exact && !case_sensitive_;
  const bool blanks = !options_.Exact && blank_is_underscore_;
  while (i + 16 <= length) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i));
    unsigned high = unsigned(_mm_movemask_epi8(v));
    if (lower) {
      // The comparison is signed: bytes above 7Fh count as negative and do not pass for capitals.
      __m128i isUpper = _mm_and_si128(_mm_cmpgt_epi8(v, upperA), _mm_cmplt_epi8(v, upperZ));
      v = _mm_or_si128(v, _mm_and_si128(isUpper, bit));
    }
    if (blanks) v = _mm_xor_si128(v, _mm_and_si128(_mm_cmpeq_epi8(v, under), blankFix));
    if (high == 0) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(o), v);
      o += 16;
      i += 16;
      continue;
    }
    // Bytes above 7Fh (umlauts, sharp s, other CP437 letters) through the
    // table, the ASCII bytes between them as folded above.
    alignas(16) char ascii[16];
    _mm_store_si128(reinterpret_cast<__m128i*>(ascii), v);
    unsigned from = 0;
    // Takes the set bits from the lowest up, copying the ASCII run before each. With high bytes at
    // 3 and 7 the runs are 0-2, 4-6 and 8-15.
    while (high) {
      unsigned k = unsigned(__builtin_ctz(high));
      high &= high - 1;
      memcpy(o, ascii + from, k - from);
      o += k - from;
      uint8_t b = uint8_t(text[i + k]);
      *o++ = fold_[b][0];
      if (fold_length_[b] == 2) {
        expansions.push_back(uint32_t(o - out));
        *o++ = fold_[b][1];
      }
      from = k + 1;
    }
    memcpy(o, ascii + from, 16 - from);
    o += 16 - from;
    i += 16;
  }
#endif
  for (; i < length; ++i) {
    uint8_t b = uint8_t(text[i]);
    *o++ = fold_[b][0];
    if (fold_length_[b] == 2) {
      expansions.push_back(uint32_t(o - out));
      *o++ = fold_[b][1];
    }
  }
  return size_t(o - out);
}

// With withMap, map_ gives the source byte of each folded character: "Maß" becomes "mass" with the
// map 0, 1, 2, 2.
void Matcher::FoldInto(const char* text, size_t length, bool withMap) {
  buf_.clear();
  if (withMap) map_.clear();
  for (size_t i = 0; i < length; ++i) {
    uint8_t b = uint8_t(text[i]);
    buf_.append(fold_[b], fold_length_[b]);
    if (withMap) map_.insert(map_.end(), fold_length_[b], uint32_t(i));
  }
}

std::string Matcher::Fold(const char* text, size_t length) const {
  std::string out;
  for (size_t i = 0; i < length; ++i) {
    uint8_t b = uint8_t(text[i]);
    out.append(fold_[b], fold_length_[b]);
  }
  return out;
}

bool Matcher::Matches(const char* line, size_t length) {
  const char* hay = line;
  size_t n = length;
  if (!options_.Exact) {
    if (line_.size() < 2 * length) line_.resize(2 * length);
    n = FoldBlock(line, length, line_.data(), expansions_);
    hay = line_.data();
  }
  // Also keeps the memcmp below inside the folded line.
  if (n < word_.size()) return false;
  if (options_.FromLineStart) return memcmp(hay, word_.data(), word_.size()) == 0;
  return memmem(hay, n, word_.data(), word_.size()) != nullptr;
}

// Smaller ranks are better, and rank is only ever lowered. Returns true once a term equals the
// word as typed, because nothing can improve on that.
bool Matcher::TermRank(const char* term, size_t length, bool english, Rank& rank) {
  length = TermLength(term, length);
  // An English verb stands as "to_go": "go" is its term too.
  std::string raw(term, length), bare;
  if (english && length > 3 && (raw.compare(0, 3, "to_") == 0 || raw.compare(0, 3, "to ") == 0))
    bare = raw.substr(3);
  for (const std::string* t : {&raw, &bare}) {
    if (t->empty()) continue;
    if (*t == typed_) {
      rank = kTermIsWordAsTyped;
      return true;
    }
    std::string folded = Fold(t->data(), t->size());
    if (folded == word_ && rank > kTermIsWord) rank = kTermIsWord;
    if (folded.compare(0, word_.size(), word_) == 0 && rank > kTermBeginsWithWord)
      rank = kTermBeginsWithWord;
  }
  return false;
}

Rank Matcher::RankOf(const char* line, size_t length) {
  Rank rank = kElsewhere;
  const char* eq = static_cast<const char*>(memchr(line, '=', length));
  if (!eq) {
    TermRank(line, length, true, rank);
    return rank;
  }
  // Both sides work on the same rank, so the better one decides; a term exactly as typed on the
  // left makes the right side unnecessary.
  if (TermRank(line, size_t(eq - line), true, rank)) return rank;
  TermRank(eq + 1, length - size_t(eq + 1 - line), false, rank);
  return rank;
}

std::vector<std::pair<size_t, size_t>> Matcher::Spans(const char* line, size_t length) {
  std::vector<std::pair<size_t, size_t>> spans;
  if (word_.empty()) return spans;
  FoldInto(line, length, true);
  size_t from = 0;
  while (from + word_.size() <= buf_.size()) {
    size_t at = buf_.find(word_, from);
    if (at == std::string::npos) break;
    // Leads back to offsets in the original line, the end exclusive. For "ss" in "Straße" the
    // folded hit is at 4 and 5, both from byte 4, which gives the span 4 to 5.
    size_t first = options_.Exact ? at : map_[at];
    size_t last = options_.Exact ? at + word_.size() : map_[at + word_.size() - 1] + 1;
    // The word "s" hits a sharp s twice; the second hit starts inside the span already kept and is
    // dropped.
    if (spans.empty() || first >= spans.back().second) spans.emplace_back(first, last);
    from = at + word_.size();
    if (options_.FromLineStart) break;
  }
  return spans;
}

// A matching line contains a source byte for every character of the folded word, so testing for
// one character's sources is enough to rule lines out. Chooses the character whose sources are
// rarest in counts; share is their part of the total, or 1.0 when no character qualifies or
// nothing was counted.
std::vector<uint8_t> Matcher::AnchorBytes(const uint64_t counts[256], double& share) const {
  uint64_t total = 0;
  for (int b = 0; b < 256; ++b) total += counts[b];
  std::vector<uint8_t> best;
  uint64_t bestCount = UINT64_MAX;
  for (char c : word_) {
    std::vector<uint8_t> bytes;
    uint64_t count = 0;
    for (int b = 0; b < 256; ++b) {
      if (std::memchr(fold_[b], c, fold_length_[b]) == nullptr) continue;
      bytes.push_back(uint8_t(b));
      count += counts[b];
    }
    // With case ignored, "e" comes from e, E and six umlauts, eight bytes, and is passed over; "a"
    // has four sources and qualifies.
    if (bytes.size() <= 4 && count < bestCount) {
      best = bytes;
      bestCount = count;
    }
  }
  share = best.empty() || total == 0 ? 1.0 : double(bestCount) / double(total);
  return best;
}

// Finds the rarest pair of neighbouring characters. bigrams is indexed by first byte * 256 +
// second, so it needs 65536 entries. On false, first and second are left unset and count is
// UINT64_MAX.
bool Matcher::AnchorPair(const std::vector<uint32_t>& bigrams, uint8_t first[2],
                         uint8_t second[2], uint64_t& count) const {
  // The bytes a character comes from; empty when one of them folds into
  // two characters or when there are more than two.
  auto sources = [this](char c) {
    std::vector<uint8_t> bytes;
    for (int b = 0; b < 256; ++b) {
      bool gives = std::memchr(fold_[b], c, fold_length_[b]) != nullptr;
      if (!gives) continue;
      // Such a character need not have a byte of its own beside its neighbour's. With case
      // ignored, "haus" therefore has no usable pair: a, u and s can all come from expansions.
      if (fold_length_[b] == 2) return std::vector<uint8_t>();
      bytes.push_back(uint8_t(b));
    }
    if (bytes.size() > 2) bytes.clear();
    return bytes;
  };
  bool found = false;
  count = UINT64_MAX;
  for (size_t i = 0; i + 1 < word_.size(); ++i) {
    std::vector<uint8_t> a = sources(word_[i]), b = sources(word_[i + 1]);
    if (a.empty() || b.empty()) continue;
    uint64_t n = 0;
    for (uint8_t x : a)
      for (uint8_t y : b) n += bigrams[size_t(x) * 256 + y];
    if (n < count) {
      count = n;
      found = true;
      first[0] = a[0];
      // A single source byte fills both slots.
      first[1] = a.back();
      second[0] = b[0];
      second[1] = b.back();
    }
  }
  return found;
}

void AppendCp437AsUtf8(std::string& out, const char* text, size_t length) {
  for (size_t i = 0; i < length; ++i) {
    uint8_t b = uint8_t(text[i]);
    // Control bytes show as their CP437 glyphs, as on the screen, so that
    // no dictionary line can send the terminal a control sequence.
    if ((b >= 0x20 && b < 0x7F) || b == '\t') out += char(b);
    else AppendUtf8(out, Cp437ToUnicode(b));
  }
}

std::string Utf8ToCp437Word(const std::string& text) {
  std::string out;
  size_t i = 0;
  while (i < text.size()) {
    uint8_t b = uint8_t(text[i]);
    uint32_t cp = b;
    size_t len = b < 0x80 ? 1 : (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3
                 : (b & 0xF8) == 0xF0 ? 4 : 0;
    bool ok = len > 0 && i + len <= text.size();
    if (ok && len > 1) {
      // The mask keeps the lead byte's payload bits: C3h BCh gives 3, then 3 * 64 + 3Ch = FCh, the
      // ü.
      cp = b & (0x7F >> len);
      for (size_t k = 1; k < len; ++k) {
        uint8_t c = uint8_t(text[i + k]);
        if ((c & 0xC0) != 0x80) ok = false;
        cp = (cp << 6) | (c & 0x3F);
      }
    }
    if (!ok) {
      cp = b;  // Latin-1
      len = 1;
    }
    i += len;
    if (cp < 0x80) {
      out += char(cp);
      continue;
    }
    int c = UnicodeToCp437(cp);
    // A character without a CP437 byte above 7Fh keeps its place as 01h; dropping it would let the
    // rest of the word match alone.
    out += c < 0x80 ? '\x01' : char(c);
  }
  return out;
}

}  // namespace oneshot
}  // namespace zem
