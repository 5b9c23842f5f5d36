// Reading a whole file in blocks, the way the host's search reads a
// dictionary: reads that wait are bounded, and a scratch file takes what
// does not fit into memory.
#pragma once
#include <stddef.h>
#include <stdint.h>

namespace zem {

// A read that gets no data for this long fails with ETIMEDOUT.
constexpr int kReadWaitMilliseconds = 5000;

// Reads up to n bytes of fd into buffer; got 0 at the end of the file.
// Returns 0 or an errno value. A descriptor that has nothing to give (a
// pipe, a device or a file like /proc/kmsg opened without waiting) is
// waited for at most kReadWaitMilliseconds; with waitFirst (for whatever
// is not an ordinary file: it may block though opened with waiting) the
// wait comes before the read.
int ReadBounded(int fd, void* buffer, size_t n, size_t& got, bool waitFirst);
// Whether reads from fd may wait for data (it is no ordinary file).
bool MayWait(int fd);

// Opens name for reading without waiting for a writer or a device; returns
// the descriptor or -1 with errno set. Only ordinary files are accepted
// (errno EINVAL for anything else: a folder gives EISDIR).
int OpenOrdinaryForReading(const char* name);
// Whether descriptor fd is an ordinary file (errno EINVAL when it is not).
bool IsOrdinaryFile(int fd);

// An unnamed temporary file, written once and then read back, in order or
// from any offset.
class ScratchFile {
 public:
  ScratchFile() {}
  ~ScratchFile();
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;

  // Appends n bytes; false (errno set) when the file cannot be created or
  // written.
  bool Write(const void* data, size_t n);
  // From now on Read gives the bytes written, from the first on.
  bool Rewind();
  // Reads up to n bytes; 0 at the end; -1 on an error.
  long Read(void* data, size_t n);
  // Reads up to n bytes from offset; 0 at the end; -1 on an error.
  long ReadAt(void* data, size_t n, uint64_t offset);
  bool Empty() const { return fd_ < 0; }

 private:
  int fd_ = -1;
};

}  // namespace zem
