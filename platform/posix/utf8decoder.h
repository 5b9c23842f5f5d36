// Byte-by-byte UTF-8 decoding of terminal input that recovers at once from
// bytes that are not UTF-8 (a Latin-1 terminal, LANG=C): a byte that cannot
// stand where it stands is dropped alone, and a byte that breaks off a
// sequence starts afresh, so the keys after it arrive as typed.
// Overlong forms, surrogates and code points above 10FFFFh are dropped too.
#pragma once
#include <stdint.h>

namespace zem {

class Utf8Decoder {
 public:
  static const int32_t kNothing = -1;

  // The code point that b completes, or kNothing (more bytes to come, or
  // b dropped).
  int32_t Feed(uint8_t b) {
    if (need_ > 0) {
      if ((b & 0xC0) == 0x80) {
        cp_ = (cp_ << 6) | (b & 0x3Fu);
        if (--need_ > 0) return kNothing;
        bool valid = cp_ >= min_ && cp_ <= 0x10FFFF &&
                     !(cp_ >= 0xD800 && cp_ <= 0xDFFF);
        return valid ? int32_t(cp_) : kNothing;
      }
      need_ = 0;  // the sequence broke off before b: it is dropped
    }
    if (b < 0x80) return b;
    if (b >= 0xC2 && b <= 0xDF) return Start(1, b & 0x1Fu, 0x80);
    if (b >= 0xE0 && b <= 0xEF) return Start(2, b & 0x0Fu, 0x800);
    if (b >= 0xF0 && b <= 0xF4) return Start(3, b & 0x07u, 0x10000);
    return kNothing;  // a lone continuation byte, or one UTF-8 never uses
  }

  // Forgets a sequence begun (another kind of key came in between).
  void Reset() { need_ = 0; }

 private:
  int32_t Start(int need, uint32_t bits, uint32_t min) {
    need_ = need;
    cp_ = bits;
    min_ = min;
    return kNothing;
  }

  int need_ = 0;
  uint32_t cp_ = 0, min_ = 0;
};

}  // namespace zem
