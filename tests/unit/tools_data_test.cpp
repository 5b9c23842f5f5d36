// The shipped data files: sample dictionary, configuration and help file are
// DOS text files in the form the programs read, and the search examples of
// the key reference find what they promise in the sample dictionary.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// The lines of a CR LF text file; fails the test on a bare LF or a last line
// without CR LF.  A final Ctrl-Z is allowed.
std::vector<std::string> DosLines(const std::string& name) {
  std::ifstream f(std::string(ZEM_SOURCE_DIR) + "/data/" + name, std::ios::binary);
  std::string s((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  EXPECT_FALSE(s.empty()) << name;
  if (!s.empty() && s.back() == '\x1A') s.pop_back();
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = s.find("\r\n", start)) != std::string::npos; start = end + 2) {
    lines.push_back(s.substr(start, end - start));
    EXPECT_EQ(lines.back().find_first_of("\r\n\x1A"), std::string::npos) << name << ": " << lines.back();
  }
  EXPECT_EQ(start, s.size()) << name << " does not end with CR LF";
  return lines;
}

TEST(DataFiles, SampleDictionaryEntries) {
  std::vector<std::string> lines = DosLines("ZEM.DIC");
  EXPECT_GE(lines.size(), 300u);
  for (const std::string& l : lines) {
    size_t eq = l.find('=');
    ASSERT_NE(eq, std::string::npos) << l;
    EXPECT_EQ(l.find('=', eq + 1), std::string::npos) << l;
    EXPECT_GT(eq, 0u) << l;
    EXPECT_LT(eq + 1, l.size()) << l;
    EXPECT_LE(l.size(), 80u) << l;
    EXPECT_EQ(l.find(' '), l.find(' ', eq)) << "blank in the English term: " << l;
    bool oneWord = l.find(' ', eq) == std::string::npos;
    EXPECT_EQ(l.back() == '/', oneWord) << "German one-word terms end with /: " << l;
  }
  // The search examples of the key reference text ("All" mode: substring).
  struct { const char* word; size_t min; } examples[] = {
      {"ting=", 10}, {"Haus/", 1}, {"_controller", 3}, {"_at_", 3}, {"\x84", 5}, {"\xE1", 3},
  };
  for (auto& e : examples) {
    size_t hits = 0;
    for (const std::string& l : lines) hits += l.find(e.word) != std::string::npos;
    EXPECT_GE(hits, e.min) << e.word;
    EXPECT_LE(hits, 43u) << e.word;  // all of them fit in one search
  }
  size_t haus = 0;
  for (const std::string& l : lines) haus += l.find("Haus") != std::string::npos;
  EXPECT_GT(haus, 3u) << "Haus/ should narrow down what Haus finds";
}

TEST(DataFiles, ConfigurationNamesTheSampleDictionary) {
  std::vector<std::string> cfg = DosLines("ZEM.CFG");
  ASSERT_FALSE(cfg.empty());
  EXPECT_LE(cfg[0].size(), 40u);
  EXPECT_FALSE(DosLines(cfg[0]).empty());
}

TEST(DataFiles, HelpTopicLeavesRoomForTheArrows) {
  std::vector<std::string> lines = DosLines("syshelp.Hlp");
  size_t header = 0;
  while (header < lines.size() && lines[header] != "#HilfeEingabefeld") ++header;
  ASSERT_LT(header + 3, lines.size()) << "topic missing";
  int left, top, right, bottom;
  ASSERT_EQ(sscanf(lines[header + 1].c_str(), "%d %d %d %d", &left, &top, &right, &bottom), 4);
  const size_t innerWidth = right - left - 1, innerHeight = bottom - top - 1;
  EXPECT_LE(lines[header + 2].size(), size_t(right - left - 3)) << "title";
  EXPECT_LE(lines[header + 3].size(), size_t(right - left - 3)) << "footer";
  std::vector<std::string> text;
  size_t i = header + 4;
  for (; i < lines.size() && lines[i] != "#end"; ++i) text.push_back(lines[i]);
  ASSERT_LT(i, lines.size()) << "#end missing";
  EXPECT_LE(text.size(), 22u);
  EXPECT_LE(text.size(), innerHeight);
  for (size_t row = 1; row <= text.size(); ++row) {
    const std::string& t = text[row - 1];
    EXPECT_LE(t.size(), innerWidth) << t;
    if (row >= 2 && row <= 5) {
      EXPECT_TRUE(t.size() < 3 || t[2] == ' ') << "row " << row << ": " << t;
    }
  }
  EXPECT_GE(text.size(), 5u);
}

}  // namespace
