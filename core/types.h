// Shared small types: short strings (length byte + up to N characters,
// code page 437) and a read-only view used for text parameters.
#pragma once
#include <stdint.h>
#include <stddef.h>
#include "platform/platform.h"

namespace zem {

struct StrRef {
  const char* Ptr;
  uint8_t Len;
  StrRef() : Ptr(""), Len(0) {}
  StrRef(const char* p, size_t n) : Ptr(p), Len(n > 255 ? 255 : uint8_t(n)) {}
  StrRef(const char* z) : Ptr(z), Len(0) {  // NOLINT: literals convert
    size_t n = StrLen(z);
    Len = n > 255 ? 255 : uint8_t(n);
  }
  StrRef Left(uint8_t n) const { return StrRef(Ptr, n < Len ? n : Len); }
  bool operator==(StrRef o) const {
    if (Len != o.Len) return false;
    for (uint8_t i = 0; i < Len; ++i)
      if (Ptr[i] != o.Ptr[i]) return false;
    return true;
  }
  bool operator!=(StrRef o) const { return !(*this == o); }
  // Zero-terminated copy for file and DOS calls; out holds Len + 1 bytes.
  void CopyZ(char* out) const {
    for (uint8_t i = 0; i < Len; ++i) out[i] = Ptr[i];
    out[Len] = 0;
  }
};

template <int N>
struct ShortString {
  static_assert(N >= 1 && N <= 255, "short strings hold 1..255 characters");
  uint8_t Len;
  char Text[N];

  static constexpr uint8_t Capacity = N;
  void Clear() { Len = 0; }
  // Longer values are cut to the capacity.
  void Assign(StrRef s) {
    uint8_t n = s.Len < N ? s.Len : uint8_t(N);
    for (uint8_t i = 0; i < n; ++i) Text[i] = s.Ptr[i];
    Len = n;
  }
  void Append(StrRef s) {
    for (uint8_t i = 0; i < s.Len && Len < N; ++i) Text[Len++] = s.Ptr[i];
  }
  void Append(char c) {
    if (Len < N) Text[Len++] = c;
  }
  operator StrRef() const { return StrRef(Text, Len); }
  StrRef Ref() const { return StrRef(Text, Len); }
  // Zero-terminated copy for DOS calls; buffer must hold N + 1 bytes.
  void CopyZ(char* out) const { Ref().CopyZ(out); }
};

}  // namespace zem
