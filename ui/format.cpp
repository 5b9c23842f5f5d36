/*
 * Converts between text and numbers in whole-number decimal arithmetic. Text passes StripBlanks,
 * has its commas turned into points and goes through ParseReal into a Real; Normalize then strips
 * the mantissa and checks the range. TextToInt takes the same path through TextToReal, and
 * TimeToText writes its parts with RealToText. StripBlanks, TextToReal and TextToInt each
 * overwrite ConvError, so a caller has to fetch the code before the next conversion.
 */
#include "ui/format.h"

namespace zem {

uint8_t ConvError = 0;

namespace {

// Index n holds 10^n; 10^19 is the largest power of ten that fits in 64 bits.
const uint64_t kPow10[20] = {
    1ull,
    10ull,
    100ull,
    1000ull,
    10000ull,
    100000ull,
    1000000ull,
    10000000ull,
    100000000ull,
    1000000000ull,
    10000000000ull,
    100000000000ull,
    1000000000000ull,
    10000000000000ull,
    100000000000000ull,
    1000000000000000ull,
    10000000000000000ull,
    100000000000000000ull,
    1000000000000000000ull,
    10000000000000000000ull,
};
// A mantissa below 10^19 can still take the + 1 of rounding without passing 64 bits.
const uint8_t kMaxDigits = 19;

// Divides v by a small divisor in 16-bit steps, so that no 64-bit division
// routine is needed; returns the remainder.
uint16_t DivSmall(uint64_t& v, uint16_t divisor) {
  uint32_t rem = 0;
  uint64_t q = 0;
  for (int shift = 48; shift >= 0; shift -= 16) {
    // rem is below divisor, so part / divisor fits in 16 bits and fills just its own place in q.
    uint32_t part = (rem << 16) | uint16_t(v >> shift);
    q = (q << 16) | (part / divisor);
    rem = part % divisor;
  }
  v = q;
  return uint16_t(rem);
}

uint8_t DigitCount(uint64_t m) {
  uint8_t n = 1;
  while (n < 20 && m >= kPow10[n]) ++n;
  return n;
}

// Strips trailing zeros and applies the range: false on overflow.
bool Normalize(Real& r, int32_t exponent) {
  if (r.Mantissa == 0) {
    r = Real::Zero();
    return true;
  }
  // 1200 with exponent 0 becomes 12 with exponent 2. Zero has to be handled before, since it would
  // divide by ten without remainder for ever.
  for (;;) {
    uint64_t q = r.Mantissa;
    if (DivSmall(q, 10) != 0) break;
    r.Mantissa = q;
    ++exponent;
  }
  // Power of ten of the leading digit: 12 with exponent 2 is 1.2 * 10^3, from 2 + 2 - 1.
  int32_t magnitude = exponent + DigitCount(r.Mantissa) - 1;
  if (magnitude >= RealMaxMagnitude) return false;
  if (magnitude < -RealMaxMagnitude) {
    r = Real::Zero();
    return true;
  }
  r.Exponent = int16_t(exponent);
  return true;
}

// Decimal digits of m, most significant first; returns their count.
uint8_t MantissaDigits(uint64_t m, char* out) {
  char tmp[20];
  uint8_t n = 0;
  do {
    tmp[n++] = char('0' + DivSmall(m, 10));
  } while (m != 0);
  for (uint8_t i = 0; i < n; ++i) out[i] = tmp[n - 1 - i];
  return n;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The grammar: [sign] digits [. digits] [(E|e) [sign] digits].
bool ParseReal(StrRef s, Real& out) {
  uint8_t i = 0;
  bool negative = false;
  if (i < s.Len && (s.Ptr[i] == '+' || s.Ptr[i] == '-')) {
    negative = s.Ptr[i] == '-';
    ++i;
  }
  uint64_t m = 0;
  uint8_t kept = 0;       // significant digits in m
  int32_t exponent = 0;   // correction for dropped and fractional digits
  char roundDigit = '0';  // first digit that did not fit
  bool any = false;
  bool inFraction = false;
  for (;;) {
    uint8_t start = i;
    for (; i < s.Len && IsDigit(s.Ptr[i]); ++i) {
      char c = s.Ptr[i];
      if (kept < kMaxDigits) {
        // Leading zeros take no place: 0.05 gives m = 5, while its two fraction digits still bring
        // exponent to -2.
        if (kept > 0 || c != '0') {
          m = m * 10 + uint8_t(c - '0');
          ++kept;
        }
        if (inFraction) --exponent;
      } else {
        if (kept == kMaxDigits) {
          roundDigit = c;
          ++kept;  // marks the rounding digit as taken
        }
        // A dropped integer digit still counts as a factor of ten; a dropped fraction digit leaves
        // the exponent alone.
        if (!inFraction) ++exponent;
      }
    }
    if (i == start) return false;  // digits required on both sides of .
    any = true;
    if (inFraction || i >= s.Len || s.Ptr[i] != '.') break;
    inFraction = true;
    ++i;
  }
  if (!any) return false;
  if (i < s.Len && (s.Ptr[i] == 'E' || s.Ptr[i] == 'e')) {
    ++i;
    bool expNegative = false;
    if (i < s.Len && (s.Ptr[i] == '+' || s.Ptr[i] == '-')) {
      expNegative = s.Ptr[i] == '-';
      ++i;
    }
    if (i >= s.Len || !IsDigit(s.Ptr[i])) return false;
    // Growth stops once e reaches 100000, far outside the range Normalize accepts, so a long
    // exponent cannot overflow.
    int32_t e = 0;
    for (; i < s.Len && IsDigit(s.Ptr[i]); ++i)
      if (e < 100000) e = e * 10 + (s.Ptr[i] - '0');
    exponent += expNegative ? -e : e;
  }
  if (i != s.Len) return false;
  if (roundDigit >= '5') {
    ++m;
    // Nineteen nines rounded up give 10^19, one digit too many; 10^18 with the exponent one higher
    // is the same value.
    if (m == kPow10[kMaxDigits]) {
      m = kPow10[kMaxDigits - 1];
      ++exponent;
    }
  }
  out.Mantissa = m;
  out.Negative = negative && m != 0;
  return Normalize(out, exponent);
}

}  // namespace

Real Real::FromInt(int32_t value) { return FromScaled(value, 0); }

Real Real::FromScaled(int32_t value, uint8_t decimals) {
  Real r;
  r.Negative = value < 0;
  // Widened before negating, because 2147483648 does not fit in int32_t.
  r.Mantissa = r.Negative ? uint64_t(-int64_t(value)) : uint64_t(value);
  Normalize(r, -int32_t(decimals));
  return r;
}

int32_t Real::Truncate() const {
  if (Mantissa == 0) return 0;
  uint64_t m = Mantissa;
  if (Exponent < 0) {
    // The mantissa is below 10^19, so dropping 19 or more places leaves nothing.
    if (Exponent <= -int16_t(kMaxDigits)) return 0;
    for (int16_t e = Exponent; e < 0; ++e) DivSmall(m, 10);
  } else {
    // Stops once m passes 2^31: the result saturates then, and m * 10 cannot overflow 64 bits.
    for (int16_t e = 0; e < Exponent && m <= 0x80000000ull; ++e) m *= 10;
  }
  if (Negative) return m >= 0x80000000ull ? int32_t(-0x7FFFFFFF - 1)
                                          : -int32_t(m);
  return m > 0x7FFFFFFFull ? int32_t(0x7FFFFFFF) : int32_t(m);
}

int8_t CompareReals(const Real& a, const Real& b) {
  if (a.Negative != b.Negative) return a.Negative ? -1 : 1;
  int8_t sign = a.Negative ? -1 : 1;
  if (a.Mantissa == 0 || b.Mantissa == 0) {
    if (a.Mantissa == b.Mantissa) return 0;
    return a.Mantissa == 0 ? int8_t(-sign) : sign;
  }
  uint8_t da = DigitCount(a.Mantissa), db = DigitCount(b.Mantissa);
  // Places before the decimal point decide first: 12 gives 0 + 2 and 1.5 gives -1 + 2, so 12 is
  // larger.
  int32_t ma = int32_t(a.Exponent) + da, mb = int32_t(b.Exponent) + db;
  if (ma != mb) return ma < mb ? int8_t(-sign) : sign;
  // With equal places the shorter mantissa is padded: 5 against 5.25 compares 500 with 525. Both
  // stay within 19 digits.
  uint64_t x = a.Mantissa, y = b.Mantissa;
  if (da < db) x *= kPow10[db - da];
  if (db < da) y *= kPow10[da - db];
  if (x == y) return 0;
  return x < y ? int8_t(-sign) : sign;
}

bool InRange(int16_t lo, int16_t hi, int16_t x) { return lo <= x && x <= hi; }

bool RealInRange(const Real& lo, const Real& hi, const Real& x) {
  return CompareReals(lo, x) <= 0 && CompareReals(x, hi) <= 0;
}

ShortString<79> StripBlanks(StrRef text) {
  text = text.Left(79);
  ShortString<79> out;
  out.Clear();
  ConvError = text.Len == 0 ? 10 : 0;
  for (uint8_t i = 0; i < text.Len; ++i)
    if (text.Ptr[i] != ' ') out.Append(text.Ptr[i]);
  return out;
}

Real TextToReal(StrRef text) {
  ShortString<79> s = StripBlanks(text.Left(79));
  Real r = Real::Zero();
  // Set after StripBlanks, which writes ConvError itself, and left standing by both failure
  // returns.
  ConvError = 21;
  if (s.Len == 0) return r;
  for (uint8_t i = 0; i < s.Len; ++i)
    if (s.Text[i] == ',') s.Text[i] = '.';
  if (!ParseReal(s, r)) return Real::Zero();
  ConvError = 0;
  return r;
}

int16_t TextToInt(StrRef text) {
  ShortString<79> s = StripBlanks(text.Left(79));
  bool ok = true;
  // Fractions are refused by their mark, so 3.0 fails; an exponent is accepted, and 1E3 gives
  // 1000.
  for (uint8_t i = 0; i < s.Len; ++i)
    if (s.Text[i] == '.' || s.Text[i] == ',') ok = false;
  Real r = Real::Zero();
  if (ok) {
    r = TextToReal(s);
    if (TakeConvError() != 0 ||
        !RealInRange(Real::FromInt(-32768), Real::FromInt(32767), r))
      ok = false;
  }
  if (!ok) {
    ConvError = 20;
    return 0;
  }
  ConvError = 0;
  return int16_t(r.Truncate());
}

ShortString<79> RealToText(const Real& value, uint8_t width, uint8_t decimals) {
  // The rounded value times 10^decimals is the digit string r followed by
  // zeros trailing zeros.
  char r[21];
  uint8_t rLen = 0;
  int32_t zeros = 0;
  if (value.Mantissa != 0) {
    char d[20];
    uint8_t dLen = MantissaDigits(value.Mantissa, d);
    int32_t k = int32_t(value.Exponent) + decimals;
    if (k >= 0) {
      for (uint8_t i = 0; i < dLen; ++i) r[rLen++] = d[i];
      zeros = k;
    } else {
      // 9.96 with one decimal has d = 996, k = -1 and keep = 2; r starts as 099 and the 6 carries
      // it to 100, shown as 10.0. With keep = 0, 0.06 turns r from 0 into 1, shown as 0.1. A
      // negative keep leaves r empty, as the value is too small to round up.
      int32_t keep = dLen + k;
      if (keep >= 0) {
        r[0] = '0';  // room for a carry out of the top digit
        for (int32_t i = 0; i < keep; ++i) r[1 + i] = d[i];
        rLen = uint8_t(keep + 1);
        if (d[keep] >= '5') {
          int32_t i = rLen - 1;
          while (r[i] == '9') r[i--] = '0';
          ++r[i];
        }
      }
    }
  }
  // Without significant digits the value rounds to zero.
  uint8_t skip = 0;
  while (skip < rLen && r[skip] == '0') ++skip;
  bool zero = skip == rLen;
  int32_t digits = zero ? 0 : int32_t(rLen - skip) + zeros;
  // At least one digit stands before the point: 0.05 with two decimals needs three digits, 005.
  if (digits < int32_t(decimals) + 1) digits = int32_t(decimals) + 1;
  bool minus = value.Negative && !zero;
  int32_t length = digits + (decimals > 0 ? 1 : 0) + (minus ? 1 : 0);

  ShortString<79> out;
  out.Clear();
  for (int32_t i = length; i < width; ++i) out.Append(' ');
  if (minus) out.Append('-');
  // Digit position p counts from the left of the padded digit string.
  int32_t significant = zero ? 0 : int32_t(rLen - skip);
  int32_t leading = digits - significant - (zero ? 0 : zeros);
  // Ends when out is full, so a value with exponent 900 does not run through all its zeros.
  for (int32_t p = 0; p < digits && out.Len < out.Capacity; ++p) {
    if (decimals > 0 && p == digits - decimals) out.Append('.');
    char c = '0';
    int32_t q = p - leading;
    if (q >= 0 && q < significant) c = r[skip + q];
    out.Append(c);
  }
  return out;
}

ShortString<11> TimeToText(int16_t hours, int16_t minutes, int16_t seconds,
                           int16_t hundredths, bool withSeconds,
                           bool withHundredths) {
  // One bad part resets all four, so hour 24 gives 00:00 whatever the minutes are.
  if (!InRange(0, 23, hours) || !InRange(0, 59, minutes) ||
      !InRange(0, 59, seconds) || !InRange(0, 99, hundredths))
    hours = minutes = seconds = hundredths = 0;
  int16_t parts[4] = {hours, minutes, seconds, hundredths};
  uint8_t count = withSeconds ? (withHundredths ? 4 : 3) : 2;
  ShortString<11> out;
  out.Clear();
  for (uint8_t i = 0; i < count; ++i) {
    ShortString<79> two = StripBlanks(RealToText(Real::FromInt(parts[i]), 2, 0));
    if (i > 0) out.Append(':');
    if (two.Len == 1) out.Append('0');
    out.Append(two);
  }
  return out;
}

ShortString<10> DateToText(int16_t day, int16_t month, int16_t year) {
  ShortString<10> out;
  out.Clear();
  if (!InRange(1, 31, day) || !InRange(1, 12, month) ||
      !InRange(1900, 2099, year)) {
    out.Assign("00.00.0000");
    return out;
  }
  // The ranges checked above keep day and month to two digits and the year to four, so t is filled
  // exactly.
  char t[10] = {char('0' + day / 10),         char('0' + day % 10),   '.',
                char('0' + month / 10),       char('0' + month % 10), '.',
                char('0' + year / 1000),      char('0' + year / 100 % 10),
                char('0' + year / 10 % 10),   char('0' + year % 10)};
  out.Assign(StrRef(t, 10));
  return out;
}

uint8_t TakeConvError() {
  uint8_t e = ConvError;
  ConvError = 0;
  return e;
}

}  // namespace zem
