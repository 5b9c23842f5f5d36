// DIVERR: puts an exit procedure at the head of the chain that writes
// DIVERR.OUT ("exit N", N the exit code), then divides by zero.
#include "platform/dos/dos.h"
#include "platform/textfile.h"
#include "tests/dosbox/progs/progtext.h"

namespace zem {

namespace {
volatile uint16_t g_zero;
volatile uint16_t g_result;

void WriteExit() {
  TextFile out;
  if (out.Rewrite("DIVERR.OUT") != 0) return;
  out.Write("exit ", 5);
  WriteNumber(out, uint32_t(ExitCode));
  out.WriteLine("", 0);
  out.Close();
}
}  // namespace

void ProgramMain() {
  ExitProc = &WriteExit;
  g_result = uint16_t(100 / g_zero);
}

}  // namespace zem
