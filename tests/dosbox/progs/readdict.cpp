// READDICT FILE [OUT]: reads FILE through the LineReader and writes one line
// per ReadLine call into OUT (default READDICT.OUT): the status code, "|",
// the line. Built for DOS and for the host to compare both.
#include "tests/dosbox/progs/progtext.h"
#include "core/linereader.h"
#include "platform/textfile.h"

namespace zem {

namespace {
const uint16_t kBufferSize = 20480;
LineReader g_reader;


}  // namespace

void ProgramMain() {
  char tail[128], name[128], outname[128];
  uint8_t len = CommandTail(tail, sizeof tail), pos = 0;
  uint8_t n = NextWord(tail, len, pos, name);
  if (NextWord(tail, len, pos, outname) == 0) {
    const char* d = "READDICT.OUT";
    uint8_t i = 0;
    for (; d[i]; ++i) outname[i] = d[i];
    outname[i] = 0;
  }
  TextFile out;
  if (out.Rewrite(outname) != 0) Halt(2);
  g_reader.Init();
  ReaderMemory buffer = AllocateReaderMemory(kBufferSize);
  if (!buffer) Halt(3);
  Status s = g_reader.Open(StrRef(name, n), kBufferSize, buffer);
  out.WriteZ("open ");
  WriteNumber(out, s);
  out.Write("\r\n", 2);
  LineString line;
  line.Len = 0;
  uint32_t lines = 0;
  for (;;) {
    s = g_reader.ReadLine(line);
    WriteNumber(out, s);
    out.Write("|", 1);
    out.WriteLine(line.Text, line.Len);
    if (s != 0) break;
    ++lines;
  }
  out.WriteZ("lines ");
  WriteNumber(out, int32_t(lines));
  out.WriteZ(" pos ");
  WriteNumber(out, int32_t(g_reader.GetPos()));
  out.Write("\r\n", 2);
  g_reader.Close();
  out.Close();
}

}  // namespace zem
