#include "lookup/hitfile.h"

#include "lookup/profile.h"
#include "ui/help.h"

#ifndef ZEM_DOS
#include "platform/posix/cp437.h"
#endif

namespace zem {

namespace {

// Characters DOS refuses in file names, besides the control characters.
const char kRefused[] = " \"*+,/:;<=>?[\\]|";

bool Refused(uint8_t c) {
  if (c < 0x20 || c == 0x7F) return true;
  for (const char* r = kRefused; *r; ++r)
    if (uint8_t(*r) == c) return true;
  return false;
}

#ifndef ZEM_DOS
// The hit file being written and what its write failure calls.
char g_hit_name[9];
void (*g_write_failed)();

void RemovePartialHitFile() {
  FileDelete(Cp437ToUtf8(g_hit_name).c_str());
  g_write_failed();
}
#endif

}  // namespace

bool HitFileNameAllowed(StrRef name) {
  uint8_t dots = 0;
  for (uint8_t i = 0; i < name.Len; ++i) {
    uint8_t c = uint8_t(name.Ptr[i]);
    if (c == '.' && (i == 0 || ++dots > 1)) return false;
    if (Refused(c)) return false;
  }
  return true;
}

Status CreateHitFile(TextFile& file, StrRef word, StrRef dictionary,
                     void (*write_failed)()) {
  const StrRef n8 = word.Left(8);
  if (!HitFileNameAllowed(n8)) return 5;
  char name[9];
  n8.CopyZ(name);
  // The names of the files in use, as the program opens them (static:
  // the pop-up runs on the program's own small stack).
  static char dict[256], help[80], self[128];
  dictionary.CopyZ(dict);
  HelpFileName.CopyZ(help);
  self[ProgramFileName(self, sizeof self)] = 0;
  const char* in_use[8] = {dict, "ZEM.CFG", help, self};
  uint8_t count = 4;
  for (uint8_t i = 0; i < Profile->FilesInUseCount && count < 8; ++i)
    in_use[count++] = Profile->FilesInUse[i];
  const Status s = file.RewriteOrdinary(name, in_use, count);
#ifndef ZEM_DOS
  if (s == 0 && name[0] != 0 && write_failed) {
    n8.CopyZ(g_hit_name);
    g_write_failed = write_failed;
    file.OnWriteFailure(RemovePartialHitFile);
  }
#else
  (void)write_failed;
#endif
  return s;
}

}  // namespace zem
