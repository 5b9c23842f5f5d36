#include "core/config.h"

#include "platform/textfile.h"

namespace zem {

Status ReadConfiguration(ShortString<40>& path) {
  TextFile file;
  Status status = file.ResetOrdinary("ZEM.CFG");
  if (status != 0) return status;
#ifdef ZEM_DOS
  char text[40];
  uint8_t n = file.ReadLine(text, sizeof text);
  path.Assign(StrRef(text, n));
#else
  // Editors on Linux may begin the file with a UTF-8 byte-order mark; it is
  // no part of the path.
  char text[43];
  uint8_t n = file.ReadLine(text, sizeof text);
  const char* start = text;
  if (n >= 3 && text[0] == '\xEF' && text[1] == '\xBB' && text[2] == '\xBF') {
    start += 3;
    n = uint8_t(n - 3);
  }
  path.Assign(StrRef(start, n > 40 ? 40 : n));
#endif
  file.Close();
  return 0;
}

}  // namespace zem
