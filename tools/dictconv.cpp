// dictconv: converts Debian's trans-de-en list into a ZEM dictionary.
//   dictconv [--no-slash] INPUT OUTPUT
// INPUT "-" reads standard input.  Prints the figures of the run to stderr.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>

#include "tools/dictconv.h"

int main(int argc, char** argv) {
  zem::tools::ConvertOptions options;
  int arg = 1;
  if (arg < argc && std::strcmp(argv[arg], "--no-slash") == 0) {
    options.MarkSingleWords = false;
    ++arg;
  }
  if (argc - arg != 2) {
    std::fprintf(stderr, "usage: %s [--no-slash] INPUT OUTPUT\n", argv[0]);
    return 2;
  }
  std::ifstream file;
  std::istream* in = &std::cin;
  if (std::strcmp(argv[arg], "-") != 0) {
    file.open(argv[arg], std::ios::binary);
    if (!file) {
      std::fprintf(stderr, "%s: cannot open %s\n", argv[0], argv[arg]);
      return 1;
    }
    in = &file;
  }
  std::ofstream out(argv[arg + 1], std::ios::binary | std::ios::trunc);
  if (!out) {
    std::fprintf(stderr, "%s: cannot create %s\n", argv[0], argv[arg + 1]);
    return 1;
  }
  zem::tools::ConvertStats stats = zem::tools::ConvertStream(*in, out, options);
  out.close();
  if (!out) {
    std::fprintf(stderr, "%s: write error on %s\n", argv[0], argv[arg + 1]);
    return 1;
  }
  std::fprintf(stderr, "%llu source lines, %llu entries, %llu duplicates dropped, %llu bytes\n",
               (unsigned long long)stats.SourceLines, (unsigned long long)stats.Entries,
               (unsigned long long)stats.Duplicates, (unsigned long long)stats.Bytes);
  return 0;
}
