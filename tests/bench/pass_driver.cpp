// One windowed search pass as a whole process, for timing against grep:
//   zem_pass DICTIONARY WORD [eng|all] [mon|dat] [rank|order]
// It draws the look-up screen on the in-memory console, runs SearchPass
// once (the keys for the pauses are queued) and prints the info window's
// row, so a benchmark can check what the pass reported. The hit file, in
// "dat" mode, goes into the current directory. "rank" (the default) is the
// native screen's ranked pass with the forgiving match, "order" the first
// hits in file order, byte for byte, as the DOS programs show them.
#include <stdio.h>
#include <string.h>

#include <string>

#include "lookup/cycle.h"
#include "lookup/profile.h"
#include "lookup/searchpass.h"
#include "lookup/state.h"
#include "platform/testcon/testcon.h"
#include "standalone/profile.h"
#include "ui/toolkit.h"

int main(int argc, char** argv) {
  using namespace zem;
  if (argc < 3 || argc > 6) {
    fprintf(stderr, "usage: %s DICTIONARY WORD [eng|all] [mon|dat] [rank|order]\n", argv[0]);
    return 2;
  }
  testcon::TestConsole con;
  con.Install();
  ToolkitStart();
  SearchStart();
  UseProfile(StandaloneProfile);
  DrawMainScreen();
  Lookup.SearchWord.Assign(argv[2]);
  Lookup.MatchFromLineStart = !(argc > 3 && strcmp(argv[3], "all") == 0);
  Lookup.HitsToFile = argc > 4 && strcmp(argv[4], "dat") == 0;
  Lookup.FileOrder = argc > 5 && strcmp(argv[5], "order") == 0;
  con.PushText("  ");  // the two pauses of the output window
  SelectWindow(2, false);
  SearchPass(StrRef(argv[1]));
  std::string info = con.RowText(23, 2, 78);
  while (!info.empty() && info.back() == ' ') info.pop_back();
  printf("%s\n", info.c_str());
  return 0;
}
