// dictconv: converts Debian's trans-de-en list into a ZEM dictionary.
//   dictconv [--no-slash] [--no-labels] [--no-forms] INPUT OUTPUT
// INPUT "-" reads standard input.  Prints the figures of the run to stderr.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>

#include "tools/dictconv.h"

// Exit status is 0 on success or after --help, 1 when a file cannot be opened, created or written,
// and 2 for a wrong command line.
int main(int argc, char** argv) {
  zem::tools::ConvertOptions options;
  int arg = 1;
  // A lone "-" has a zero byte at index 1, so it ends the loop and stays available as INPUT.
  // Options must come first: after INPUT they count as operands and fail the check below.
  for (; arg < argc && argv[arg][0] == '-' && argv[arg][1] == '-'; ++arg) {
    if (std::strcmp(argv[arg], "--no-slash") == 0) options.MarkSingleWords = false;
    else if (std::strcmp(argv[arg], "--no-labels") == 0) options.Labels = false;
    else if (std::strcmp(argv[arg], "--no-forms") == 0) options.Forms = false;
    else if (std::strcmp(argv[arg], "--help") == 0) {
      std::printf("usage: %s [--no-slash] [--no-labels] [--no-forms] INPUT OUTPUT\n"
                  "Converts the trans-de-en word list (INPUT, - for standard input) into a\n"
                  "ZEM dictionary (OUTPUT: English=German, code page 437, CR LF).\n",
                  argv[0]);
      return 0;
    } else {
      std::fprintf(stderr, "%s: unknown option %s\n", argv[0], argv[arg]);
      return 2;
    }
  }
  if (argc - arg != 2) {
    std::fprintf(stderr, "usage: %s [--no-slash] [--no-labels] [--no-forms] INPUT OUTPUT\n", argv[0]);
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
  // Opened only after the input, so a wrong INPUT name leaves an existing OUTPUT untouched; from
  // here on its old content is gone.
  std::ofstream out(argv[arg + 1], std::ios::binary | std::ios::trunc);
  if (!out) {
    std::fprintf(stderr, "%s: cannot create %s\n", argv[0], argv[arg + 1]);
    return 1;
  }
  zem::tools::ConvertStats stats = zem::tools::ConvertStream(*in, out, options);
  // Closing flushes the buffered rest, and a failure there sets the stream's fail state. A test
  // made before the close would miss an error in those last bytes.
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
