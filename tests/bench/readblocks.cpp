// The cost of reading a file at all, as a whole process: read() in
// 256 KB blocks into one buffer, nothing else.
//   readblocks FILE
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

static char g_block[256 * 1024];

int main(int argc, char** argv) {
  if (argc != 2) {
    fputs("usage: readblocks FILE\n", stderr);
    return 2;
  }
  int fd = open(argv[1], O_RDONLY);
  if (fd < 0) {
    perror(argv[1]);
    return 2;
  }
  ssize_t n;
  while ((n = read(fd, g_block, sizeof g_block)) > 0) {
  }
  return n < 0 ? 2 : 0;
}
