#include "core/cp437text.h"

#include <string.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/posix/cp437.h"

namespace zem {

char* Cp437ToUtf8(char* o, const char* text, size_t length) {
  static const Utf8Form* const forms = Cp437Utf8Forms();
  size_t i = 0;
#if defined(__SSE2__)
  // Printable ASCII goes sixteen bytes at a time; the bytes between go
  // through the table one by one.
  const __m128i low = _mm_set1_epi8(0x20), del = _mm_set1_epi8(0x7F);
  while (i + 16 <= length) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(o), v);
    // signed: bytes from 80h on are below 20h too
    const unsigned other = unsigned(
        _mm_movemask_epi8(_mm_or_si128(_mm_cmplt_epi8(v, low), _mm_cmpeq_epi8(v, del))));
    if (other == 0) {
      o += 16;
      i += 16;
      continue;
    }
    const unsigned k = unsigned(__builtin_ctz(other));
    o += k;
    const char* f = forms[uint8_t(text[i + k])];
    memcpy(o, f + 1, 3);
    o += f[0];
    i += k + 1;
  }
  if (i < length) {
    // The rest of the line through a vector of its own: most lines end
    // in printable ASCII.
    const size_t rest = length - i;
    alignas(16) char tail[16] = {};
    memcpy(tail, text + i, rest);
    const __m128i v = _mm_load_si128(reinterpret_cast<const __m128i*>(tail));
    const unsigned other =
        unsigned(_mm_movemask_epi8(_mm_or_si128(_mm_cmplt_epi8(v, low), _mm_cmpeq_epi8(v, del)))) &
        ((1u << rest) - 1);
    if (other == 0) {
      memcpy(o, tail, rest);
      return o + rest;
    }
  }
#endif
  for (; i < length; ++i) {
    const char* f = forms[uint8_t(text[i])];
    memcpy(o, f + 1, 3);
    o += f[0];
  }
  return o;
}

}  // namespace zem
