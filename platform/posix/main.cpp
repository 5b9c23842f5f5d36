// Entry of the native build: the terminal becomes the console, the program
// runs, and every way out (Halt, a run-time error) gives the terminal back
// through HostBeforeExit.
#include "oneshot/oneshot.h"
#include "platform/platform.h"
#include "platform/posix/runtime.h"
#include "platform/posix/terminal.h"
#include "ui/console.h"

// Standard output goes to the screen at the cursor, as on DOS, instead of
// behind the terminal's back.
static void WriteStdoutToConsole(const char* bytes, uint16_t count) {
  zem::Console().WriteText(bytes, count);
}

int main(int argc, char** argv) {
  // With words (or options) on the command line: the one-shot look-up,
  // without the screen.
  if (argc > 1) return zem::oneshot::OneShotMain(argc, argv);
  zem::SetHostCommandLine(argc, argv);
  zem::HostBeforeExit = zem::TerminalShutdown;
  zem::SetConsole(zem::TerminalStart());
  zem::HostStdoutWriter = WriteStdoutToConsole;
  zem::ProgramMain();
  zem::Halt(0);
}
