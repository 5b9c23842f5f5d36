// The run-time services on POSIX: file handles with errno mapped to DOS
// error codes, an emulated megabyte for far pointers, the heap over it,
// program end with the exit chain.
#include "platform/posix/runtime.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/heap.h"
#include "platform/platform.h"
#include "platform/posix/cp437.h"
#include "platform/posix/paths.h"

namespace zem {

ExitProcedure ExitProc = nullptr;
uint8_t ExitCode = 0;
FarPtr ErrorAddr = 0;

static void DefaultTerminate(uint8_t code) {
  fflush(stdout);
  exit(code);
}
void (*HostBeforeExit)() = nullptr;
void (*HostStdoutWriter)(const char* bytes, uint16_t count) = nullptr;
void (*HostTerminate)(uint8_t code) = DefaultTerminate;

namespace {
const uint32_t kMemorySize = 0x110000;
uint8_t g_memory[kMemorySize];
const uint16_t kHeapOrg = 0x2000, kHeapEnd = 0x4000;

struct Start {
  Start() { HeapInit(kHeapOrg, kHeapEnd); }
} g_start;

Status MapErrno(int e) {
  switch (e) {
    case ENOENT: return kFileNotFound;
    case ENOTDIR: case ENAMETOOLONG: case ELOOP: return kPathNotFound;
    case EMFILE: case ENFILE: return kTooManyOpenFiles;
    case EBADF: return kInvalidHandle;
    case EINVAL: return kInvalidAccess;
    default: return kAccessDenied;  // EACCES, EPERM, EISDIR, EROFS and the rest
  }
}

// DOS tells a missing file (2) from a missing directory on the way (3).
Status MissingCode(const char* name) {
  std::string path(name);
  size_t slash = path.find_last_of('/');
  if (slash == std::string::npos || slash == 0) return kFileNotFound;
  struct stat st;
  if (stat(path.substr(0, slash).c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
    return kPathNotFound;
  return kFileNotFound;
}

// Handles 0-4 are DOS's standard handles; files get higher numbers.
Status Adopt(int fd, uint16_t& handle) {
  if (fd >= 5) {
    handle = uint16_t(fd);
    return 0;
  }
  int high = fcntl(fd, F_DUPFD_CLOEXEC, 5);
  int e = errno;
  close(fd);
  if (high < 0) return MapErrno(e);
  handle = uint16_t(high);
  return 0;
}
}  // namespace

uint8_t* HostMemory(uint32_t linear) { return g_memory + (linear % kMemorySize); }

void HostResetRuntime() {
  HeapInit(kHeapOrg, kHeapEnd);
  ExitProc = nullptr;
  ExitCode = 0;
  ErrorAddr = 0;
  ResetDataFolder();
}

static uint8_t* Linear(FarPtr p) {
  return HostMemory(uint32_t(FarSeg(p)) * 16 + FarOff(p));
}

void FarRead(void* dst, FarPtr src, uint16_t count) { memcpy(dst, Linear(src), count); }
void FarWrite(FarPtr dst, const void* src, uint16_t count) { memcpy(Linear(dst), src, count); }
void FarCopy(FarPtr dst, FarPtr src, uint16_t count) { memmove(Linear(dst), Linear(src), count); }
uint16_t DataSegment() { return 0; }

namespace {
std::string g_tail;
}
void SetHostCommandLine(int argc, char** argv) {
  g_tail.clear();
  for (int i = 1; i < argc; ++i) {
    g_tail += ' ';
    g_tail += argv[i];
  }
  if (g_tail.size() > 126) g_tail.resize(126);
}

uint8_t CommandTail(char* out, uint8_t capacity) {
  size_t n = g_tail.size() < capacity ? g_tail.size() : capacity;
  memcpy(out, g_tail.data(), n);
  return uint8_t(n);
}
uint16_t PspSegment() { return 0x1000; }
size_t StrLen(const char* s) { return strlen(s); }

Status FileOpen(const char* name, uint8_t access, uint16_t& handle) {
  int flags = (access & 3) == 0 ? O_RDONLY : (access & 3) == 1 ? O_WRONLY : O_RDWR;
  if ((access & 3) == 3) return kInvalidAccess;
  if (name[0] == 0) return kFileNotFound;
  // Names are written for DOS; reading finds them the way paths.h says.
  std::string path = (access & 3) == 0 ? HostPathForReading(name) : std::string(name);
  if (path.empty()) return kFileNotFound;
  int fd = open(path.c_str(), flags | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT ? MissingCode(path.c_str()) : MapErrno(errno);
  struct stat st;
  if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    close(fd);
    return kAccessDenied;
  }
  return Adopt(fd, handle);
}

Status FileCreate(const char* name, uint16_t attributes, uint16_t& handle) {
  if (name[0] == 0) return kPathNotFound;
  int fd = open(name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC,
                (attributes & 1) ? 0444 : 0644);
  if (fd < 0) return errno == ENOENT ? 3 : MapErrno(errno);
  return Adopt(fd, handle);
}

namespace {
// The descriptor, opened without waiting (O_NONBLOCK), of an ordinary
// file; anything else is closed and refused.
Status AdoptOrdinary(int fd, uint16_t& handle, bool reading) {
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return kAccessDenied;
  }
  // Reading, the flag stays: an ordinary file never waits, and one that
  // would (/proc/kmsg) fails its read instead of hanging. Writing, it goes.
  if (!reading) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return Adopt(fd, handle);
}

}  // namespace

Status FileOpenOrdinary(const char* name, uint16_t& handle) {
  if (name[0] == 0) return kFileNotFound;
  std::string path = HostPathForReading(name);
  if (path.empty()) return kFileNotFound;
  int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT ? MissingCode(path.c_str()) : MapErrno(errno);
  return AdoptOrdinary(fd, handle, true);
}

Status FileCreateOrdinary(const char* name, const char* const* in_use,
                          uint8_t count, uint16_t& handle) {
  if (name[0] == 0) return kPathNotFound;
  // The files in use as the program finds them, and the name as a later
  // read of it would find it, both before anything is created: a new file
  // must not shadow one in use (a case variant of the dictionary, a ZEM.CFG
  // of the configuration folder).
  std::vector<struct stat> used;
  for (uint8_t i = 0; i < count; ++i) {
    struct stat st;
    if (in_use[i][0] != 0 && stat(HostPathForReading(in_use[i]).c_str(), &st) == 0)
      used.push_back(st);
  }
  auto in_use_file = [&used](const struct stat& st) {
    for (const struct stat& u : used)
      if (u.st_dev == st.st_dev && u.st_ino == st.st_ino) return true;
    return false;
  };
  struct stat found;
  if (stat(HostPathForReading(name).c_str(), &found) == 0 && in_use_file(found)) return kAccessDenied;
  const std::string utf8 = Cp437ToUtf8(name);
  // An existing name is opened as it is (no O_TRUNC: it is emptied only
  // after the checks); a new one is created exclusively, so a name that
  // appears meanwhile is not followed. A FIFO without a reader fails with
  // ENXIO, a symbolic link with ELOOP (EEXIST when it dangles).
  const int flags = O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
  bool created = false;
  int fd = open(utf8.c_str(), flags);
  if (fd < 0 && errno == ENOENT) {
    fd = open(utf8.c_str(), flags | O_CREAT | O_EXCL, 0644);
    created = fd >= 0;
  }
  if (fd < 0) {
    if (errno == ELOOP || errno == ENXIO || errno == EEXIST) return kAccessDenied;
    return errno == ENOENT ? 3 : MapErrno(errno);
  }
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || in_use_file(st)) {
    close(fd);
    if (created) unlink(utf8.c_str());
    return kAccessDenied;
  }
  if (ftruncate(fd, 0) != 0) {
    int e = errno;
    close(fd);
    return MapErrno(e);
  }
  return AdoptOrdinary(fd, handle, false);
}

uint8_t ProgramFileName(char* out, uint8_t capacity) {
  const char kSelf[] = "/proc/self/exe";
  if (capacity < sizeof kSelf) return 0;
  memcpy(out, kSelf, sizeof kSelf);
  return uint8_t(sizeof kSelf - 1);
}

Status FileRead(uint16_t handle, void* buffer, uint16_t count, uint16_t& got) {
  got = 0;
  for (;;) {
    ssize_t n = read(handle, buffer, count);
    if (n >= 0) {
      got = uint16_t(n);
      return 0;
    }
    if (errno != EINTR) return MapErrno(errno);
  }
}

Status HostFileReadFull(uint16_t handle, void* buffer, uint32_t count,
                        uint32_t& got) {
  got = 0;
  uint8_t* p = static_cast<uint8_t*>(buffer);
  while (got < count) {
    ssize_t n = read(handle, p + got, count - got);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      if (got > 0) break;
      return MapErrno(errno);
    }
    got += uint32_t(n);
  }
  return 0;
}

Status FileWrite(uint16_t handle, const void* buffer, uint16_t count,
                 uint16_t& written) {
  written = 0;
  const char* p = static_cast<const char*>(buffer);
  if (handle == 1 && HostStdoutWriter) {
    HostStdoutWriter(p, count);
    written = count;
    return 0;
  }
  while (written < count) {
    ssize_t n = write(handle, p + written, count - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      // A full disk is no error on DOS: fewer bytes get written.
      if (errno == ENOSPC || errno == EFBIG) return 0;
      return MapErrno(errno);
    }
    written = uint16_t(written + n);
  }
  return 0;
}

Status FileSeek(uint16_t handle, uint32_t position) {
  if (lseek(handle, off_t(position), SEEK_SET) < 0) return MapErrno(errno);
  return 0;
}

Status FileClose(uint16_t handle) { return close(handle) == 0 ? 0 : MapErrno(errno); }

Status FileDelete(const char* name) {
  return unlink(name) == 0 ? 0 : errno == ENOENT ? MissingCode(name) : MapErrno(errno);
}

void Halt(uint8_t code) {
  ExitCode = code;
  while (ExitProc) {
    ExitProcedure p = ExitProc;
    ExitProc = nullptr;
    p();
  }
  HostStdoutWriter = nullptr;
  if (HostBeforeExit) {
    void (*before)() = HostBeforeExit;
    HostBeforeExit = nullptr;
    before();
  }
  if (ErrorAddr) {
    printf("Runtime error %u at %04X:%04X.\r\n", ExitCode, FarSeg(ErrorAddr),
           FarOff(ErrorAddr));
    fflush(stdout);
  }
  HostTerminate(ExitCode);
  abort();  // a terminate hook must not return
}

void RunError(uint8_t code, FarPtr address) {
  ErrorAddr = address ? address : 1;
  Halt(code);
}

FarPtr CodeAddress(void* near_address) {
  return MakeFar(0, uint16_t(reinterpret_cast<uintptr_t>(near_address)));
}

void HostTimeOfDay(uint8_t& hours, uint8_t& minutes, uint8_t& seconds,
                   uint8_t& hundredths) {
  struct timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  struct tm local;
  localtime_r(&now.tv_sec, &local);
  hours = uint8_t(local.tm_hour);
  minutes = uint8_t(local.tm_min);
  seconds = uint8_t(local.tm_sec > 59 ? 59 : local.tm_sec);
  hundredths = uint8_t(now.tv_nsec / 10000000L);
}

}  // namespace zem
