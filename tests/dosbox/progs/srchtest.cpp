// SRCHTEST FILE [OUT]: reads FILE for every buffer size, word and match
// mode twice, once line by line and once with the bulk skipping of lines
// that cannot match, and writes one line per run into OUT (default
// SRCHTEST.OUT): size, word number, mode, then entries, hits and a checksum
// of the hit lines of the plain reading, "|", the same of the skipping one.
#include "tests/dosbox/progs/progtext.h"
#include "core/match.h"
#include "core/scan.h"
#include "platform/textfile.h"

namespace zem {

namespace {

const uint16_t kSizes[] = {3, 16, 17, 64, 20480};
const char* const kWords[] = {"a",   "ab",  "ba",   "cab", "abca",
                              "c\n", "\nc", "b\ra", "aaaaaaaaa"};



struct Result {
  uint32_t Entries, Hits, Sum;
};

Result Scan(LineReader& reader, StrRef name, uint16_t size, ReaderMemory buffer,
            StrRef word, bool eng, bool skip) {
  Result r = {0, 0, 0};
  if (reader.Open(name, size, buffer) != 0) return r;
  const SkipPlan plan = PlanSkipping(word, eng);
  LineString line;
  line.Len = 0;
  for (;;) {
    if (skip) r.Entries += SkipNonMatchingLines(reader, plan);
    if (reader.ReadLine(line) != 0) break;
    ++r.Entries;
    StrRef current(line.Text, line.Len > 80 ? 80 : line.Len);
    if (!LineMatches(current, word, eng)) continue;
    ++r.Hits;
    r.Sum = r.Sum * 31 + r.Entries;
    for (uint8_t i = 0; i < current.Len; ++i)
      r.Sum = r.Sum * 31 + uint8_t(current.Ptr[i]);
  }
  reader.Close();
  return r;
}

void WriteResult(TextFile& out, const Result& r) {
  WriteNumber(out, r.Entries);
  out.Write(" ", 1);
  WriteNumber(out, r.Hits);
  out.Write(" ", 1);
  WriteNumber(out, r.Sum);
}

}  // namespace

void ProgramMain() {
  char name[128], outname[128];
  uint8_t n = NameAndOutput(name, outname, "SRCHTEST.OUT");
  TextFile out;
  if (out.Rewrite(outname) != 0) Halt(2);
  LineReader reader;
  reader.Init();
  ReaderMemory buffer = AllocateReaderMemory(20480);
  if (!buffer) Halt(3);
  for (uint16_t size : kSizes)
    for (uint8_t w = 0; w < sizeof kWords / sizeof kWords[0]; ++w)
      for (uint8_t eng = 0; eng < 2; ++eng) {
        StrRef word(kWords[w]);
        Result plain = Scan(reader, StrRef(name, n), size, buffer, word, eng, false);
        Result fast = Scan(reader, StrRef(name, n), size, buffer, word, eng, true);
        WriteNumber(out, size);
        out.Write(" ", 1);
        WriteNumber(out, w);
        out.Write(eng ? " E " : " A ", 3);
        WriteResult(out, plain);
        out.Write(" | ", 3);
        WriteResult(out, fast);
        out.Write("\r\n", 2);
      }
  out.Close();
}

}  // namespace zem
