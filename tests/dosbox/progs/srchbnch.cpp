// SRCHBNCH FILE MODE WORD [PASSES]: runs the search pass over FILE PASSES
// times (default 1) on the look-up screen and writes the BIOS timer ticks it
// took into SRCHBNCH.OUT ("ticks T passes P"). MODE is two letters: E (the
// word begins the line) or A (anywhere), then D (hits into the hit file), M
// (hits on the screen) or L (no pass: the reader's ReadLine and the line
// test for every line, the reading the pass's skipping replaces) or R (only
// the reader's fills: the cost of the DOS reads alone). With a fixed number of emulated cycles per
// millisecond the ticks give the emulated instructions per dictionary byte.
#include "tests/dosbox/progs/progtext.h"
#include "core/match.h"
#include "lookup/searchpass.h"
#include "lookup/state.h"
#include "platform/dos/dos.h"
#include "platform/textfile.h"
#include "ui/toolkit.h"

namespace zem {

namespace {



uint32_t Ticks() {
  uint16_t high, low;
  do {
    high = PeekW(0x40, 0x6E);
    low = PeekW(0x40, 0x6C);
  } while (high != PeekW(0x40, 0x6E));
  return (uint32_t(high) << 16) | low;
}

// Every line through ReadLine and LineMatches; returns the hits.
uint32_t LineByLine(StrRef path, StrRef word, bool eng) {
  LineReader& reader = LookupReader;
  uint32_t hits = 0;
  if (reader.Open(path, ReaderBufferSize, ReaderBuffer) != 0) return 0;
  LineString line;
  line.Len = 0;
  while (reader.ReadLine(line) == 0)
    hits += LineMatches(StrRef(line.Text, line.Len > 80 ? 80 : line.Len), word,
                        eng);
  reader.Close();
  return hits;
}

}  // namespace

void ProgramMain() {
  char tail[128], name[128], mode[8], word[81], count[8];
  uint8_t len = CommandTail(tail, sizeof tail), pos = 0;
  uint8_t n = NextWord(tail, len, pos, name);
  NextWord(tail, len, pos, mode);
  uint8_t wlen = NextWord(tail, len, pos, word);
  uint32_t passes = 0;
  for (uint8_t i = 0, c = NextWord(tail, len, pos, count); i < c; ++i)
    passes = passes * 10 + uint32_t(count[i] - '0');
  if (passes == 0) passes = 1;

  ToolkitStart();
  SearchStart();
  OpenWindow(WindowSpec{2, 1, 4, 80, 21, kFrameKindDouble, 15, 1,
                        "[ Ausgabefenster ]", ""});
  OpenWindow(WindowSpec{3, 1, 22, 80, 24, kFrameKindDouble, 15, 4,
                        "[ Hinweise / Informationen ]", ""});
  Lookup.SearchWord.Assign(StrRef(word, wlen));
  Lookup.MatchFromLineStart = mode[0] == 'E';
  Lookup.HitsToFile = mode[1] == 'D';

  uint32_t start = Ticks();
  while (Ticks() == start) {
  }
  start = Ticks();
  for (uint32_t p = 0; p < passes; ++p) {
    if (mode[1] == 'R') {
      LookupReader.Open(StrRef(name, n), ReaderBufferSize, ReaderBuffer);
      while (LookupReader.Fill() == 0) {
      }
      LookupReader.Close();
    } else if (mode[1] == 'L')
      LineByLine(StrRef(name, n), Lookup.SearchWord, Lookup.MatchFromLineStart);
    else
      SearchPass(StrRef(name, n));
  }
  uint32_t ticks = Ticks() - start;

  TextFile out;
  if (out.Rewrite("SRCHBNCH.OUT") != 0) Halt(2);
  out.WriteZ("ticks ");
  WriteNumber(out, ticks);
  out.WriteZ(" passes ");
  WriteNumber(out, passes);
  out.Write("\r\n", 2);
  out.Close();
}

}  // namespace zem
