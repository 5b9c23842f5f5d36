// The search pass on the look-up screen: hits on screen with the two
// pauses, hits into the hit file, the messages of the info window, the
// failures, and the bulk skipping of lines checked against a plain
// line-by-line pass.
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <random>
#include <set>
#include <tuple>
#include <string>
#include <vector>

#include "core/match.h"
#include "core/scan.h"
#include "core/search.h"
#include "lookup/searchpass.h"
#include "lookup/state.h"
#include "standalone/profile.h"
#include "tests/unit/lookup_fixture.h"

namespace zem {
namespace {

using uitest::ProgramEnded;
using uitest::TestConsole;

const char kPause[] = "<Taste dr\x81" "cken>";
const char kNoMatch[] = "Keine \x9A" "bereinstimmung gefunden !";
const char kFileMessage[] =
    "         Die gefundenen Begriffe wurden in eine Datei geschrieben !!        ";

std::string Lines(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) out += l + "\r\n";
  return out;
}

// The same lines as the native hit file holds them: LF line ends.
std::string NativeLines(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) out += l + "\n";
  return out;
}

std::string RTrim(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

class SearchTest : public uitest::LookupPassTest {
 protected:
  void SetUp() override {
    LookupPassTest::SetUp();
    con.SnapshotAtKeys = true;
  }
  void Run(const std::string& word, bool fromLineStart, bool toFile,
           const std::string& path = "dict.txt") {
    Lookup.SearchWord.Assign(StrRef(word.data(), word.size()));
    Lookup.MatchFromLineStart = fromLineStart;
    Lookup.HitsToFile = toFile;
    SearchPass(StrRef(path.data(), path.size()));
  }
  // Output window rows 1-16 (absolute rows 5-20), trailing blanks cut.
  template <class Screen>
  static std::vector<std::string> Output(const Screen& s) {
    std::vector<std::string> rows;
    for (int r = 5; r <= 20; ++r) rows.push_back(RTrim(s.RowText(r, 2, 78)));
    return rows;
  }
  std::string Info() { return RTrim(con.RowText(23, 2, 78)); }
};

std::vector<std::string> Numbered(int n, const std::string& prefix) {
  std::vector<std::string> v;
  for (int i = 1; i <= n; ++i) v.push_back(prefix + std::to_string(i) + "=Wort");
  return v;
}

TEST_F(SearchTest, FortyThreeHitsOnScreenWithTwoPauses) {
  std::vector<std::string> lines = Numbered(100, "w");
  WriteFile("dict.txt", Lines(lines));
  con.PushText("xy");
  Run("w", true, false);
  ASSERT_EQ(con.KeySnapshots.size(), 2u);
  EXPECT_EQ(con.KeysLeft(), 0u);

  // Before the first key: lines 1-14 and the pause; before the second the
  // window has scrolled: lines 15-28 and the pause.
  std::vector<std::string> first(lines.begin(), lines.begin() + 14);
  first.push_back(kPause);
  first.push_back("");
  EXPECT_EQ(Output(con.KeySnapshots[0]), first);
  std::vector<std::string> second(lines.begin() + 14, lines.begin() + 28);
  second.push_back(kPause);
  second.push_back("");
  EXPECT_EQ(Output(con.KeySnapshots[1]), second);
  std::vector<std::string> last(lines.begin() + 28, lines.begin() + 43);
  last.push_back("");
  EXPECT_EQ(Output(con), last);
  EXPECT_EQ(Info(), std::string(39, ' ') + "43 Begriffe wurden durchsucht.");
}

// The output window's 16 rows of 78 columns as one text.
template <class Screen>
std::string WindowText(const Screen& s) {
  std::string text;
  for (int r = 5; r <= 20; ++r) text += s.RowText(r, 2, 78);
  return text;
}

TEST_F(SearchTest, EveryHitIsSeenAlsoWhenHitsTakeTwoRows) {
  // A hit longer than 78 characters takes two rows, one of exactly 78 is
  // followed by an empty row (the console goes on to the next row after
  // the last column). Every hit must stand whole in the window at a pause
  // or at the end of the pass; hits of one row pause after 14 and 28.
  auto hit = [](int i, size_t length) {
    std::string h = "h" + std::to_string(100 + i) + "=";
    return h + std::string(length - h.size(), char('a' + i % 26));
  };
  const struct {
    const char* Name;
    size_t Long, Short;  // lengths of the odd and of the even hits
    size_t Pauses;
  } cases[] = {
      {"all of 80", 80, 80, 6},
      {"80 and 20", 80, 20, 4},
      {"all of 78", 78, 78, 6},
      {"all of 77", 77, 77, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    std::vector<std::string> lines;
    for (int i = 1; i <= 50; ++i) lines.push_back(hit(i, i % 2 ? c.Long : c.Short));
    WriteFile("dict.txt", Lines(lines));
    con.KeySnapshots.clear();
    con.PushText(std::string(20, ' '));
    SelectWindow(2, true);
    Run("h", true, false);
    EXPECT_EQ(con.KeySnapshots.size(), c.Pauses);
    std::vector<std::string> screens;
    for (const auto& snap : con.KeySnapshots) screens.push_back(WindowText(snap));
    screens.push_back(WindowText(con));
    for (int i = 1; i <= 43; ++i) {
      const std::string& h = lines[size_t(i - 1)];
      bool seen = false;
      for (const std::string& text : screens)
        for (size_t at = 0; at + h.size() <= text.size() && !seen; at += 78)
          seen = text.compare(at, h.size(), h) == 0;
      EXPECT_TRUE(seen) << "hit " << i << " never stood whole in the window";
    }
    while (con.KeysLeft() > 0) con.ReadKey();
  }
}

TEST_F(SearchTest, MatchModesAndTheEmptyWord) {
  std::vector<std::string> dict = {
      "house=Haus/",    "houseboat=Hausboot/", "the_house=das Haus",
      "House=Gebäude/", "mouse=Maus/",         "housing=Gehäuse/"};
  WriteFile("dict.txt", testcon::Utf8ToCp437(Lines(dict)));
  struct Case {
    const char* word;
    bool eng;
    std::vector<std::string> hits;
  } cases[] = {
      {"house", true, {"house=Haus/", "houseboat=Hausboot/"}},
      {"house", false, {"house=Haus/", "houseboat=Hausboot/", "the_house=das Haus"}},
      {"Haus", true, {}},
      {"Haus", false, {"house=Haus/", "houseboat=Hausboot/", "the_house=das Haus"}},
      // The LF of a CR LF pair is no part of the next line.
      {"housing", true, {"housing=Gehäuse/"}},
      {"ouse=", false, {"house=Haus/", "the_house=das Haus", "House=Gebäude/", "mouse=Maus/"}},
      {"", true, dict},
      {"", false, dict},
  };
  for (const Case& c : cases) {
    SelectWindow(2, true);
    SelectWindow(3, true);
    Run(c.word, c.eng, false);
    std::vector<std::string> want = c.hits;
    for (std::string& w : want) w = testcon::Utf8ToCp437(w);
    want.resize(16);
    EXPECT_EQ(Output(con), want) << '"' << c.word << "\" " << (c.eng ? "Eng" : "All");
    if (c.hits.empty())
      EXPECT_EQ(Info(), std::string(41, ' ') + kNoMatch) << c.word;
    else
      EXPECT_EQ(Info(), std::string(39, ' ') + "6 Begriffe wurden durchsucht.")
          << c.word;
  }
}

TEST_F(SearchTest, FileModeWritesTheHitFileWithoutPauses) {
  // Every other line matches: the 43rd hit is line 85, where the pass stops.
  std::vector<std::string> lines;
  for (int i = 1; i <= 100; ++i)
    lines.push_back(i % 2 ? "write_read-head=Kopf " + std::to_string(i)
                          : "head=Kopf/");
  WriteFile("dict.txt", Lines(lines));
  Run("write_read-head", true, true);
  EXPECT_TRUE(con.KeySnapshots.empty());
  std::vector<std::string> want;
  for (int i = 1; i <= 85; i += 2) want.push_back(lines[i - 1]);
  EXPECT_EQ(ReadFile("write_re"), NativeLines(want));
  EXPECT_EQ(ReadFile("write_read-head"), "");
  // The file message covers the count written at column 40 before it.
  EXPECT_EQ(con.RowText(23, 2, 78), kFileMessage + std::string(2, ' '));
  EXPECT_EQ(std::string(kFileMessage).size(), 76u);
  for (const std::string& row : Output(con)) EXPECT_EQ(row, "");

  // No hit: an empty file, and the same message.
  Run("Haus", true, true);
  EXPECT_EQ(ReadFile("Haus"), "");
  EXPECT_EQ(access("Haus", F_OK), 0);
  EXPECT_EQ(Info(), RTrim(kFileMessage));
}

TEST_F(SearchTest, EmptyWordInFileModeGoesToStandardOutput) {
  WriteFile("dict.txt", Lines({"a=b", "c=d"}));
  ::testing::internal::CaptureStdout();
  Run("", false, true);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "a=b\nc=d\n");
  EXPECT_EQ(Info(), RTrim(kFileMessage));
}

TEST_F(SearchTest, HitFileThatCannotBeCreatedEndsTheProgramWithTheBox) {
  WriteFile("dict.txt", Lines({"Haus=house"}));
  con.Put(2, 10, "old text", 0x1F);
  try {
    Run("Haus/", true, true);
    FAIL() << "the pass did not end the program";
  } catch (const ProgramEnded& e) {
    EXPECT_EQ(e.Code, 0);
    EXPECT_FALSE(e.RunError);
  }
  EXPECT_SCREEN(con, {2, 5,
                      {"╔══════════════════════════════════════════════╗",
                       "║ Die Datei konnte nicht geschrieben werden !! ║",
                       "╚══════════════════════════════════════════════╝",
                       "                                                "}});
  EXPECT_EQ(RTrim(con.RowText(10, 2, 78)), "");
  EXPECT_EQ(LookupReader.BufferSize, 0) << "the dictionary stays open";
}

// Files written while it lives may not grow beyond limit bytes; a write
// past it fails (EFBIG) as on a full disk.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t limit) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    old_ = signal(SIGXFSZ, SIG_IGN);
    struct rlimit r = saved_;
    r.rlim_cur = limit;
    setrlimit(RLIMIT_FSIZE, &r);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    signal(SIGXFSZ, old_);
  }

 private:
  struct rlimit saved_;
  void (*old_)(int);
};

TEST_F(SearchTest, FailingWritesIntoTheHitFileShowTheBoxAndLeaveNoFile) {
  // The hit file cannot grow beyond 40 bytes (as on a full disk). With 43
  // hits the text file's buffer is written during the pass, with one hit
  // only when the file is closed. Natively that is the framed message, the
  // write error's exit code and no partial file (DOS: the run-time error).
  for (int hits : {100, 1}) {
    SCOPED_TRACE(hits);
    std::vector<std::string> lines = Numbered(hits, "Fehler");
    for (std::string& l : lines) l += std::string(50, '-');
    WriteFile("dict.txt", Lines(lines));
    unlink("Fehler");
    ::testing::internal::CaptureStdout();
    try {
      FileSizeLimit limit(40);
      Run("Fehler", true, true);
      ::testing::internal::GetCapturedStdout();
      FAIL() << "the write error went unnoticed";
    } catch (const ProgramEnded& e) {
      EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
      EXPECT_EQ(e.Code, 101);
      EXPECT_FALSE(e.RunError);
    }
    EXPECT_EQ(con.RowText(6, 3, 46), " Die Datei konnte nicht geschrieben werden !! ");
    EXPECT_EQ(access("Fehler", F_OK), -1) << "the partial file is left";
    LookupReader.Close();
  }
}

TEST_F(SearchTest, MissingDictionary) {
  Run("Haus", true, false, "fehlt.txt");
  EXPECT_EQ(Info(), std::string("  Datei nicht gefunden.") +
                        std::string(41 - 23, ' ') + kNoMatch);
  Run("Haus", true, false, "nirgends/fehlt.txt");
  EXPECT_EQ(Info().substr(0, 25), "  Suchweg nicht gefunden.");
}

TEST_F(SearchTest, IoErrorTexts) {
  struct { Status code; const char* text; } cases[] = {
      {0, ""},
      {2, "Datei nicht gefunden."},
      {3, "Suchweg nicht gefunden."},
      {4, "Zuviele Dateien geöffnet."},
      {5, "Dateizugriff verweigert."},
      {6, "Unzulässige Dateibehandlung."},
      {100, "Leseversuch vor dem Dateiende."},
      {101, "Disketten- oder Festplattenschreibfehler."},
      {102, "Datei nicht zugewiesen."},
      {103, "Datei nicht geöffnet."},
      {104, "Datei nicht geöffnet für Eingabe."},
      {-1, "Dateiende."},
      {12, "IOerror 12"},
      {-2, "IOerror -2"},
      {200, "IOerror 200"},
  };
  for (const auto& c : cases) {
    SelectWindow(3, true);
    con.GotoXY(10, 1);  // the text starts at the window's first cell
    ShowIoErrorText(c.code);
    EXPECT_EQ(Info(), RTrim("  " + testcon::Utf8ToCp437(c.text))) << c.code;
    EXPECT_EQ(con.WhereX(), 3 + testcon::Utf8ToCp437(c.text).size());
  }
}

TEST_F(SearchTest, LongLinesAreComparedAndWrittenWithTheirFirst80Characters) {
  std::string pad78(78, '.');
  std::vector<std::string> lines = {
      pad78 + "xy" + "tail",        // xy ends at character 80: a hit
      pad78 + "-xy",                // xy at characters 80-81: none
      std::string(300, 'z') + "xy",  // beyond 255 as well
      "xy",
  };
  WriteFile("dict.txt", Lines(lines));
  Run("xy", false, true);
  EXPECT_EQ(ReadFile("xy"), NativeLines({pad78 + "xy", "xy"}));
}

TEST_F(SearchTest, CountCoversEveryEntryOfALargeFile) {
  // Several reader blocks, one hit in the last line (no line end, a
  // Ctrl-Z after it), LF-only stretches that count as one entry each.
  std::string text;
  int entries = 0;
  for (int i = 0; i < 3000; ++i, ++entries)
    text += "entry_" + std::to_string(i) + "=Eintrag " + std::to_string(i) +
            (i % 500 == 7 ? "\nlf\nonly" : "") + "\r\n";
  text += "Zielwort=target";
  ++entries;
  WriteFile("dict.txt", text + "\x1A");
  ASSERT_GT(text.size(), 3u * ReaderBufferSize);
  for (bool eng : {true, false}) {
    Run(eng ? "Zielwort" : "target", eng, true);
    EXPECT_EQ(ReadFile(eng ? "Zielwort" : "target"), "Zielwort=target\n");
    SelectWindow(3, true);
    Run(eng ? "Zielwort" : "target", eng, false);
    EXPECT_EQ(Info(), std::string(39, ' ') + std::to_string(entries) +
                          " Begriffe wurden durchsucht.")
        << (eng ? "Eng" : "All");
  }
}

TEST_F(SearchTest, SearchTime) {
  WriteFile("dict.txt", Lines({"a=b"}));
  struct {
    uint8_t h, m, s, hs;  // time of day after the pass started at 23:59:58.50
    const char* text;
  } cases[] = {
      {23, 59, 58, 50, ""},
      {23, 59, 59, 0, "Suchzeit:   0.50s"},
      {0, 0, 10, 84, "Suchzeit:  12.34s"},
  };
  for (const auto& c : cases) {
    con.SetTime(23, 59, 58, 50);
    Run("a", true, false);
    con.SetTime(c.h, c.m, c.s, c.hs);
    SelectWindow(3, true);
    ShowSearchTime();
    EXPECT_EQ(Info(), c.text);
  }
}

// ---- The bulk skipping against a line-by-line pass -------------------------

struct PassResult {
  std::vector<std::pair<uint32_t, std::string>> Hits;  // entry number, line
  uint32_t Entries = 0;
  bool operator==(const PassResult& o) const {
    return Hits == o.Hits && Entries == o.Entries;
  }
};

PassResult Scan(const std::string& name, uint16_t size, const std::string& word,
                bool eng, bool skip) {
  std::vector<uint8_t> buffer(size);  // exact size: overreads show up
  LineReader reader;
  reader.Init();
  PassResult r;
  if (reader.Open(StrRef(name.c_str()), size, buffer.data()) != 0) return r;
  StrRef w(word.data(), word.size());
  const SkipPlan plan = PlanSkipping(w, eng);
  LineString line;
  for (;;) {
    if (skip) r.Entries += SkipNonMatchingLines(reader, plan);
    if (reader.ReadLine(line) != 0) break;
    ++r.Entries;
    StrRef current(line.Text, line.Len > 80 ? 80 : line.Len);
    if (LineMatches(current, w, eng))
      r.Hits.emplace_back(r.Entries, std::string(current.Ptr, current.Len));
  }
  reader.Close();
  return r;
}

TEST_F(SearchTest, SkippingLinesChangesNoResult) {
  std::mt19937 rng(4711);
  auto pick = [&](int n) { return int(rng() % unsigned(n)); };
  const std::string alphabet = "aaaabbbcc\r\r\n\n\x1A";
  const std::vector<std::string> words = {"a", "ab", "ba", "cab", "abca",
                                          "c\n", "\nc", "b\ra", "aaaaaaaaa"};
  const uint16_t sizes[] = {2, 3, 16, 17, 64, 20480};
  std::vector<bool> wideScans = {false};
  if (__builtin_cpu_supports("avx2")) wideScans.push_back(true);
  for (int f = 0; f < 60; ++f) {
    std::string text;
    int lines = 1 + pick(25);
    for (int l = 0; l < lines; ++l) {
      int len = pick(10) == 0 ? 70 + pick(200) : pick(12);
      for (int i = 0; i < len; ++i) text += alphabet[size_t(pick(int(alphabet.size())))];
      text += pick(5) == 0 ? "\r" : pick(6) == 0 ? "\n" : "\r\n";
    }
    if (pick(3) == 0) text.pop_back();
    if (pick(4) == 0) text += '\x1A';
    WriteFile("gen.txt", text);
    for (uint16_t size : sizes)
      for (const std::string& word : words)
        for (bool eng : {true, false}) {
          PassResult plain = Scan("gen.txt", size, word, eng, false);
          for (bool wide : wideScans) {
            WideScan = wide;
            PassResult fast = Scan("gen.txt", size, word, eng, true);
            ASSERT_TRUE(plain == fast)
                << "file " << f << ", buffer " << size << ", word \"" << word
                << "\", " << (eng ? "Eng" : "All") << (wide ? ", AVX2" : ", SSE2")
                << ": " << plain.Entries << " entries and " << plain.Hits.size()
                << " hits, skipping gives " << fast.Entries << " and "
                << fast.Hits.size();
          }
        }
  }
  WideScan = wideScans.back();
}

// ---- Runs of blocks (host) against one read per block --------------------

// Everything a reader hands out for a file: each ReadLine's status, line
// and position after it; the bytes of ReadChar; a row of Seek probes.
struct ReaderRecord {
  std::vector<std::tuple<int, std::string, uint32_t>> Lines;
  std::string Chars;
  std::vector<std::pair<int, int>> Seeks;  // Seek's status, the next byte or status
  bool operator==(const ReaderRecord& o) const {
    return Lines == o.Lines && Chars == o.Chars && Seeks == o.Seeks;
  }
};

ReaderRecord RecordReader(const std::string& name, uint16_t size, bool runs,
                          size_t fileSize) {
  ReadInRuns = runs;
  std::vector<uint8_t> buffer(size);
  LineReader reader;
  reader.Init();
  ReaderRecord r;
  EXPECT_EQ(reader.Open(StrRef(name.c_str()), size, buffer.data()), 0);
  LineString line;
  line.Len = 0;
  for (;;) {
    Status s = reader.ReadLine(line);
    r.Lines.emplace_back(s, std::string(line.Text, line.Len), reader.GetPos());
    if (s != 0) break;
  }
  EXPECT_EQ(reader.Open(StrRef(name.c_str()), size, buffer.data()), 0);
  uint8_t c = 0;
  while (reader.ReadChar(c) == 0) r.Chars += char(c);
  const uint32_t probes[] = {0, 1, uint32_t(size) - 1, size, uint32_t(size) + 1,
                             uint32_t(fileSize / 2), uint32_t(fileSize) - 1,
                             uint32_t(fileSize), uint32_t(fileSize) + size, 5};
  for (uint32_t at : probes) {
    Status s = reader.Seek(at);
    r.Seeks.emplace_back(s, s == 0 ? (reader.ReadChar(c) == 0 ? c : -1000) : 0);
  }
  reader.Close();
  ReadInRuns = true;
  return r;
}

TEST_F(SearchTest, ReadingInRunsGivesWhatOneReadPerBlockGives) {
  // Files over several runs of blocks (about 256 KB each) with the cases
  // that depend on where blocks begin and end.
  const uint16_t kBlock = ReaderBufferSize;
  const uint32_t kRun = 262144 / kBlock * kBlock;
  std::mt19937 rng(1234);
  auto filler = [&](size_t n) {
    std::string t;
    while (t.size() < n) {
      t += "word_" + std::to_string(rng() % 100000) + "=Wort " + std::to_string(rng() % 977);
      t += rng() % 7 == 0 ? "\r" : "\r\n";
    }
    t.resize(n);
    return t;
  };
  // Text of exactly at bytes, then bytes: bytes begin at file offset at.
  auto at = [&](size_t offset, const std::string& bytes) { return filler(offset) + bytes; };
  struct {
    const char* Name;
    std::string Text;
  } cases[] = {
      {"CR LF across a block end", at(kBlock - 1, "\r\nnext=Satz\r\n") + filler(3 * kRun)},
      {"CR LF across a run end", at(kRun - 1, "\r\nnext=Satz\r\n") + filler(kRun)},
      {"LF inside a line at a block start", at(3 * kBlock - 3, "ab\ncd=x\r\n") + filler(kRun)},
      {"LF inside a line at a run start", at(kRun - 2, "a\nb=x\r\n") + filler(kRun)},
      {"line longer than the buffer",
       at(kRun - 5000, std::string(30000, 'y') + "\r\n") + filler(kBlock)},
      {"last line without line end", filler(2 * kRun + 777) + "\r\nlast=Zeile"},
      {"Ctrl-Z after a short last block", filler(kRun + 100) + "\r\nz\x1A"},
      {"Ctrl-Z ending a file of whole blocks", filler(5 * kBlock - 1) + "\x1A"},
      {"Ctrl-Z ending a file of whole runs", filler(2 * kRun - 1) + "\x1A"},
      {"only Ctrl-Z after whole runs", filler(kRun) + "\x1A"},
      {"file of whole runs", filler(kRun)},
      {"short file", "a=b\r\nc=d"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    WriteFile("runs.txt", c.Text);
    for (uint16_t size : {kBlock, uint16_t(64), uint16_t(7)}) {
      ReaderRecord one = RecordReader("runs.txt", size, false, c.Text.size());
      ReaderRecord runs = RecordReader("runs.txt", size, true, c.Text.size());
      EXPECT_TRUE(one == runs) << "blocks of " << size << ": " << one.Lines.size()
                               << " lines against " << runs.Lines.size();
    }
    for (const char* word : {"next", "cd", "ab", "last", "Zeile", "\x1A", "b=x"})
      for (bool eng : {true, false}) {
        ReadInRuns = false;
        PassResult one = Scan("runs.txt", kBlock, word, eng, true);
        ReadInRuns = true;
        PassResult runs = Scan("runs.txt", kBlock, word, eng, true);
        EXPECT_TRUE(one == runs) << word << (eng ? " Eng" : " All");
        EXPECT_TRUE(runs == Scan("runs.txt", kBlock, word, eng, false));
      }
  }
}

TEST_F(SearchTest, FileCutShortWhileBeingReadEndsTheReading) {
  // The reader holds up to a run of blocks: a file cut short behind it
  // ends at the end of what it holds or of what is left, with -1, and
  // every line it gives is a line of the file.
  std::string text;
  for (int i = 0; text.size() < 3 * 262144; ++i)
    text += "entry_" + std::to_string(i) + "=Eintrag\r\n";
  std::set<std::string> known;
  for (size_t p = 0, e; (e = text.find('\r', p)) != std::string::npos; p = e + 2)
    known.insert(text.substr(p, e - p));
  for (size_t cut : {size_t(0), size_t(1000), text.size() / 2})
    for (bool runs : {false, true}) {
      WriteFile("cut.txt", text);
      ReadInRuns = runs;
      std::vector<uint8_t> buffer(ReaderBufferSize);
      LineReader reader;
      reader.Init();
      ASSERT_EQ(reader.Open("cut.txt", ReaderBufferSize, buffer.data()), 0);
      LineString line;
      for (int i = 0; i < 100; ++i) ASSERT_EQ(reader.ReadLine(line), 0);
      ASSERT_EQ(truncate("cut.txt", off_t(cut)), 0);
      int lines = 100;
      Status s;
      while ((s = reader.ReadLine(line)) == 0) {
        std::string l(line.Text, line.Len);
        EXPECT_TRUE(known.count(l) || text.find(l) != std::string::npos) << l;
        ++lines;
      }
      EXPECT_EQ(s, -1);
      EXPECT_LE(size_t(lines), known.size());
      EXPECT_EQ(reader.ReadLine(line), -1);
      reader.Close();
    }
  ReadInRuns = true;
}

// The engine alone: the hits it hands to its sink, and its count.
struct CollectingSink : HitSink {
  Status Opened = 99;
  std::vector<std::string> Hits;
  bool Begin(Status open_status) override {
    Opened = open_status;
    return true;
  }
  void Hit(StrRef line) override { Hits.emplace_back(line.Ptr, line.Len); }
};

TEST_F(SearchTest, CountSurvivesManyLinesPerVectorLane) {
  // 1,200 lines of 16 bytes in one reader buffer: each byte lane of the
  // vector sees a CR at every step, so a lane counter that is not emptied
  // in time wraps round (to 176 lines for SSE2).
  std::string text;
  for (int i = 0; i < 1199; ++i) {
    char line[17];
    snprintf(line, sizeof line, "w%04d=Wort_xyz\r\n", i);
    text += line;
  }
  text += "Ziel=target_xy\r\n";
  ASSERT_EQ(text.size(), 1200u * 16);
  ASSERT_LT(text.size(), ReaderBufferSize);
  WriteFile("dict.txt", text);
  std::vector<bool> wideScans = {false};
  if (__builtin_cpu_supports("avx2")) wideScans.push_back(true);
  const struct {
    const char* Word;
    bool Eng;
    size_t Hits;
  } cases[] = {
      {"Zebra", true, 0}, {"Zebra", false, 0}, {"Ziel", true, 1}, {"target", false, 1},
  };
  std::vector<uint8_t> buffer(ReaderBufferSize);
  for (bool wide : wideScans)
    for (const auto& c : cases) {
      WideScan = wide;
      LineReader reader;
      reader.Init();
      CollectingSink sink;
      SearchResult r = SearchDictionary({c.Word, c.Eng, "dict.txt", 0}, reader,
                                        buffer.data(), ReaderBufferSize, sink);
      EXPECT_EQ(r.Entries, 1200u) << c.Word << (wide ? " AVX2" : " SSE2");
      EXPECT_EQ(sink.Hits.size(), c.Hits) << c.Word;
      EXPECT_EQ(r.Hits, c.Hits);
      EXPECT_EQ(r.EndStatus, -1);
    }
  WideScan = wideScans.back();
}

TEST_F(SearchTest, SkippingStopsAtTheFirstPossibleHit) {
  // Dictionary-like text in one buffer: the scan must consume exactly the
  // lines before the hit, whatever the alignment of the hit in the buffer.
  std::vector<bool> wideScans = {false};
  if (__builtin_cpu_supports("avx2")) wideScans.push_back(true);
  for (int shift = 0; shift < 70; ++shift) {
    std::string text(size_t(shift), 'q');
    text += "\r\n";
    for (int i = 0; i < 50; ++i) text += "filler_" + std::to_string(i) + "=Wort/\r\n";
    size_t hitAt = text.size();
    text += "Xylofon=xylophone\r\nrest=Rest\r\n";
    WriteFile("dict.txt", text);
    for (bool wide : wideScans)
      for (bool eng : {true, false}) {
        WideScan = wide;
        std::vector<uint8_t> buffer(ReaderBufferSize);
        LineReader reader;
        reader.Init();
        ASSERT_EQ(reader.Open("dict.txt", ReaderBufferSize, buffer.data()), 0);
        LineString line;
        ASSERT_EQ(reader.ReadLine(line), 0);  // fills the buffer
        uint16_t skipped =
            SkipNonMatchingLines(reader, PlanSkipping(eng ? "Xylo" : "lofon", eng));
        EXPECT_EQ(skipped, 50) << shift;
        // The hit's line starts with the LF of the line end before it.
        EXPECT_EQ(reader.Next, hitAt - 1) << shift;
        // Nothing to find: everything up to the last CR goes.
        EXPECT_EQ(SkipNonMatchingLines(reader, PlanSkipping("Zebra", eng)), 2);
        EXPECT_EQ(reader.Remaining, 1);
        reader.Close();
      }
  }
  WideScan = wideScans.back();
}

}  // namespace
}  // namespace zem
