// HITNAME DICT [OUT]: one line of HITNAME.IN per case, a letter and a name:
// "W name" creates the hit file for the word name (the pass over DICT),
// "R name" opens name as the dictionary and as a text file to read. Writes
// per case the status codes into OUT (default HITNAME.OUT): W gives the
// hit file's status, R the reader's and the text file's, blank-separated.
#include "core/linereader.h"
#include "lookup/hitfile.h"
#include "lookup/profile.h"
#include "platform/dos/dos.h"
#include "platform/textfile.h"
#include "tests/dosbox/progs/progtext.h"

namespace zem {

namespace {

const LookupProfile kProfile = {};

void WriteStatus(TextFile& out, Status s) { WriteNumber(out, int32_t(s)); }

}  // namespace

void ProgramMain() {
  // No environment block from here on, as in the resident copy after it
  // went resident: the program's own name must still be known.
  PokeW(PspSegment(), 0x2C, 0);
  char dict[128], outname[128];
  uint8_t n = NameAndOutput(dict, outname, "HITNAME.OUT");
  UseProfile(kProfile);
  TextFile in, out;
  if (in.Reset("HITNAME.IN") != 0) Halt(2);
  if (out.Rewrite(outname) != 0) Halt(2);
  LineReader reader;
  reader.Init();
  ReaderMemory buffer = AllocateReaderMemory(512);
  if (!buffer) Halt(3);
  while (!in.AtEnd()) {
    char line[82];
    uint8_t len = in.ReadLine(line, 81);
    if (len < 2) continue;
    StrRef name(line + 2, uint8_t(len - 2));
    if (line[0] == 'W') {
      TextFile hit;
      Status s = CreateHitFile(hit, name, StrRef(dict, n));
      if (s == 0) hit.Close();
      WriteStatus(out, s);
    } else {
      WriteStatus(out, reader.Open(name, 512, buffer));
      reader.Close();
      out.Write(" ", 1);
      char z[82];
      for (uint8_t i = 0; i < name.Len; ++i) z[i] = name.Ptr[i];
      z[name.Len] = 0;
      TextFile text;
      Status s = text.ResetOrdinary(z);
      if (s == 0) text.Close();
      WriteStatus(out, s);
    }
    out.Write("\r\n", 2);
  }
  in.Close();
  out.Close();
}

}  // namespace zem
