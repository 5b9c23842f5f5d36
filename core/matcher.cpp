#include "core/matcher.h"

#include <string.h>

#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zem {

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

}  // namespace

Matcher::Matcher(const std::string& word, const MatchOptions& options) : options_(options) {
  if (!options.Exact) {
    // Case counts only for capitals inside a word ("McDonald"): one that
    // starts a word, as at the start of a sentence, and a word in capitals
    // also match the small letters.
    bool small = false, inner = false;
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
  BuildTable();
  typed_ = word;
  word_ = Fold(word.data(), word.size());
  nothing_ = options.MatchNothing || word_.find_first_of("\r\n") != std::string::npos;
  ranker_.reset(new entry::Ranker(
      word, [this](const char* text, size_t n) { return Fold(text, n); }));
}

void Matcher::BuildTable() {
  for (int i = 0; i < 256; ++i) {
    uint8_t b = uint8_t(i);
    fold_length_[b] = 1;
    fold_[b][0] = char(b);
    fold_[b][1] = 0;
    if (options_.Exact) continue;
    if (const char* two = SpeltOut(b, case_sensitive_)) {
      fold_length_[b] = 2;
      fold_[b][0] = two[0];
      fold_[b][1] = two[1];
    } else if (b == '_' && blank_is_underscore_) {
      fold_[b][0] = ' ';
    } else if (!case_sensitive_) {
      fold_[b][0] = char(SmallOf(b));
    }
  }
}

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
  const bool lower = !options_.Exact && !case_sensitive_;
  const bool blanks = !options_.Exact && blank_is_underscore_;
  while (i + 16 <= length) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i));
    unsigned high = unsigned(_mm_movemask_epi8(v));
    if (lower) {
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
  // Written in place: at most two characters a byte, the string cut to
  // what was written.
  std::string out(2 * length, '\0');
  char* o = &out[0];
  for (size_t i = 0; i < length; ++i) {
    const uint8_t b = uint8_t(text[i]);
    o[0] = fold_[b][0];
    o[1] = fold_[b][1];
    o += fold_length_[b];
  }
  out.resize(size_t(o - out.data()));
  return out;
}

// The folded word against the raw line, one folded character at a time:
// no folded copy of the line. A match may begin with the second character
// that a byte folds into (the "e" of an "ä" for "esel" in "Äsel").
bool Matcher::Matches(const char* line, size_t length) const {
  if (nothing_) return false;
  if (word_.empty()) return true;
  if (length == 0) return false;
  return MatchesFrom(line, length, 0, options_.FromLineStart ? 0 : length - 1);
}

bool Matcher::MatchesFrom(const char* text, size_t length, size_t from, size_t to) const {
  const size_t m = word_.size();
  if (m == 0) return true;
  const uint8_t* s = reinterpret_cast<const uint8_t*>(text);
  const char first = word_[0];
  // At the line start (FromLineStart) a match begins with a byte's first
  // character.
  const uint8_t halves = options_.FromLineStart ? 1 : 2;
  for (size_t r0 = from; r0 <= to; ++r0) {
    const uint8_t b0 = s[r0];
    const uint8_t len0 = fold_length_[b0] < halves ? fold_length_[b0] : halves;
    for (uint8_t h = 0; h < len0; ++h) {
      if (fold_[b0][h] != first) continue;
      size_t r = r0, k = 1;
      uint8_t half = uint8_t(h + 1);
      while (k < m) {
        if (half == fold_length_[s[r]]) {
          if (++r == length) break;
          half = 0;
        }
        if (fold_[s[r]][half] != word_[k]) break;
        ++half;
        ++k;
      }
      if (k == m) return true;
    }
  }
  return false;
}

entry::RankKey Matcher::RankKeyOf(const char* line, size_t length) const {
  return ranker_->RankOf(line, length,
                         [this](const char* text, size_t n) { return Fold(text, n); });
}

std::vector<std::pair<size_t, size_t>> Matcher::Spans(const char* line, size_t length) {
  std::vector<std::pair<size_t, size_t>> spans;
  if (word_.empty()) return spans;
  FoldInto(line, length, true);
  size_t from = 0;
  while (from + word_.size() <= buf_.size()) {
    size_t at = buf_.find(word_, from);
    if (at == std::string::npos) break;
    size_t first = options_.Exact ? at : map_[at];
    size_t last = options_.Exact ? at + word_.size() : map_[at + word_.size() - 1] + 1;
    if (spans.empty() || first >= spans.back().second) spans.emplace_back(first, last);
    from = at + word_.size();
    if (options_.FromLineStart) break;
  }
  return spans;
}

}  // namespace zem
