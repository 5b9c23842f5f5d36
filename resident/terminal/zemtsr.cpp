// zemtsr on a terminal: runs a program on a pseudo-terminal and pops the
// resident edition's look-up up over it on the hot key; afterwards the
// program's screen comes back as it is by then.
#include <langinfo.h>
#include <locale.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "core/config.h"
#include "lookup/boxtext.h"
#include "lookup/cycle.h"
#include "lookup/profile.h"
#include "lookup/searchpass.h"
#include "lookup/state.h"
#include "platform/platform.h"
#include "platform/posix/celldiff.h"
#include "platform/posix/cp437.h"
#include "resident/terminal/hotkey.h"
#include "resident/terminal/passthrough.h"
#include "resident/terminal/popupconsole.h"
#include "platform/posix/runtime.h"
#include "platform/posix/visible.h"
#include "resident/frontend/profile.h"
#include "ui/help.h"
#include "ui/toolkit.h"

namespace zem {
namespace {

const char kModuleName[] = "ZEMTSR1.0";

const char* const kInstalled[] = {
    BOX_TL BOX_H52 BOX_TR,
    BOX_V "  Das ZEM TSR W\x94rterbuch ist schon installiert !!   " BOX_V,
    BOX_BL BOX_H52 BOX_BR,
};

const char kUsage[] =
    "Aufruf: zemtsr [-q] [--key TASTE] [PROGRAMM [ARGUMENT...]]\n"
    "Startet PROGRAMM (sonst $SHELL, sonst /bin/sh) und blendet auf die\n"
    "Taste (sonst Alt+Tab, oder $ZEMTSR_KEY) das ZEM-Wörterbuch ein.\n"
    "TASTE: M-x oder Alt+x, C-x oder Ctrl+x, F1 bis F12.\n"
    "-q: ohne die Zeile mit der Taste beim Start.\n";

Passthrough g_pass;
PopupConsole g_console(g_pass);
LookupProfile g_profile;
bool g_lookup_gone = false;

struct PopupEnded {};

void EndInsidePopup(uint8_t) { throw PopupEnded(); }

// A start-up failure on the pop-up's console: its rows down to the last
// written one go to standard error.
void ShowConsoleOnStderr() {
  fputs(CellScreenText(g_console.Screen()).c_str(), stderr);
}

// The pop-up cannot open (after BeginPopup): one line at the top, until a
// key or 3 seconds.
void ShowRefusal(const std::string& line) {
  g_pass.Write(line);
  std::string keys = g_pass.PendingKeys();
  for (int waited = 0; keys.empty() && waited < 3000; waited += 100) {
    bool resized;
    g_pass.Wait(100, keys, resized);
  }
  g_pass.EndPopup();
}

// The resident edition's pop-up procedure with the terminal in place of
// the saved text screen.
void Popup() {
  g_pass.BeginPopup();
  if (g_pass.Rows() < CellScreen::kRows || g_pass.Cols() < CellScreen::kColumns) {
    ShowRefusal(TooSmallLine(g_pass.Cols(), g_pass.Rows()));
    return;
  }
  if (!g_console.Show(g_pass.PendingKeys())) {
    ShowRefusal("\033[0m\033[H\033[2K\033[7m ZEM: Keine Terminalbeschreibung "
                "für die Tasten. \033[0m");
    return;
  }
  void (*terminate)(uint8_t) = HostTerminate;
  HostTerminate = EndInsidePopup;
  try {
    Lookup.DictionaryPath.Assign(Lookup.DefaultDictionaryPath);
    ApplyColours();
    LookupCycle();
    ShowCursor();
    SetColours(15, 0, true);
  } catch (const PopupEnded&) {
    // The look-up ended the program (a hit file that cannot be created):
    // as on DOS, its last screen stays until a key, and the look-up is
    // gone from then on; the child goes on.
    ErrorAddr = 0;
    ExitCode = 0;
    g_lookup_gone = true;
    try {
      g_console.ReadKey();
    } catch (const TerminalLost&) {
    }
  } catch (const TerminalLost&) {
    // Nobody left to answer; the child has had its hang-up.
  }
  HostTerminate = terminate;
  g_console.Hide();
  g_pass.EndPopup();
}

// Standard output goes to the console at its cursor, as on DOS, and not
// behind the pop-up's back onto the terminal.
void WriteStdoutToConsole(const char* bytes, uint16_t count) {
  Console().WriteText(bytes, count);
}

int Usage(const char* problem, const char* what) {
  fprintf(stderr, "zemtsr: %s%s\n%s", problem, Visible(what).c_str(), kUsage);
  return 2;
}

// The options; the index of the command's first word, or -1 after the
// given exit code (help, version, a bad option).
int ParseOptions(int argc, char** argv, std::string& key, bool& quiet,
                 int& code) {
  key = kDefaultHotKey;
  quiet = false;
  if (const char* env = getenv("ZEMTSR_KEY"))
    if (*env) key = env;
  code = 0;
  int i = 1;
  for (; i < argc; ++i) {
    const char* a = argv[i];
    if (strcmp(a, "--") == 0) {
      return i + 1;
    } else if (strcmp(a, "--key") == 0 || strcmp(a, "-k") == 0) {
      if (i + 1 >= argc) {
        code = Usage("--key ohne Taste", "");
        return -1;
      }
      key = argv[++i];
    } else if (strncmp(a, "--key=", 6) == 0) {
      key = a + 6;
    } else if (strcmp(a, "-q") == 0 || strcmp(a, "--quiet") == 0) {
      quiet = true;
    } else if (strcmp(a, "--help") == 0 || strcmp(a, "-h") == 0) {
      fputs(kUsage, stdout);
      return -1;
    } else if (strcmp(a, "--version") == 0) {
      printf("zemtsr %s\n", kModuleName);
      return -1;
    } else if (a[0] == '-' && a[1]) {
      code = Usage("unbekannte Option ", a);
      return -1;
    } else {
      break;
    }
  }
  return i;
}

// The toolkit, the search and the configuration, before the child starts,
// so that a missing ZEM.CFG is reported on the plain terminal.
void StartLookup() {
  SetConsole(&g_console);
  HostStdoutWriter = WriteStdoutToConsole;
  HostBeforeExit = ShowConsoleOnStderr;
  ToolkitStart();
  g_profile = ResidentProfile;
  g_profile.FieldHelp = ShowFieldHelp;  // a terminal has room for it
  BeginLookup(g_profile);
  ReadConfigurationOrEnd(true);
  HostBeforeExit = nullptr;
}

}  // namespace

}  // namespace zem

int main(int argc, char** argv) {
  using namespace zem;
  setlocale(LC_ALL, "");
  if (strcmp(nl_langinfo(CODESET), "UTF-8") != 0) setlocale(LC_CTYPE, "C.UTF-8");

  std::string key, key_shown;
  bool quiet;
  int code;
  int first = ParseOptions(argc, argv, key, quiet, code);
  if (first < 0) return code;
  std::vector<std::string> sequences;
  if (!ParseHotKey(key, sequences, &key_shown))
    return Usage("unbekannte Taste ", key.c_str());

  // A copy inside a copy: the box of the DOS program, and nothing else.
  const char* inside = getenv("ZEMTSR");
  if (inside && *inside) {
    for (const char* line : kInstalled) fprintf(stderr, "%s\n", Cp437ToUtf8(line).c_str());
    return 0;
  }

  std::vector<char*> command(argv + first, argv + argc);
  static char default_shell[] = "/bin/sh";
  const char* shell = getenv("SHELL");
  if (command.empty())
    command.push_back(shell && *shell ? const_cast<char*>(shell) : default_shell);
  command.push_back(nullptr);

  StartLookup();
  HotKeyMatcher hot(sequences);
  // Which key it is, before the child owns the screen (desktops often take
  // Alt+Tab for themselves).
  std::string greeting;
  if (!quiet) greeting = "zemtsr: " + key_shown + " öffnet das Wörterbuch\r\n";
  std::string error;
  if (!g_pass.Start(command.data(), greeting, error)) {
    fprintf(stderr, "zemtsr: %s\n", Visible(error).c_str());
    return 2;
  }
  // After the look-up has ended itself, the hot key is an ordinary key.
  HotKeyMatcher none({});
  while (g_pass.Run(g_lookup_gone ? none : hot) == Passthrough::kHotKey) Popup();
  return g_pass.Finish();
}
