#include "core/config.h"

#include "platform/textfile.h"

namespace zem {

Status ReadConfiguration(ShortString<40>& path) {
  TextFile file;
  Status status = file.ResetOrdinary("ZEM.CFG");
  if (status != 0) return status;
  char text[40];
  uint8_t n = file.ReadLine(text, sizeof text);
  path.Assign(StrRef(text, n));
  file.Close();
  return 0;
}

}  // namespace zem
