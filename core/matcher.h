// The matcher of the host's search: a search word against dictionary lines
// (CP437), either byte for byte (as the DOS programs compare) or forgiving
// as a user types: smart case, ae/oe/ue/ss for ä/ö/ü/ß and back, a blank
// for "_". It also gives every hit its rank, the one place that decides
// which hits come first.
#pragma once
#include <stddef.h>
#include <stdint.h>

#include <memory>
#include <string>
#include <vector>

#include "core/entry.h"

namespace zem {

struct MatchOptions {
  bool Exact = false;          // byte for byte, as the DOS programs compare
  bool FromLineStart = false;  // the line must begin with the word ("Eng")
  // The word holds a character that no dictionary line can: it matches
  // nothing.
  bool MatchNothing = false;
};

// The ranks of hits, best first (core/entry.h): the group (the word is a
// form of the entry or its term, as typed or folded; a whole word of a
// term; a term's beginning; elsewhere), the sense and the length, as one
// number below kRanks.
constexpr int kRanks = entry::kRankCodes;

class Matcher {
 public:
  // word: CP437.
  Matcher(const std::string& word, const MatchOptions& options);

  // The line (CP437, without line end) holds the word (at its start with
  // FromLineStart).
  bool Matches(const char* line, size_t length) const;
  // A match begins at one of the bytes text[from .. to] (to < length);
  // the match may run on to text[length - 1], the line start is not
  // looked at.
  bool MatchesFrom(const char* text, size_t length, size_t from, size_t to) const;
  // The rank of a line that matches (below kRanks, lower first), and its
  // parts.
  uint8_t RankOf(const char* line, size_t length) const {
    return entry::RankCode(RankKeyOf(line, length));
  }
  entry::RankKey RankKeyOf(const char* line, size_t length) const;
  // The byte ranges [first, second) of the line that the word covers, in
  // order and not overlapping (for highlighting).
  std::vector<std::pair<size_t, size_t>> Spans(const char* line, size_t length);

  const MatchOptions& Options() const { return options_; }
  // No line can match: the word holds a line end or a character that no
  // line can hold.
  bool MatchesNothing() const { return nothing_; }

  // The folded word: what Fold makes of the word.
  const std::string& FoldedWord() const { return word_; }
  // What byte b folds into: FoldLength(b) characters (1 or 2) at
  // FoldText(b).
  uint8_t FoldLength(uint8_t b) const { return fold_length_[b]; }
  const char* FoldText(uint8_t b) const { return fold_[b]; }

  // Folds a block of text at once into out (room for 2 × length bytes) and
  // returns the folded length; expansions receives, in order, the offset in
  // out of the second byte of every character that folds into two (so an
  // offset F in out comes from the byte F - (expansions before F) of the
  // text). Line ends stay as they are.
  size_t FoldBlock(const char* text, size_t length, char* out,
                   std::vector<uint32_t>& expansions) const;

  // The comparison form of a text: with Exact the text itself; otherwise
  // umlauts and sharp s spelt out, letters in lower case unless the word
  // has a capital, "_" as blank when the word has one.
  std::string Fold(const char* text, size_t length) const;

 private:
  // Folds into buf_ (and the raw offset of every folded byte into map_ when
  // wanted).
  void FoldInto(const char* text, size_t length, bool withMap);

  void BuildTable();

  MatchOptions options_;
  bool nothing_ = false;
  uint8_t fold_length_[256];  // 1 or 2
  char fold_[256][2];
  bool case_sensitive_ = true;
  bool blank_is_underscore_ = false;
  std::string typed_;  // the word as given
  std::string word_;   // folded
  std::string buf_;
  std::vector<uint32_t> map_;
  std::unique_ptr<entry::Ranker> ranker_;
};

}  // namespace zem
