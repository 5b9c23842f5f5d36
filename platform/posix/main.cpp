// Entry of the native build: the terminal becomes the console, the program
// runs, and every way out (Halt, a run-time error) gives the terminal back
// through HostBeforeExit.
#include "platform/platform.h"
#include "platform/posix/runtime.h"
#include "platform/posix/terminal.h"
#include "ui/console.h"

// Standard output goes to the screen at the cursor, as on DOS, instead of
// behind the terminal's back.
static void WriteStdoutToConsole(const char* bytes, uint16_t count) {
  zem::Console().WriteText(bytes, count);
}

// A program that also works as a plain command (zem WORD...) defines this;
// with arguments on its command line it runs instead of the screen, unless
// it returns a negative value (the arguments only set up the screen).
namespace zem {
int CommandLineMain(int argc, char** argv) __attribute__((weak));
}

int main(int argc, char** argv) {
  if (argc > 1 && zem::CommandLineMain) {
    int code = zem::CommandLineMain(argc, argv);
    if (code >= 0) return code;
  }
  zem::SetHostCommandLine(argc, argv);
  zem::HostBeforeExit = zem::TerminalShutdown;
  zem::SetConsole(zem::TerminalStart());
  zem::HostStdoutWriter = WriteStdoutToConsole;
  zem::ProgramMain();
  zem::Halt(0);
}
