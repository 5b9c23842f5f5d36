// The host's search engine: the matcher's two matches, the searcher's
// lines and offsets across block and line boundaries (checked against a
// plain line-by-line pass), and the ranking's order within its limit.
#include <fcntl.h>
#include <unistd.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

#include "core/matcher.h"
#include "core/ranking.h"
#include "core/rankedsearch.h"
#include "core/search.h"
#include "core/searcher.h"
#include "tests/unit/test_support.h"

namespace zem {
namespace {

struct MatchCase {
  const char* Word;
  bool Exact, FromStart;
  const char* Line;
  bool Hit;
};

// CP437: \x84 ä, \x94 ö, \x81 ü, \xE1 ß, \x8E Ä.
const MatchCase kMatchCases[] = {
    {"haus", false, false, "house=Haus/", true},
    {"haus", false, false, "HAUS", true},
    // a capital first letter and capitals throughout find small letters too;
    // a capital inside a word counts
    {"Haus", false, false, "haus", true},
    {"HAUS", false, false, "haus", true},
    {"McDonald", false, false, "mcdonald", false},
    {"McDonald", false, false, "McDonald's", true},
    {"Haus", true, false, "house=Haus/", true},
    {"haus", true, false, "house=Haus/", false},
    {"strasse", false, false, "street=Stra\xE1" "e/", true},
    {"stra\xE1" "e", false, false, "Strasse", true},
    {"haeuser", false, false, "H\x84user", true},
    {"\x84rger", false, false, "\x8Erger", true},
    {"\x84rger", true, false, "\x8Erger", false},
    {"to go", false, false, "to_go=gehen/", true},
    {"to go", true, false, "to_go=gehen/", false},
    {"go", false, true, "to_go=gehen/", false},
    {"to", false, true, "to_go=gehen/", true},
    {"", false, false, "anything", true},
    {"a\nb", false, false, "a\nb", false},  // a line end matches nothing
};

TEST(Matcher, BothMatchesAsATable) {
  for (const MatchCase& c : kMatchCases) {
    MatchOptions o;
    o.Exact = c.Exact;
    o.FromLineStart = c.FromStart;
    Matcher m(c.Word, o);
    std::string line(c.Line);
    EXPECT_EQ(m.Matches(line.data(), line.size()), c.Hit)
        << "word '" << c.Word << "' exact " << c.Exact << " start " << c.FromStart
        << " line '" << c.Line << "'";
  }
}

TEST(Matcher, RanksTheTermItselfFirst) {
  struct {
    const char* Word;
    const char* Line;
    entry::Group Want;
  } cases[] = {
      {"Haus", "house=Haus/", entry::Group::TermAsTyped},
      {"haus", "house=Haus/", entry::Group::Term},
      {"Haus", "household=Haushalt/", entry::Group::TermPrefix},
      {"Haus", "at_home=zu Hause", entry::Group::Elsewhere},
      {"go", "to_go=gehen/", entry::Group::TermAsTyped},
      {"gross", "big=gro\xE1/", entry::Group::Term},
      {"Haus", "house=Haus/ {n} <houses, H\x84user>", entry::Group::TermAsTyped},
      {"H\x84user", "house=Haus/ {n} <houses, H\x84user>", entry::Group::FormAsTyped},
      {"haeuser", "house=Haus/ {n} <houses, H\x84user>", entry::Group::Form},
  };
  for (const auto& c : cases) {
    Matcher m(c.Word, MatchOptions());
    std::string line(c.Line);
    EXPECT_EQ(int(entry::GroupOfCode(m.RankOf(line.data(), line.size()))), int(c.Want))
        << c.Word << " in " << c.Line;
  }
}

struct Found {
  std::string Line;
  uint64_t Offset;
  bool operator==(const Found& o) const { return Line == o.Line && Offset == o.Offset; }
};

class Recorder : public LineSink {
 public:
  explicit Recorder(size_t stopAfter = 0) : stop_after_(stopAfter) {}
  bool Hit(const char* line, size_t length, uint64_t offset) override {
    hits.push_back(Found{std::string(line, length), offset});
    return stop_after_ == 0 || hits.size() < stop_after_;
  }
  std::vector<Found> hits;

 private:
  size_t stop_after_;
};

// The lines of text as the searcher defines them, with their offsets.
std::vector<Found> PlainLines(const std::string& text) {
  std::string t = text;
  if (!t.empty() && t.back() == '\x1A') t.pop_back();
  std::vector<Found> lines;
  size_t p = 0;
  while (p < t.size()) {
    size_t e = t.find_first_of("\r\n", p);
    if (e == std::string::npos) e = t.size();
    lines.push_back(Found{t.substr(p, e - p), p});
    if (e < t.size() && t[e] == '\r' && e + 1 < t.size() && t[e + 1] == '\n') ++e;
    p = e + 1;
  }
  return lines;
}

class SearcherTest : public testing_support::ScratchDirTest {
 protected:
  std::vector<Found> Search(const std::string& text, const std::string& word,
                            MatchOptions o = MatchOptions(), size_t stopAfter = 0) {
    WriteFile("d.dic", text);
    int fd = open("d.dic", O_RDONLY);
    EXPECT_GE(fd, 0);
    Matcher m(word, o);
    Searcher s(m);
    Recorder r(stopAfter);
    SearchSummary sum = s.Run(fd, r);
    close(fd);
    EXPECT_EQ(sum.Error, 0);
    return r.hits;
  }
  // What a line-by-line pass with the matcher finds.
  static std::vector<Found> Expected(const std::string& text, const std::string& word,
                                     MatchOptions o = MatchOptions()) {
    Matcher m(word, o);
    std::vector<Found> want;
    for (const Found& l : PlainLines(text))
      if (!l.Line.empty() && m.Matches(l.Line.data(), l.Line.size())) want.push_back(l);
    return want;
  }
};

TEST_F(SearcherTest, LinesAndOffsetsAsATable) {
  struct {
    const char* Name;
    std::string Text;
    const char* Word;
    std::vector<Found> Want;
  } cases[] = {
      {"CR LF", "dog=Hund/\r\ncat=Katze/\r\n", "katze", {{"cat=Katze/", 11}}},
      {"LF", "dog=Hund/\ncat=Katze/\n", "hund", {{"dog=Hund/", 0}}},
      {"CR", "dog=Hund/\rcat=Katze/\r", "katze", {{"cat=Katze/", 10}}},
      {"no last line end", "dog=Hund/\r\ncat=Katze/", "katze/", {{"cat=Katze/", 11}}},
      {"Ctrl-Z at the end", "dog=Hund/\r\ncat=Katze/\x1A", "katze/", {{"cat=Katze/", 11}}},
      {"Ctrl-Z inside", "a\x1A" "b=x\r\n", "b", {{"a\x1A" "b=x", 0}}},
      {"empty lines", "\r\n\r\nx=y\r\n\r\n", "x", {{"x=y", 4}}},
      {"every line for no word", "a\r\nb\r\n", "", {{"a", 0}, {"b", 3}}},
      {"word across a line end", "ab\r\ncd\r\n", "bc", {}},
      {"two hits in a line count once", "aa=aa\r\n", "aa", {{"aa=aa", 0}}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Search(c.Text, c.Word), c.Want) << c.Name;
  }
}

TEST_F(SearcherTest, BlockBoundariesAndLongLines) {
  // A hit line that starts just before, at and just after the end of the
  // first block, in both matches.
  const size_t kBlock = 1 << 18;
  for (long shift = -12; shift <= 12; shift += 3) {
    std::string text;
    while (text.size() + 20 < size_t(long(kBlock) + shift)) text += "filler=Fuellung/\r\n";
    text += std::string(size_t(long(kBlock) + shift) - text.size(), 'x') + "\r\n";
    text += "house=Haus/\r\nend=Ende/\r\n";
    for (bool exact : {false, true}) {
      MatchOptions o;
      o.Exact = exact;
      EXPECT_EQ(Search(text, "Haus", o), Expected(text, "Haus", o))
          << "shift " << shift << " exact " << exact;
    }
  }
  // A line longer than the longest kept: its first part is searched, its
  // rest skipped, the next line found with its offset.
  std::string text = "a" + std::string(Searcher::kLongestLine + 5000, 'q') + "Haus\r\nhouse=Haus/\r\n";
  EXPECT_EQ(Search(text, "Haus"), (std::vector<Found>{{"house=Haus/", text.size() - 13}}));
  EXPECT_EQ(Search(text, "aq").size(), 1u);
}

TEST_F(SearcherTest, RandomDictionariesAgreeWithALineByLinePass) {
  // Words rare and common, in lines of every kind of ending, over several
  // blocks: the searcher's candidates (anchors, folded blocks) miss nothing
  // and find nothing more than the plain pass.
  std::mt19937 rng(18);
  const char* pieces[] = {"Haus", "haus", "H\x84user", "haeuser", "stra\xE1" "e", "strasse",
                          "to_go", "go", "=", "/", " ", "_", "x", "Zz", "\x8E", "qu"};
  const char* ends[] = {"\r\n", "\n", "\r"};
  std::string text;
  while (text.size() < 700000) {
    int n = int(rng() % 7);
    for (int i = 0; i < n; ++i) text += pieces[rng() % 16];
    text += ends[rng() % 3];
  }
  for (const char* word : {"haus", "Haus", "haeuser", "strasse", "to go", "zz", "qux", "="}) {
    for (int mode = 0; mode < 4; ++mode) {
      MatchOptions o;
      o.Exact = mode & 1;
      o.FromLineStart = mode & 2;
      EXPECT_EQ(Search(text, word, o), Expected(text, word, o)) << word << " mode " << mode;
    }
  }
  // A sink that stops the pass gets no further hit.
  EXPECT_EQ(Search(text, "haus", MatchOptions(), 3).size(), 3u);
}

TEST_F(SearcherTest, APipeFindsWhatTheFileFinds) {
  // Several megabytes with hit lines at the ends of 4 MB stretches, from
  // the file and through a pipe (whose reads end anywhere): the same hits
  // at the same offsets as a line-by-line pass.
  std::mt19937 rng(4);
  std::string text;
  const size_t kWindow = 4u << 20;
  while (text.size() < 2 * kWindow + 4096) {
    const size_t room = kWindow - text.size() % kWindow;
    if (room < 64) {
      text += std::string(room - 20 + rng() % 40 > room ? 1 : room - 20 + rng() % 3, 'y');
      text += "house=Haus/\r\n";
    } else {
      text += "line" + std::to_string(rng() % 100000) + (rng() % 50 == 0 ? "=Haus\r\n" : "=x\r\n");
    }
  }
  const std::vector<Found> want = Expected(text, "haus");
  ASSERT_GT(want.size(), 1000u);
  EXPECT_EQ(Search(text, "haus"), want);
  FILE* pipe = popen("cat d.dic", "r");
  ASSERT_NE(pipe, nullptr);
  Matcher m("haus", MatchOptions());
  Searcher s(m);
  Recorder r;
  EXPECT_EQ(s.Run(fileno(pipe), r).Error, 0);
  pclose(pipe);
  EXPECT_EQ(r.hits, want);
}

class ScreenRecorder : public HitSink {
 public:
  bool Begin(Status open_status) override {
    status = open_status;
    return true;
  }
  void Hit(StrRef line) override { hits.emplace_back(line.Ptr, line.Len); }
  Status status = -9;
  std::vector<std::string> hits;
};

TEST_F(SearcherTest, TheScreensRankedPass) {
  // The best 43 in rank order, each cut to 80 characters; every line
  // counted; an open error goes to the sink's Begin.
  std::string text;
  for (int i = 0; i < 50; ++i) text += "x" + std::to_string(i) + "=das Haus " + std::to_string(i) + "\r\n";
  text += "house=Haus/\r\n" + std::string(90, 'a') + "=Haus\r\n";
  WriteFile("d.dic", text);
  ScreenRecorder r;
  const SearchRequest request = {"Haus", false, "d.dic", 43};
  const SearchResult result = SearchDictionaryRanked(request, r);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(result.Entries, 52u);
  EXPECT_EQ(result.Hits, 43u);
  ASSERT_EQ(r.hits.size(), 43u);
  EXPECT_EQ(r.hits[0], "house=Haus/");
  EXPECT_EQ(r.hits[1], std::string(80, 'a'));  // its German term is the word
  EXPECT_EQ(r.hits[2], "x0=das Haus 0");
  EXPECT_EQ(r.hits[42], "x40=das Haus 40");
  ScreenRecorder missing;
  const SearchRequest none = {"Haus", false, "none.dic", 43};
  EXPECT_EQ(SearchDictionaryRanked(none, missing).Hits, 0u);
  EXPECT_EQ(missing.status, kFileNotFound);
  // From the line start only.
  ScreenRecorder cut;
  const SearchRequest eng = {"aaa", true, "d.dic", 43};
  SearchDictionaryRanked(eng, cut);
  ASSERT_EQ(cut.hits.size(), 1u);
  EXPECT_EQ(cut.hits[0], std::string(80, 'a'));
}

TEST_F(SearcherTest, TheScreensRankedPassInRangesGivesWhatOnePassGives) {
  // The hits in their order, the lines read, the end and the nearest terms
  // of a miss; also where the best rank fills the limit and one pass ends
  // early.
  const char* entries[] = {
      "house=Haus/ {n} <houses, H\x84user>", "to house=unterbringen/", "greenhouse=Gew\x84" "chshaus/",
      "receive=empfangen/", "relieve=erleichtern/", "street=Stra\xE1" "e/ {f}",
      "child=Kind/ <children, Kinder>",
  };
  std::string text;
  for (int round = 0; round < 30; ++round)
    for (const char* e : entries) text += std::string(e) + (round % 4 == 1 ? "\n" : "\r\n");
  WriteFile("d.dic", text + "\x1A");
  struct {
    const char* Word;
    bool FromLineStart;
    uint32_t Limit;
    Status End;
  } cases[] = {
      {"Haus", false, 44, -1}, {"house", true, 44, -1}, {"houses", false, 5, 0},
      {"kind", false, 0, -1},  {"recieve", false, 44, -1}, {"xylofon", false, 44, -1},
  };
  for (const auto& c : cases) {
    const SearchRequest request = {c.Word, c.FromLineStart, "d.dic", c.Limit};
    ScreenRecorder one;
    NearestTerms oneNearest;
    const SearchResult want = SearchDictionaryRankedIn(request, one, &oneNearest, 1);
    EXPECT_EQ(want.EndStatus, c.End) << c.Word;
    EXPECT_EQ(want.Hits, one.hits.size()) << c.Word;
    for (size_t parts : {2, 3, 8}) {
      ScreenRecorder r;
      NearestTerms nearest;
      const SearchResult got = SearchDictionaryRankedIn(request, r, &nearest, parts);
      EXPECT_EQ(r.hits, one.hits) << c.Word << " in " << parts;
      EXPECT_EQ(got.Entries, want.Entries) << c.Word << " in " << parts;
      EXPECT_EQ(got.EndStatus, want.EndStatus) << c.Word << " in " << parts;
      EXPECT_EQ(nearest.Gathered, oneNearest.Gathered) << c.Word << " in " << parts;
      EXPECT_EQ(nearest.Terms, oneNearest.Terms) << c.Word << " in " << parts;
    }
    // The nearest terms of a miss are those a read of their own finds.
    if (want.Hits > 0) continue;
    char gathered[40], read[40];
    uint8_t gatheredLength = 0, readLength = 0;
    SuggestionText(request, gathered, gatheredLength, sizeof gathered, &oneNearest);
    SuggestionText(request, read, readLength, sizeof read);
    EXPECT_EQ(std::string(gathered, gatheredLength), std::string(read, readLength)) << c.Word;
    EXPECT_EQ(readLength > 0, std::string(c.Word) == "recieve") << c.Word;
  }
}

class Collect : public RankedHits::Out {
 public:
  bool Line(const char* line, size_t length) override {
    lines.emplace_back(line, length);
    return true;
  }
  std::vector<std::string> lines;
};

TEST(RankedHits, BestFirstFileOrderWithinARankAndTheLimit) {
  const std::pair<RankKey, const char*> hits[] = {
      {3, "d1"}, {1, "b1"}, {0, "a1"}, {3, "d2"}, {1, "b2"}, {2, "c1"}, {0, "a2"}};
  struct {
    uint64_t Limit;
    std::vector<std::string> Want;
  } cases[] = {
      {0, {"a1", "a2", "b1", "b2", "c1", "d1", "d2"}},
      {3, {"a1", "a2", "b1"}},
      {1, {"a1"}},
  };
  for (const auto& c : cases) {
    RankedHits r(4, c.Limit);
    bool more = true;
    for (const auto& h : hits) more = r.Add(h.first, h.second, 2);
    Collect out;
    EXPECT_TRUE(r.ForEach(out));
    EXPECT_EQ(out.lines, c.Want) << "limit " << c.Limit;
    // With the limit full of the best rank, the pass may stop.
    EXPECT_EQ(more, c.Limit == 0 || c.Limit > 2) << "limit " << c.Limit;
  }
}

TEST(RankedHits, MoreThanTheMemoryBudgetStaysInOrder) {
  // Far more than the budget: the groups go to the scratch file in parts
  // and still come out complete and in order.
  RankedHits r(3, 0);
  const size_t n = 3 * RankedHits::kMemoryBudget / 40;
  char line[32];
  for (size_t i = 0; i < n; ++i) {
    int len = snprintf(line, sizeof line, "%zu=line %zu", i % 3, i);
    ASSERT_TRUE(r.Add(RankKey(2 - i % 3), line, size_t(len)));
  }
  Collect out;
  ASSERT_TRUE(r.ForEach(out));
  ASSERT_EQ(out.lines.size(), n);
  size_t k = 0;
  for (int rank = 0; rank < 3; ++rank)
    for (size_t i = size_t(2 - rank); i < n; i += 3, ++k) {
      snprintf(line, sizeof line, "%zu=line %zu", i % 3, i);
      ASSERT_EQ(out.lines[k], line) << k;
    }
}

TEST(RankedHits, LinesLargerThanTheBudgetKeepTheirPlace) {
  // A budget of 64 KB: the 100 KB lines go to the scratch file at once,
  // between the short lines of the same rank held in memory.
  RankedHits r(2, 0, 64u << 10);
  std::vector<std::string> want[2];
  for (int i = 0; i < 12; ++i) {
    const int rank = i % 2;
    std::string line = i % 3 == 0 ? std::string(100000, char('a' + i)) : "short " + std::to_string(i);
    ASSERT_TRUE(r.Add(RankKey(rank), line.data(), line.size()));
    want[rank].push_back(line);
  }
  Collect out;
  ASSERT_TRUE(r.ForEach(out));
  want[0].insert(want[0].end(), want[1].begin(), want[1].end());
  EXPECT_EQ(out.lines, want[0]);
}

}  // namespace
}  // namespace zem
