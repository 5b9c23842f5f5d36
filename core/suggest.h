// Suggestions on a miss: the dictionary's terms nearest to a word that
// nothing matched, in either language. Terms and word are compared
// folded (small letters, umlauts and sharp s spelt out, "_" as blank), by
// edit distance (insertions, deletions, substitutions), at most 2 (1 for
// a word of three or four letters, none for a shorter one).
//
// The caller hands every line of the dictionary to Offer (one pass); the
// work per line is finding its two terms and, for a term about as long as
// the word, a banded distance. Host-only.
#pragma once
#include <stddef.h>
#include <stdint.h>

#include <string>
#include <unordered_map>
#include <vector>

#include "core/listkind.h"

namespace zem {
namespace suggest {

constexpr int kMaxDistance = 2;
constexpr size_t kMaxSuggestions = 5;

// The comparison form of a CP437 text.
std::string Fold(const char* text, size_t length);

// Edit distance of two texts in half edits (a swap of neighbours or a
// doubled letter costs 1, any other insertion, deletion or substitution
// 2), or 2 * kMaxDistance + 1 when it is larger.
int BoundedDistance(const char* a, size_t an, const char* b, size_t bn);

class Suggester {
 public:
  // word: CP437, as typed. part: which part of the dictionary this one
  // is offered, when several are read at the same time (in file order).
  explicit Suggester(const std::string& word, uint32_t part = 0);

  // One dictionary line (CP437, without line end); eq: its first "=" or
  // nullptr.
  void Offer(const char* line, size_t length);
  void Offer(const char* line, size_t length, const char* eq);
  // Every line of [text, text + n), which ends at a line end or the
  // dictionary's end.
  void OfferLines(const char* text, size_t n);

  // False when no term can be near enough (a word of one or two letters).
  bool Suggests() const { return limit_ > 0; }

  // Takes in what another suggester for the same word saw (a part of the
  // dictionary read at the same time).
  void Merge(const Suggester& other);

  // The nearest terms, as the dictionary spells them (a term's most
  // frequent spelling, of two as frequent the one met first): those at the
  // smallest distance found, the most frequent first, at most
  // kMaxSuggestions. Empty when no term is within kMaxDistance.
  std::vector<std::string> Best() const;

 private:
  void Consider(const char* term, size_t length);
  // The English term of a line (before its "="), the German (after it).
  void OfferEnglish(const char* line, size_t english);
  void OfferGerman(const char* g, size_t rest);
  // The bytes of the German part in which its term must end.
  size_t GermanLimit(size_t rest) const {
    return rest < word_.size() + kMaxDistance + 1 ? rest : word_.size() + kMaxDistance + 1;
  }
  // Far too long or too short: whatever the term holds, no candidate.
  bool LengthFits(size_t length) const {
    return (length - 1 < word_.size() + kMaxDistance) & (2 * length + kMaxDistance >= word_.size());
  }
  // OfferLines with vector marks (false: the processor has no AVX2).
  bool OfferMarked(const char* text, size_t n);
  static constexpr size_t kNoEq = ~size_t(0);
  // A line [from, stop) of the text OfferMarked marked; eq: its first "="
  // or kNoEq.
  void OfferMarkedLine(const char* text, size_t from, size_t stop, size_t eq);

  struct Candidate {
    int Distance = 0;
    uint32_t Count = 0;
    std::string Spelling;       // the most frequent raw spelling
    uint32_t SpellingCount = 0;
    uint64_t SpellingFirst = 0;
  };
  struct Seen {
    uint32_t Count = 0;
    uint64_t First = 0;  // the order in which spellings were first met
  };
  std::string typed_;
  std::string word_;  // folded
  bool phrase_ = false;  // the word has a blank: terms of several words count
  int limit_ = 0;        // the largest distance that counts, in half edits
  std::unordered_map<std::string, Candidate> candidates_;  // by folded term
  std::unordered_map<std::string, Seen> spellings_;    // by raw term
  uint64_t seen_ = 0;  // the next spelling's First
  std::string folded_;  // scratch
  uint8_t foreign_[256];  // letters a byte folds into that the word lacks
  // Marks of a text, 64 bytes a word (OfferMarked): line ends, "=", where
  // a German term ends ("/", a blank before labels), bytes with a letter
  // the word lacks (no blank) and how many of those lie before each word.
  std::vector<uint64_t> ends_, eqs_, term_ends_, foreign_bits_;
  std::vector<uint32_t> foreign_before_;
  int left_[256];         // how often each letter is in the word (scratch)
};

// Every line of the list open on fd (read from its start, its position
// not used) to into, a suggester for word: an ordinary CP437 file in parts
// read at the same time, a UTF-8 list through the converter. False on a
// read error (errno set).
bool OfferFile(int fd, listkind::ListKind kind, const std::string& word, Suggester& into);

}  // namespace suggest
}  // namespace zem
