// Host entry for the console-less tool programs.
#include "platform/platform.h"
#include "platform/posix/runtime.h"

int main(int argc, char** argv) {
  zem::SetHostCommandLine(argc, argv);
  zem::ProgramMain();
  zem::Halt(0);
}
