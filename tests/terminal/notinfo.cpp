// Preloaded (LD_PRELOAD) into a console program by test_terminal.py:
// dlopen() finds no terminal library, as on a system without libtinfo, so
// that the console falls back on its built-in description.
#include <dlfcn.h>
#include <string.h>

extern "C" void* dlopen(const char* file, int mode) {
  if (file && strstr(file, "libtinfo")) return nullptr;
  static auto real =
      reinterpret_cast<void* (*)(const char*, int)>(dlsym(RTLD_NEXT, "dlopen"));
  return real(file, mode);
}
