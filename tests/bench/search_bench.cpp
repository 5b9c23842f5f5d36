// The search pass over the full dictionary in this process, for words that
// occur nowhere:
//   SearchPass/File/Eng/<word>  hits to the hit file, match at line start
//   SearchPass/Mon/All/<word>   hits to the output window, match anywhere
//   LineByLine/<mode>/<word>    the same pass with ReadLine for every line
//                               (the reference the bulk skipping replaces)
// The ratios SearchPass / LineByLine are printed at the end (with
// --benchmark_repetitions=N, of the medians). Against other programs, as
// whole processes: tests/bench/bench.py.
//
// The dictionary: $ZEM_BENCH_DICT if set; otherwise /usr/share/trans/de-en
// converted with tools/dictconv.h (cached in the build directory); without
// trans-de-en a synthetic dictionary of the same size.
#include <benchmark/benchmark.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/match.h"
#include "lookup/profile.h"
#include "lookup/searchpass.h"
#include "lookup/state.h"
#include "platform/posix/runtime.h"
#include "platform/testcon/testcon.h"
#include "standalone/profile.h"
#include "tools/dictconv.h"
#include "tools/synthdict.h"
#include "ui/windows.h"

namespace zem {
namespace {

const uint64_t kTransDeEnSize = 19441379;  // converted trans-de-en 1.9
// Xylofonzq ends in a rare byte, grep's best case; the others in common ones.
const char* const kWords[] = {"xylophonic", "interested_tender", "Xylofonzq"};

std::string g_dict;
size_t g_size = 0;
std::string g_workdir;

bool FileExists(const std::string& name) {
  struct stat st;
  return stat(name.c_str(), &st) == 0 && st.st_size > 0;
}

std::string ReadAll(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string PrepareDictionary() {
  if (const char* env = getenv("ZEM_BENCH_DICT")) return env;
  std::string cached = std::string(ZEM_BENCH_CACHE) + "/trans-de-en.zem";
  if (FileExists(cached)) return cached;
  std::ofstream out(cached, std::ios::binary | std::ios::trunc);
  std::ifstream src("/usr/share/trans/de-en", std::ios::binary);
  if (src) {
    fprintf(stderr, "converting /usr/share/trans/de-en into %s\n", cached.c_str());
    tools::ConvertStream(src, out);
  } else {
    cached = std::string(ZEM_BENCH_CACHE) + "/synthetic.zem";
    out.close();
    out.open(cached, std::ios::binary | std::ios::trunc);
    fprintf(stderr, "no trans-de-en: synthetic dictionary %s\n", cached.c_str());
    tools::SyntheticDictionary(1).Write(out, kTransDeEnSize);
  }
  return cached;
}

// The look-up screen on the in-memory console.
struct Screen {
  testcon::TestConsole Con;
  Screen() {
    Con.Install();
    WindowsStart();
    OpenWindow(WindowSpec{2, 1, 4, 80, 21, kFrameKindDouble, 15, 1,
                          "[ Ausgabefenster ]", ""});
    OpenWindow(WindowSpec{3, 1, 22, 80, 24, kFrameKindDouble, 15, 4,
                          "[ Hinweise / Informationen ]", ""});
    SearchStart();
    UseProfile(StandaloneProfile);  // the hit file's checks read it
  }
};

void BM_SearchPass(benchmark::State& state, const char* word, bool toFile,
                   bool fromLineStart) {
  Screen screen;
  Lookup.SearchWord.Assign(word);
  Lookup.HitsToFile = toFile;
  Lookup.MatchFromLineStart = fromLineStart;
  StrRef path(g_dict.c_str());
  for (auto _ : state) SearchPass(path);
  // The info window must show the no-match text (or the file message).
  std::string info = screen.Con.RowText(23, 2, 78);
  if (info.find(toFile ? "Datei geschrieben" : "Keine") == std::string::npos)
    state.SkipWithError(("unexpected result: " + info).c_str());
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(g_size));
}

void BM_LineByLine(benchmark::State& state, const char* word,
                   bool fromLineStart) {
  SearchStart();
  StrRef w(word);
  uint32_t entries = 0;
  for (auto _ : state) {
    LineReader& reader = LookupReader;
    if (reader.Open(StrRef(g_dict.c_str()), ReaderBufferSize, ReaderBuffer) != 0)
      state.SkipWithError("cannot open the dictionary");
    LineString line;
    entries = 0;
    uint32_t hits = 0;
    while (reader.ReadLine(line) == 0) {
      ++entries;
      StrRef current(line.Text, line.Len > 80 ? 80 : line.Len);
      hits += LineMatches(current, w, fromLineStart);
    }
    reader.Close();
    benchmark::DoNotOptimize(hits);
  }
  state.counters["entries"] = entries;
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(g_size));
}

// Collects the real time per iteration of every run for the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> Seconds;
  std::set<std::string> Medians;
  void ReportRuns(const std::vector<Run>& runs) override {
    // One run, or with repetitions their median.
    for (const Run& r : runs) {
      if (r.error_occurred) continue;
      bool median = r.run_type == Run::RT_Aggregate && r.aggregate_name == "median";
      if (median || (r.run_type == Run::RT_Iteration && !Medians.count(r.run_name.function_name)))
        Seconds[r.run_name.function_name] = r.GetAdjustedRealTime();
      if (median) Medians.insert(r.run_name.function_name);
    }
    ConsoleReporter::ReportRuns(runs);
  }
};

}  // namespace
}  // namespace zem

int main(int argc, char** argv) {
  using namespace zem;
  g_dict = PrepareDictionary();
  std::string text = ReadAll(g_dict);
  if (text.empty()) {
    fprintf(stderr, "dictionary %s is empty\n", g_dict.c_str());
    return 1;
  }
  for (const char* w : kWords)
    if (text.find(w) != std::string::npos) {
      fprintf(stderr, "the word %s occurs in the dictionary\n", w);
      return 1;
    }
  g_size = text.size();
  size_t lines = 0;
  for (char c : text) lines += c == '\r';
  fprintf(stderr, "dictionary %s: %zu bytes, %zu line ends\n", g_dict.c_str(),
          text.size(), lines);
  text.clear();
  text.shrink_to_fit();

  // The hit files go into a scratch directory.
  char tmpl[] = "/tmp/zembench.XXXXXX";
  if (!mkdtemp(tmpl) || chdir(tmpl) != 0) return 1;
  g_workdir = tmpl;

  for (const char* w : kWords) {
    std::string s(w);
    benchmark::RegisterBenchmark(("SearchPass/File/Eng/" + s).c_str(), BM_SearchPass, w, true, true)
        ->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark(("SearchPass/Mon/All/" + s).c_str(), BM_SearchPass, w, false, false)
        ->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark(("SearchPass/File/All/" + s).c_str(), BM_SearchPass, w, true, false)
        ->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark(("LineByLine/Eng/" + s).c_str(), BM_LineByLine, w, true)
        ->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark(("LineByLine/All/" + s).c_str(), BM_LineByLine, w, false)
        ->Unit(benchmark::kMillisecond)->UseRealTime();
  }
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);

  printf("\nRatio SearchPass / LineByLine (real time):\n");
  for (const char* w : kWords) {
    std::string s(w);
    const std::pair<const char*, const char*> pairs[] = {
        {"File/Eng", "Eng"}, {"Mon/All", "All"}, {"File/All", "All"}};
    for (const auto& [mode, plainMode] : pairs) {
      auto pass = reporter.Seconds.find("SearchPass/" + std::string(mode) + "/" + s);
      auto plain = reporter.Seconds.find("LineByLine/" + std::string(plainMode) + "/" + s);
      if (pass == reporter.Seconds.end() || plain == reporter.Seconds.end()) continue;
      printf("  %-9s %-18s %8.3f ms / %8.3f ms = %.2f\n", mode, w,
             pass->second, plain->second, pass->second / plain->second);
    }
  }
  std::string cmd = "rm -rf '" + g_workdir + "'";
  if (system(cmd.c_str()) != 0) return 1;
  benchmark::Shutdown();
  return 0;
}
