#include "platform/posix/terminfo.h"

#include <dlfcn.h>
#include <stdlib.h>
#include <string.h>

namespace zem {
namespace terminfo {

namespace {

// The three functions of X/Open Curses' terminfo level that we use.
typedef int (*SetuptermFn)(const char* term, int fd, int* err);
typedef char* (*TigetstrFn)(const char* name);
typedef int (*TigetnumFn)(const char* name);

struct Library {
  bool Tried = false;
  SetuptermFn Setupterm = nullptr;
  TigetstrFn Tigetstr = nullptr;
  TigetnumFn Tigetnum = nullptr;
} g_lib;

Source g_source = Source::kNone;
bool g_dumb = false;  // the built-in description is "dumb"

// Debian's libtinfo (ncurses' terminfo level without its screen).
const char* const kLibraries[] = {"libtinfo.so.6"};

bool OpenLibrary() {
  if (!g_lib.Tried) {
    g_lib.Tried = true;
    for (const char* name : kLibraries) {
      void* handle = dlopen(name, RTLD_LAZY | RTLD_LOCAL);
      if (handle == nullptr) continue;
      g_lib.Setupterm = reinterpret_cast<SetuptermFn>(dlsym(handle, "setupterm"));
      g_lib.Tigetstr = reinterpret_cast<TigetstrFn>(dlsym(handle, "tigetstr"));
      g_lib.Tigetnum = reinterpret_cast<TigetnumFn>(dlsym(handle, "tigetnum"));
      if (g_lib.Setupterm && g_lib.Tigetstr && g_lib.Tigetnum) break;
      g_lib.Setupterm = nullptr;
      dlclose(handle);
    }
  }
  return g_lib.Setupterm != nullptr;
}

// xterm's description, as far as the consoles use it (the key sequences
// of xterm are bound by the key decoding in any case).
const struct {
  const char* Name;
  const char* Value;
} kXtermStrings[] = {
    {"cup", "\033[%i%p1%d;%p2%dH"},
    {"smcup", "\033[?1049h"},
    {"rmcup", "\033[?1049l"},
    {"smkx", "\033[?1h\033="},
    {"rmkx", "\033[?1l\033>"},
    {"sgr0", "\033[m"},
    {"civis", "\033[?25l"},
    {"cnorm", "\033[?25h"},
};
const int kXtermColours = 256;  // as TERM=xterm-256color, the usual TERM

}  // namespace

bool Load(const char* term, int fd) {
  if (!OpenLibrary()) {
    if (term == nullptr) term = getenv("TERM");
    if (term == nullptr || *term == 0) return false;
    UseBuiltIn(term);
    return true;
  }
  int err = 0;
  if (g_lib.Setupterm(term, fd, &err) != 0) return false;
  g_source = Source::kLibrary;
  return true;
}

void UseBuiltIn(const char* term) {
  g_source = Source::kBuiltIn;
  g_dumb = strcmp(term, "dumb") == 0;
}

Source Loaded() { return g_source; }

std::string String(const char* name) {
  const char* s = nullptr;
  if (g_source == Source::kLibrary) {
    s = g_lib.Tigetstr(name);
    if (s == reinterpret_cast<char*>(-1)) s = nullptr;
  } else if (g_source == Source::kBuiltIn && !g_dumb) {
    for (const auto& cap : kXtermStrings)
      if (strcmp(cap.Name, name) == 0) s = cap.Value;
  }
  std::string out;
  for (; s && *s; ++s) {
    if (s[0] == '$' && s[1] == '<') {
      if (const char* end = strchr(s, '>')) {
        s = end;
        continue;
      }
    }
    out += *s;
  }
  return out;
}

int Number(const char* name) {
  if (g_source == Source::kLibrary) {
    int n = g_lib.Tigetnum(name);
    return n >= 0 ? n : -1;
  }
  if (g_source == Source::kBuiltIn && !g_dumb && strcmp(name, "colors") == 0)
    return kXtermColours;
  return -1;
}

}  // namespace terminfo
}  // namespace zem
