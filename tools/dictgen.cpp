// dictgen: writes a synthetic ZEM dictionary of an exact size.
//   dictgen SIZE OUTPUT [START]
// SIZE in bytes, or with the suffix K (1024) or M (1048576), e.g. 19M.
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "tools/synthdict.h"

int main(int argc, char** argv) {
  if (argc < 3 || argc > 4) {
    std::fprintf(stderr, "usage: %s SIZE[K|M] OUTPUT [START]\n", argv[0]);
    return 2;
  }
  char* end = nullptr;
  unsigned long long size = std::strtoull(argv[1], &end, 10);
  if (end == argv[1]) size = ~0ull;
  else if (*end == 'K' || *end == 'k') size <<= 10, ++end;
  else if (*end == 'M' || *end == 'm') size <<= 20, ++end;
  if (size == ~0ull || *end != '\0') {
    std::fprintf(stderr, "%s: bad size %s\n", argv[0], argv[1]);
    return 2;
  }
  uint32_t start = argc == 4 ? static_cast<uint32_t>(std::strtoul(argv[3], nullptr, 10)) : 1;
  std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
  if (!out) {
    std::fprintf(stderr, "%s: cannot create %s\n", argv[0], argv[2]);
    return 1;
  }
  zem::tools::SyntheticDictionary dictionary(start);
  unsigned long long entries = dictionary.Write(out, size);
  out.close();
  if (!out) {
    std::fprintf(stderr, "%s: write error on %s\n", argv[0], argv[2]);
    return 1;
  }
  std::fprintf(stderr, "%llu entries, %llu bytes\n", entries, size < 5 ? 0ull : size);
  return 0;
}
