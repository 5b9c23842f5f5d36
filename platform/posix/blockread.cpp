/*
 * Reads descriptors with a bounded wait and keeps data in an unnamed temporary file. Opening
 * refuses whatever is not a regular file, and the read loop turns to poll when a descriptor has
 * nothing to give yet. The temporary file is created by the first write, so a negative fd_ means
 * nothing was stored, and reads then report the end.
 */
#include "platform/posix/blockread.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zem {

namespace {
// 0 when fd has data (or its end) to give, else ETIMEDOUT or an errno value.
int WaitForData(int fd) {
  struct pollfd p = {fd, POLLIN, 0};
  int ready;
  do {
    ready = poll(&p, 1, kReadWaitMilliseconds);
  } while (ready < 0 && errno == EINTR);
  if (ready < 0) return errno;
  // poll also counts a hang-up or an error as ready, so a closed pipe goes on to read, which
  // reports the end or the error.
  return ready == 0 ? ETIMEDOUT : 0;
}
}  // namespace

bool MayWait(int fd) {
  struct stat st;
  // A failed fstat counts as "may wait", so an unknown descriptor gets the bounded wait.
  return fstat(fd, &st) != 0 || !S_ISREG(st.st_mode);
}

int ReadBounded(int fd, void* buffer, size_t n, size_t& got, bool waitFirst) {
  got = 0;
  if (waitFirst) {
    if (int e = WaitForData(fd)) return e;
  }
  for (;;) {
    ssize_t r = read(fd, buffer, n);
    if (r >= 0) {
      got = size_t(r);
      return 0;
    }
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) return errno;
    if (int e = WaitForData(fd)) return e;
  }
}

bool IsOrdinaryFile(int fd) {
  struct stat st;
  if (fstat(fd, &st) != 0) return false;
  if (S_ISREG(st.st_mode)) return true;
  errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
  return false;
}

int OpenOrdinaryForReading(const char* name) {
  // O_NONBLOCK: a FIFO without a writer opens at once, and is then
  // refused; the flag stays, so that a file that blocks is waited for by
  // ReadBounded only.
  int fd = open(name, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return -1;
  if (!IsOrdinaryFile(fd)) {
    // close may change errno, so the reason for the refusal is kept across it.
    int e = errno;
    close(fd);
    errno = e;
    return -1;
  }
  return fd;
}

ScratchFile::~ScratchFile() {
  if (fd_ >= 0) close(fd_);
}

bool ScratchFile::Write(const void* data, size_t n) {
  if (fd_ < 0) {
    const char* dir = getenv("TMPDIR");
    if (!dir || !*dir) dir = "/tmp";
    fd_ = open(dir, O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd_ < 0) {
      FILE* f = tmpfile();  // a file system without O_TMPFILE
      if (!f) return false;
      // fclose closes the stream's own descriptor; the duplicate keeps the nameless file alive.
      fd_ = dup(fileno(f));
      fclose(f);
      if (fd_ < 0) return false;
    }
  }
  const char* p = static_cast<const char*>(data);
  while (n > 0) {
    ssize_t w = write(fd_, p, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) {
      // A write of 0 bytes sets no errno, so the caller is given one.
      if (w == 0) errno = ENOSPC;
      return false;
    }
    p += w;
    n -= size_t(w);
  }
  return true;
}

// Write and Read share one file offset, so reading back needs this first.
bool ScratchFile::Rewind() { return fd_ < 0 || lseek(fd_, 0, SEEK_SET) == 0; }

long ScratchFile::Read(void* data, size_t n) {
  if (fd_ < 0) return 0;
  for (;;) {
    ssize_t r = read(fd_, data, n);
    if (r < 0 && errno == EINTR) continue;
    return long(r);
  }
}

long ScratchFile::ReadAt(void* data, size_t n, uint64_t offset) {
  if (fd_ < 0) return 0;
  for (;;) {
    ssize_t r = pread(fd_, data, n, off_t(offset));
    if (r < 0 && errno == EINTR) continue;
    return long(r);
  }
}

}  // namespace zem
