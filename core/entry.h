// The parts of a dictionary entry and how well an entry answers a word.
//
// An entry as the converter writes it (CP437):
//
//   ENGLISH=GERMAN[/][ GERMAN LABELS][ | ENGLISH LABELS][ <FORM, FORM, ...>]
//
//   house=Haus/ {n} <houses, Häuser>
//   terraced_house=Reihenhaus/ {n} | [Br.]
//
// Labels are annotations in {}, [] or (); the forms are words under which
// the entry is found too (plural, participles, tenses). A line of another
// list (no labels, no forms, no "=") parses as well: its parts are then
// just the terms. Host-only.
#pragma once
#include <stddef.h>
#include <stdint.h>

#include <functional>
#include <string>

namespace zem {
namespace entry {

// [Begin, End) in the line.
struct Span {
  size_t Begin = 0, End = 0;
  bool Empty() const { return End <= Begin; }
  size_t Size() const { return End > Begin ? End - Begin : 0; }
};

struct EntryParts {
  Span English;        // "to_go"; the whole line when it holds no "="
  Span German;         // "gehen", without the "/" that closes a single word
  bool Closed = false;  // the German term was closed with "/"
  Span GermanLabels;   // "{vi} [ugs.]"
  Span EnglishLabels;  // "[Br.] (dynasty)"
  Span Forms;          // "went, gone, going"
};

EntryParts ParseEntry(const char* line, size_t length);

// Calls each(begin, length) for every form of the entry, in order.
void ForEachForm(const char* line, const EntryParts& parts,
                 const std::function<void(const char*, size_t)>& each);

// The term a search word stands for: the word without the marks of the
// search idioms, which say where a term ends or begins ("=Haus/" Haus,
// "house=" house, "_at_" at).
std::string TermOfWord(const std::string& word);

// The ranking groups of a hit, best first: the word is one of the entry's
// forms or one of its terms, as typed before only after folding (case,
// umlauts, "_"); then the word stands as a whole word in a term, then a
// term begins with it, then it stands anywhere else. Senses count in the
// groups up to Term; below, the shorter terms come first.
enum class Group : uint8_t {
  FormAsTyped,
  TermAsTyped,
  Form,
  Term,
  WholeWord,
  TermPrefix,
  Elsewhere,
};
constexpr int kGroups = 7;

// The order of hits: by group; then the head entry of a source line (one
// that lists forms) first; then shorter terms before long phrases and
// sentences; then an entry without a label of a narrower sense (a subject
// or register such as "[mus.]" or "[ugs.]", a context such as "(mit etw.)")
// first; equal keys keep file order. Below the Term group only the length
// counts.
struct RankKey {
  Group Rank = Group::Elsewhere;
  bool Head = false;     // the entry lists forms
  bool Special = false;  // a label of a narrower sense
  uint32_t Length = 0;   // English and German term
};

// A rank key as one number, lower first, for a store that keeps the
// hits of each number in file order: the group, head entry or not, the
// length in four classes, the narrower sense. kRankCodes numbers in all.
constexpr int kRankCodes = kGroups * 16;
uint8_t RankCode(const RankKey& key);
Group GroupOfCode(uint8_t code);

// Ranks lines for one word. fold turns a text into its comparison form (as
// the matcher folds lines); typed is the word as typed (CP437).
class Ranker {
 public:
  using Fold = std::function<std::string(const char*, size_t)>;
  // The same folding as tables: byte b folds into Length[b] characters (1
  // or 2) at Text[b]. Ranks without a string for each term.
  struct FoldTable {
    const uint8_t* Length;
    const char (*Text)[2];
  };
  Ranker(const std::string& typed, const Fold& fold);
  RankKey RankOf(const char* line, size_t length, const Fold& fold) const;
  RankKey RankOf(const char* line, size_t length, const FoldTable& fold) const;

 private:
  std::string typed_, folded_;
};

}  // namespace entry
}  // namespace zem
