// The reader's buffer memory and the bulk operations on it. On the host the
// buffer is ordinary memory; on DOS it is a far block outside the program's
// 64 KB segment, reached through ES/FS and the string instructions.
#pragma once
#include <stdint.h>
#include <stddef.h>
#include "platform/platform.h"
#ifdef ZEM_DOS
#include "platform/dos/dos.h"
#else
#include <string.h>
#endif

namespace zem {

#ifdef ZEM_DOS
typedef FarPtr ReaderMemory;
#else
typedef uint8_t* ReaderMemory;
#endif

// A block of size bytes for a reader, or null when there is no room.
ReaderMemory AllocateReaderMemory(uint16_t size);

#ifdef ZEM_DOS

inline uint8_t BufByte(ReaderMemory b, uint16_t i) {
  return PeekB(FarSeg(b), uint16_t(FarOff(b) + i));
}

// Index (from from) of the first byte c in b[from .. from + n), or n.
inline uint16_t BufFind(ReaderMemory b, uint16_t from, uint16_t n, uint8_t c) {
  if (n == 0) return 0;
  uint32_t di = uint16_t(FarOff(b) + from);
  uint32_t left = n;
  uint8_t found;
  asm volatile(
      "pushw %%es\n\t"
      "movw %w[seg], %%es\n\t"
      "cld\n\t"
      "repne scasb\n\t"
      "sete %[found]\n\t"
      "popw %%es"
      : "+D"(di), "+c"(left), [found] "=q"(found)
      : "a"(uint32_t(c)), [seg] "r"(uint32_t(FarSeg(b)))
      : "cc", "memory");
  return found ? uint16_t(n - left - 1) : n;
}

inline void BufCopy(void* dst, ReaderMemory b, uint16_t from, uint16_t n) {
  FarRead(dst, MakeFar(FarSeg(b), uint16_t(FarOff(b) + from)), n);
}

#else

inline uint8_t BufByte(ReaderMemory b, uint16_t i) { return b[i]; }

inline uint16_t BufFind(ReaderMemory b, uint16_t from, uint16_t n, uint8_t c) {
  const void* hit = memchr(b + from, c, n);
  return hit ? uint16_t(static_cast<const uint8_t*>(hit) - (b + from)) : n;
}

inline void BufCopy(void* dst, ReaderMemory b, uint16_t from, uint16_t n) {
  memcpy(dst, b + from, n);
}

#endif

// Reads up to count bytes from the file into the start of the buffer.
Status BufRead(uint16_t handle, ReaderMemory b, uint16_t count, uint16_t& got);

}  // namespace zem
