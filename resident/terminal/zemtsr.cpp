// zemtsr on a terminal: runs a program on a pseudo-terminal and pops the
// look-up up over it on the hot key.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "platform/posix/hotkey.h"
#include "platform/posix/passthrough.h"

namespace zem {
namespace {

Passthrough g_pass;

void Popup() {
  g_pass.BeginPopup();
  g_pass.Write("\033[H\033[44;97m POPUP \033[0m");
  for (;;) {
    std::string keys;
    bool resized;
    g_pass.Wait(-1, keys, resized);
    if (keys.find('n') != std::string::npos) break;
  }
  g_pass.EndPopup();
}

}  // namespace
}  // namespace zem

int main(int argc, char** argv) {
  using namespace zem;
  std::string key = kDefaultHotKey;
  if (const char* env = getenv("ZEMTSR_KEY")) if (*env) key = env;
  int i = 1;
  for (; i < argc; ++i) {
    if (strcmp(argv[i], "--") == 0) { ++i; break; }
    if (strcmp(argv[i], "--key") == 0 && i + 1 < argc) { key = argv[++i]; continue; }
    if (strncmp(argv[i], "--key=", 6) == 0) { key = argv[i] + 6; continue; }
    if (argv[i][0] == '-' && argv[i][1]) {
      fprintf(stderr, "zemtsr: unbekannte Option %s\n", argv[i]);
      return 2;
    }
    break;
  }
  std::vector<std::string> seqs;
  if (!ParseHotKey(key, seqs)) {
    fprintf(stderr, "zemtsr: unbekannte Taste %s\n", key.c_str());
    return 2;
  }
  std::vector<char*> command(argv + i, argv + argc);
  const char* shell = getenv("SHELL");
  static char sh[] = "/bin/sh";
  if (command.empty()) command.push_back(shell && *shell ? const_cast<char*>(shell) : sh);
  command.push_back(nullptr);
  HotKeyMatcher hot(seqs);
  std::string error;
  if (!g_pass.Start(command.data(), error)) {
    fprintf(stderr, "zemtsr: %s\n", error.c_str());
    return 2;
  }
  while (g_pass.Run(hot) == Passthrough::kHotKey) Popup();
  return g_pass.Finish();
}
