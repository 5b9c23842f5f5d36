// The parts of a dictionary entry and the ranking of hits for a word.
#include "core/entry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

namespace zem {
namespace entry {
namespace {

std::string Part(const std::string& line, Span s) { return line.substr(s.Begin, s.Size()); }

TEST(Entry, Parts) {
  struct {
    const char* line;
    const char *english, *german, *germanLabels, *englishLabels, *forms;
    bool closed;
  } cases[] = {
      {"house=Haus/ {n} <houses, H\x84user>", "house", "Haus", "{n}", "", "houses, H\x84user", true},
      {"terraced_house=Reihenhaus/ {n} | [Br.]", "terraced_house", "Reihenhaus", "{n}", "[Br.]", "",
       true},
      {"to_stay_in=im Haus bleiben (allein) | (alone)", "to_stay_in", "im Haus bleiben",
       "(allein)", "(alone)", "", false},
      // the lists of before: no labels, no forms
      {"house=Haus/", "house", "Haus", "", "", "", true},
      {"test/control=Test/Kontrolle", "test/control", "Test/Kontrolle", "", "", "", false},
      {"no entry at all", "no entry at all", "", "", "", "", false},
      // a ">" without " <" is text
      {"a=b>c", "a", "b>c", "", "", "", false},
  };
  for (auto& c : cases) {
    std::string line = c.line;
    EntryParts p = ParseEntry(line.data(), line.size());
    EXPECT_EQ(Part(line, p.English), c.english) << line;
    EXPECT_EQ(Part(line, p.German), c.german) << line;
    EXPECT_EQ(Part(line, p.GermanLabels), c.germanLabels) << line;
    EXPECT_EQ(Part(line, p.EnglishLabels), c.englishLabels) << line;
    EXPECT_EQ(Part(line, p.Forms), c.forms) << line;
    EXPECT_EQ(p.Closed, c.closed) << line;
  }
  std::string line = "to_go=gehen/ {vi} <went, gone,, ging>";
  std::vector<std::string> forms;
  ForEachForm(line.data(), ParseEntry(line.data(), line.size()),
              [&](const char* f, size_t n) { forms.emplace_back(f, n); });
  EXPECT_EQ(forms, (std::vector<std::string>{"went", "gone", "ging"}));
}

// Lower case and "_" as blank: enough of the matcher's folding for ranking.
std::string Lower(const char* text, size_t n) {
  std::string s(text, n);
  for (char& c : s) c = c == '_' ? ' ' : char(std::tolower(uint8_t(c)));
  return s;
}

TEST(Entry, RankingOrder) {
  // word typed, lines in file order, the order expected
  struct {
    const char* word;
    std::vector<std::string> lines, ranked;
  } cases[] = {
      // a form before the terms; the head entry of a line with forms before
      // a plain one; whole words before prefixes of longer ones
      {"went",
       {"wentletrap=Wendeltreppe/ {f}", "I/he/she_went=ich/er/sie ging",
        "to_go=arbeiten/ {v} <went, gone, arbeitend>", "to_go=gehen/ {vi} <went, gone, ging>"},
       {"to_go=gehen/ {vi} <went, gone, ging>", "to_go=arbeiten/ {v} <went, gone, arbeitend>",
        "I/he/she_went=ich/er/sie ging", "wentletrap=Wendeltreppe/ {f}"}},
      // the head entry of a source line first, then the shorter; a subject
      // label marks a narrower sense among entries as long
      {"house",
       {"house=Geschlecht/ {n}", "house=House/ {f} [mus.]", "house=Haus/ {n} <houses, H\x84user>",
        "houses=H\x84user/ {pl}"},
       {"house=Haus/ {n} <houses, H\x84user>", "house=House/ {f} [mus.]", "house=Geschlecht/ {n}",
        "houses=H\x84user/ {pl}"}},
      {"Hund",
       {"mine_car=F\x94rderwagen/ {m} <Hunde>", "dog=Hund/ {m} [zool.] <dogs, Hunde>",
        "hound=Hund/ {m} [hunt.]", "hound=Hund/ {m}"},
       {"dog=Hund/ {m} [zool.] <dogs, Hunde>", "hound=Hund/ {m}", "hound=Hund/ {m} [hunt.]",
        "mine_car=F\x94rderwagen/ {m} <Hunde>"}},
      // placeholders for an object do not count in a term
      {"look after",
       {"to_look_afterwards=nachsehen/", "to_look_after_sb.=sich um jdn. k\x81mmern"},
       {"to_look_after_sb.=sich um jdn. k\x81mmern", "to_look_afterwards=nachsehen/"}},
      // the exact case first; shorter terms before long phrases
      {"Kind",
       {"the_child_is_asleep=das Kind schl\x84" "ft", "kind=Sorte/", "child=Kind/ {n}"},
       {"child=Kind/ {n}", "kind=Sorte/", "the_child_is_asleep=das Kind schl\x84" "ft"}},
      {"go",
       {"going=Gehen/", "to_go_home=nach Hause gehen", "to_go=gehen/"},
       {"to_go=gehen/", "to_go_home=nach Hause gehen", "going=Gehen/"}},
  };
  for (auto& c : cases) {
    Ranker ranker(c.word, Lower);
    std::vector<std::string> lines = c.lines;
    std::stable_sort(lines.begin(), lines.end(), [&](const std::string& a, const std::string& b) {
      return RankCode(ranker.RankOf(a.data(), a.size(), Lower)) <
             RankCode(ranker.RankOf(b.data(), b.size(), Lower));
    });
    EXPECT_EQ(lines, c.ranked) << c.word;
  }
}

}  // namespace
}  // namespace entry
}  // namespace zem
