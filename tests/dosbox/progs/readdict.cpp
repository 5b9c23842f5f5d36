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
  char name[128], outname[128];
  uint8_t n = NameAndOutput(name, outname, "READDICT.OUT");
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
