// READDICT FILE [OUT]: reads FILE through the LineReader and writes one line
// per ReadLine call into OUT (default READDICT.OUT): the status code, "|",
// the line. Built for DOS and for the host to compare both.
#include "core/linereader.h"
#include "platform/textfile.h"

namespace zem {

namespace {
const uint16_t kBufferSize = 20480;
LineReader g_reader;

void WriteNumber(TextFile& out, int32_t v) {
  char digits[12];
  int n = 0;
  bool neg = v < 0;
  uint32_t u = neg ? uint32_t(-v) : uint32_t(v);
  do {
    digits[n++] = char('0' + u % 10);
    u /= 10;
  } while (u);
  if (neg) out.Write("-", 1);
  while (n) out.Write(&digits[--n], 1);
}

// Next blank-separated word of the tail.
uint8_t Word(const char* tail, uint8_t len, uint8_t& pos, char* out) {
  while (pos < len && tail[pos] == ' ') ++pos;
  uint8_t n = 0;
  while (pos < len && tail[pos] != ' ') out[n++] = tail[pos++];
  out[n] = 0;
  return n;
}
}  // namespace

void ProgramMain() {
  char tail[128], name[128], outname[128];
  uint8_t len = CommandTail(tail, sizeof tail), pos = 0;
  uint8_t n = Word(tail, len, pos, name);
  if (Word(tail, len, pos, outname) == 0) {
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
