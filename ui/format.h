// Conversions between numbers and short strings for the input-field editor
// and the screen image stack. All of them share the error byte ConvError.
//
// Real numbers are kept in a small decimal floating-point type of our own,
// so that both targets compute the same digits and the DOS build needs no
// floating-point unit: value = (-1)^Negative * Mantissa * 10^Exponent, with
// up to 19 significant digits and magnitudes up to 10^RealMaxMagnitude.
#pragma once
#include <stdint.h>
#include "core/types.h"

namespace zem {

struct Real {
  uint64_t Mantissa;  // < 10^19, no trailing decimal zeros; 0 for zero
  int16_t Exponent;   // 0 for zero
  bool Negative;      // never set for zero

  static Real Zero() { return Real{0, 0, false}; }
  static Real FromInt(int32_t value);
  // value / 10^decimals, e.g. FromScaled(1234, 2) is 12.34.
  static Real FromScaled(int32_t value, uint8_t decimals);
  bool IsZero() const { return Mantissa == 0; }
  // Truncated toward zero; values beyond the 32-bit range saturate.
  int32_t Truncate() const;
};

// Texts whose value is 10^RealMaxMagnitude or more in size do not convert;
// smaller magnitudes than 10^-RealMaxMagnitude read as 0.
constexpr int16_t RealMaxMagnitude = 1000;

// -1, 0 or 1 as a is less than, equal to or greater than b.
int8_t CompareReals(const Real& a, const Real& b);

// 0 no error, 10 StripBlanks of an empty text, 20 TextToInt failed,
// 21 TextToReal failed.
extern uint8_t ConvError;

bool InRange(int16_t lo, int16_t hi, int16_t x);
bool RealInRange(const Real& lo, const Real& hi, const Real& x);
// Every blank (character 32) removed; only texts of length 0 set code 10.
ShortString<79> StripBlanks(StrRef text);
Real TextToReal(StrRef text);
int16_t TextToInt(StrRef text);
// Fixed-point text rounded to decimals places (half away from zero), right
// aligned to at least width characters.
ShortString<79> RealToText(const Real& value, uint8_t width, uint8_t decimals);
ShortString<11> TimeToText(int16_t hours, int16_t minutes, int16_t seconds,
                           int16_t hundredths, bool withSeconds,
                           bool withHundredths);
ShortString<10> DateToText(int16_t day, int16_t month, int16_t year);
uint8_t TakeConvError();

}  // namespace zem
