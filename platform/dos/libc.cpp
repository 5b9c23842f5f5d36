// The few C library and compiler helpers the freestanding DOS code needs.
#include <stdint.h>
#include <stddef.h>

extern "C" {

void* memcpy(void* dst, const void* src, size_t n) {
  void* d = dst;
  // The copy must run upwards, also for memmove, so the direction flag is cleared. The instruction
  // advances d, hence the return of dst.
  asm volatile("cld\n\trep movsb"
               : "+D"(d), "+S"(src), "+c"(n) : : "memory");
  return dst;
}

void* memmove(void* dst, const void* src, size_t n) {
  uint8_t* d = static_cast<uint8_t*>(dst);
  const uint8_t* s = static_cast<const uint8_t*>(src);
  // An upward copy would overwrite unread source bytes only if d lies inside the source; then the
  // bytes go from the last down.
  if (d <= s || d >= s + n) return memcpy(dst, src, n);
  while (n--) d[n] = s[n];
  return dst;
}

void* memset(void* dst, int c, size_t n) {
  void* d = dst;
  asm volatile("cld\n\trep stosb" : "+D"(d), "+c"(n) : "a"(c) : "memory");
  return dst;
}

int memcmp(const void* a, const void* b, size_t n) {
  const uint8_t* p = static_cast<const uint8_t*>(a);
  const uint8_t* q = static_cast<const uint8_t*>(b);
  for (size_t i = 0; i < n; ++i)
    if (p[i] != q[i]) return p[i] < q[i] ? -1 : 1;
  return 0;
}

size_t strlen(const char* s) {
  size_t n = 0;
  while (s[n]) ++n;
  return n;
}

// 64-bit division helpers (libgcc's are 32-bit-mode code and cannot be
// linked). Shift-and-subtract; used only for formatting.
uint64_t __udivmoddi4(uint64_t n, uint64_t d, uint64_t* rem) {
  // Division by zero yields 0 and remainder 0 instead of a processor trap.
  if (d == 0) {
    if (rem) *rem = 0;
    return 0;
  }
  uint64_t q = 0, r = 0;
  // When both values fit 32 bits, the processor's own division does the work.
  if ((n >> 32) == 0 && (d >> 32) == 0) {
    uint32_t a = uint32_t(n), b = uint32_t(d);
    if (rem) *rem = a % b;
    return a / b;
  }
  // Long division in binary: bits of n enter r from the top, and where d fits, it is subtracted
  // and that quotient bit set.
  for (int i = 63; i >= 0; --i) {
    r = (r << 1) | ((n >> i) & 1);
    if (r >= d) {
      r -= d;
      q |= uint64_t(1) << i;
    }
  }
  if (rem) *rem = r;
  return q;
}

uint64_t __udivdi3(uint64_t n, uint64_t d) { return __udivmoddi4(n, d, nullptr); }
uint64_t __umoddi3(uint64_t n, uint64_t d) {
  uint64_t r;
  __udivmoddi4(n, d, &r);
  return r;
}
int64_t __divdi3(int64_t n, int64_t d) {
  bool neg = (n < 0) != (d < 0);
  // Negating as unsigned keeps the most negative value defined. -7 / 2 divides 7 by 2 and negates
  // 3, rounding towards zero.
  uint64_t q = __udivmoddi4(n < 0 ? -uint64_t(n) : n, d < 0 ? -uint64_t(d) : d,
                            nullptr);
  return neg ? -int64_t(q) : int64_t(q);
}
int64_t __moddi3(int64_t n, int64_t d) {
  uint64_t r;
  __udivmoddi4(n < 0 ? -uint64_t(n) : n, d < 0 ? -uint64_t(d) : d, &r);
  // The remainder takes the sign of n alone: -7 % 2 gives -1, 7 % -2 gives 1.
  return n < 0 ? -int64_t(r) : int64_t(r);
}

void __cxa_pure_virtual() {
  for (;;) {
  }
}
// Reports success but registers nothing, so destructors handed over here do not run at exit.
int __cxa_atexit(void (*)(void*), void*, void*) { return 0; }
void* __dso_handle = nullptr;

}  // extern "C"

void operator delete(void*) noexcept {}
void operator delete(void*, size_t) noexcept {}
