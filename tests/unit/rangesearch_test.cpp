// The search in ranges read at the same time: where the ranges begin, and
// that any number of ranges gives what one pass gives (hits in order, line
// numbers, suggestions), also when the file shrinks under the search.
#include "core/rangesearch.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "core/matcher.h"
#include "core/searcher.h"
#include "tests/unit/test_support.h"

namespace zem {
namespace rangesearch {
namespace {

class RangeSearchTest : public testing_support::ScratchDirTest {
 protected:
  int Open(const std::string& text, const char* name = "d.dic") {
    WriteFile(name, text);
    const int fd = open(name, O_RDONLY);
    EXPECT_GE(fd, 0);
    return fd;
  }
};

TEST_F(RangeSearchTest, RangesBeginAtLineStarts) {
  struct {
    const char* What;
    std::string Text;
    size_t Parts;
    std::vector<uint64_t> Starts;  // without the last, kToEnd
  } cases[] = {
      {"CR LF lines", "aa\r\nbb\r\ncc\r\n", 2, {0, 8}},
      {"a line across the split points", "aaaaaaaaaa\nb\nc\n", 3, {0, 11, 11}},
      {"between the CR and the LF", "ab\r\ncd", 2, {0, 4}},
      {"a Ctrl-Z at the end", "ab\r\n\x1A", 2, {0, 4}},
      {"fewer bytes than ranges", "a\n", 4, {0, 0, 2, 2}},
      {"no line end after the split", "abcdef", 2, {0, 6}},
      {"CR alone ends a line", "a\rb\rc\r", 2, {0, 4}},
      {"an empty file", "", 3, {0, 0, 0}},
  };
  for (const auto& c : cases) {
    const int fd = Open(c.Text);
    std::vector<uint64_t> want = c.Starts;
    want.push_back(Searcher::kToEnd);
    EXPECT_EQ(Split(fd, c.Text.size(), c.Parts), want) << c.What;
    close(fd);
  }
}

// Everything a search gives out: the hits best first with their line
// numbers, the count, the best group and the suggestions.
struct Result {
  std::vector<std::string> Lines;
  uint64_t Found = 0;
  entry::Group Best = entry::Group::Elsewhere;
  std::vector<std::string> Suggestions;
  bool operator==(const Result& o) const {
    return Lines == o.Lines && Found == o.Found && Best == o.Best && Suggestions == o.Suggestions;
  }
};

class Numbered : public RankedHits::Out {
 public:
  Numbered(std::vector<std::string>& to, uint64_t before) : to_(to), before_(before) {}
  bool Line(const char* line, size_t length) override {
    uint64_t number;
    memcpy(&number, line, sizeof number);
    to_.push_back(std::to_string(number + before_) + ":" +
                  std::string(line + sizeof number, length - sizeof number));
    return true;
  }

 private:
  std::vector<std::string>& to_;
  uint64_t before_;
};

Result SearchIn(int fd, const std::vector<uint64_t>& bounds, const std::string& word,
                uint64_t limit) {
  Matcher m(word, MatchOptions());
  Request request;
  request.Limit = limit;
  request.Numbered = true;
  request.Suggest = true;
  request.SuggestWord = word;
  request.NeedTermHit = true;
  RangeSearch search(m, request);
  Result r;
  EXPECT_TRUE(search.Run(fd, bounds));
  std::vector<Numbered> outs;
  std::vector<RankedHits::Out*> to;
  outs.reserve(search.Parts());
  for (size_t k = 0; k < search.Parts(); ++k) {
    outs.emplace_back(r.Lines, search.LinesBefore(k));
    to.push_back(&outs.back());
  }
  EXPECT_TRUE(search.ForEach(to.data()));
  r.Found = search.Found();
  r.Best = search.Best();
  if (search.Suggestions()) r.Suggestions = search.Suggestions()->Best();
  return r;
}

// A small list with the words in every kind of place: terms, forms, inside
// longer words, near misses; LF lines among CR LF ones, an empty line, a
// Ctrl-Z at the end.
std::string Fixture() {
  const char* entries[] = {
      "house=Haus/ {n} <houses, H\x84user>", "to house=unterbringen/", "household=Haushalt/",
      "greenhouse=Gew\x84" "chshaus/", "street=Stra\xE1" "e/ {f}", "strafe=Strafe/",
      "Haus_und_Hof=house and home", "child=Kind/ <children, Kinder>", "kindred=verwandt/",
      "receive=empfangen/", "relieve=erleichtern/", "receiver=Empf\x84nger/",
  };
  std::string text;
  for (int round = 0; round < 40; ++round)
    for (const char* e : entries) {
      text += e;
      text += round % 7 == 3 ? "\n" : "\r\n";
      if (round == 11) text += "\r\n";
    }
  return text + "\x1A";
}

TEST_F(RangeSearchTest, AnyNumberOfRangesGivesWhatOnePassGives) {
  // Also lines longer than a block, one beyond the longest searched: the
  // ranges that hold them take turns with the larger block.
  const std::string text = Fixture();
  std::string longLines;
  for (size_t size : {300u << 10, 20u, 1300u << 10, 600u << 10})
    longLines += "house=" + std::string(size, 'q') + " kind house\r\n" + Fixture();
  struct {
    const char* Word;
    uint64_t Limit;
  } cases[] = {
      {"house", 0}, {"house", 3}, {"Haus", 50}, {"kind", 0}, {"recieve", 0}, {"strase", 0},
      {"xylofon", 0},
  };
  for (const std::string* list : {&text, static_cast<const std::string*>(&longLines)}) {
    const int fd = Open(*list, "list.dic");
    for (const auto& c : cases) {
      const Result one = SearchIn(fd, Split(fd, list->size(), 1), c.Word, c.Limit);
      for (size_t parts : {2, 3, 7, 40})
        EXPECT_TRUE(SearchIn(fd, Split(fd, list->size(), parts), c.Word, c.Limit) == one)
            << c.Word << " -n " << c.Limit << " in " << parts << " ranges of " << list->size();
    }
    close(fd);
  }
  const int fd = Open(text);
  // The one pass itself: line numbers from 1, suggestions as a second
  // pass over the file finds them.
  const Result house = SearchIn(fd, Split(fd, text.size(), 1), "house", 0);
  ASSERT_FALSE(house.Lines.empty());
  EXPECT_EQ(house.Lines[0], "1:house=Haus/ {n} <houses, H\x84user>");
  EXPECT_EQ(house.Lines[1], "13:house=Haus/ {n} <houses, H\x84user>");
  EXPECT_TRUE(house.Suggestions.empty());
  for (const char* miss : {"recieve", "strase"}) {
    suggest::Suggester again(miss);
    ASSERT_TRUE(suggest::OfferFile(fd, listkind::ListKind::Cp437, miss, again));
    EXPECT_FALSE(again.Best().empty()) << miss;
    EXPECT_EQ(SearchIn(fd, Split(fd, text.size(), 4), miss, 0).Suggestions, again.Best()) << miss;
  }
  close(fd);
}

TEST_F(RangeSearchTest, AFileThatShrinksEndsWhereItEnds) {
  const std::string text = Fixture();
  const int fd = Open(text);
  const std::vector<uint64_t> bounds = Split(fd, text.size(), 5);
  // Cut inside a line: that line ends the list, unended.
  const size_t cut = text.size() / 2 + 3;
  ASSERT_EQ(truncate("d.dic", off_t(cut)), 0);
  const std::string left = text.substr(0, cut);
  const int now = Open(left, "left.dic");
  for (const char* word : {"house", "Haus", "recieve"})
    EXPECT_TRUE(SearchIn(fd, bounds, word, 0) == SearchIn(now, Split(now, cut, 1), word, 0))
        << word;
  close(now);
  close(fd);
}

}  // namespace
}  // namespace rangesearch
}  // namespace zem
