// Bulk byte scans over a buffer: the reader's search for line ends.
#pragma once
#include <stdint.h>
#include <stddef.h>
#ifndef ZEM_DOS
#include <string.h>
#endif

namespace zem {

// Index of the first byte c in p[0..n), or n when there is none.
inline uint16_t FindByte(const uint8_t* p, uint16_t n, uint8_t c) {
#ifdef ZEM_DOS
  if (n == 0) return 0;
  const uint8_t* d = p;
  uint32_t left = n;
  // REPNE SCASB stops one past the match; ZF tells whether it matched.
  asm volatile("cld\n\trepne scasb"
               : "+D"(d), "+c"(left)
               : "a"(c)
               : "cc", "memory");
  uint16_t at = uint16_t(d - p);
  return (at == n && p[n - 1] != c) ? n : uint16_t(at - 1);
#else
  const void* hit = memchr(p, c, n);
  return hit ? uint16_t(static_cast<const uint8_t*>(hit) - p) : n;
#endif
}

}  // namespace zem
