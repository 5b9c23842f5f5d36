// Conversions between numbers and texts: the parse rule, the fixed-point
// print form, the integer rule and the time and date texts.
#include <gtest/gtest.h>

#include <string>

#include "ui/format.h"

namespace zem {
namespace {

std::string Str(StrRef s) { return std::string(s.Ptr, s.Len); }
// Shorthand for operands that must parse. ConvError is cleared even after a failed check, because
// EXPECT_EQ does not end the test and a stale code would spoil later checks.
Real R(const char* text) {
  Real r = TextToReal(text);
  EXPECT_EQ(ConvError, 0) << text;
  ConvError = 0;
  return r;
}

// An empty text is told apart from one holding only blanks: both give "", but with code 10 and
// code 0. A tab is no blank and stays.
TEST(StripBlanks, RemovesEveryBlankAndSetsCode) {
  struct { const char* in; const char* out; uint8_t code; } cases[] = {
      {"", "", 10}, {"  ", "", 0}, {"a b", "ab", 0}, {" 1 2 3 ", "123", 0},
      {"a\tb", "a\tb", 0},
  };
  for (auto& c : cases) {
    // No row expects 99, so a call that leaves the code untouched fails the check.
    ConvError = 99;
    EXPECT_EQ(Str(StripBlanks(c.in)), c.out) << '"' << c.in << '"';
    EXPECT_EQ(ConvError, c.code) << '"' << c.in << '"';
  }
  // Only the first 79 characters are looked at.
  std::string longText(79, 'x');
  // 81 characters go in and 79 come out, without "yz".
  EXPECT_EQ(Str(StripBlanks(StrRef((longText + "yz").c_str()))), longText);
}

// Comma and point both serve as the decimal sign, at most once and with a digit on each side. In
// the 20-digit row the last 5 rounds 1234567890123456789 up to 1234567890123456790, and the
// dropped place is printed as 0.
TEST(TextToReal, ParsesAndPrintsBack) {
  // Text, decimals to print with, expected print form (nullptr: failure).
  struct { const char* in; uint8_t dec; const char* out; } cases[] = {
      {"1,5e2", 0, "150"},
      {"3,5", 1, "3.5"},
      {"-0.25", 2, "-0.25"},
      {"+7", 0, "7"},
      {"1 000", 0, "1000"},
      {"1E3", 0, "1000"},
      {"2.5e-1", 3, "0.250"},
      {"12345678901.5", 1, "12345678901.5"},
      {"123456789012345678", 0, "123456789012345678"},
      // Beyond 19 significant digits the rest is rounded away.
      {"12345678901234567895", 0, "12345678901234567900"},
      {"0.00000000000000000000001", 23, "0.00000000000000000000001"},
      {"-0", 0, "0"},
      {"1,2,3", 0, nullptr},
      {"", 0, nullptr},
      {"   ", 0, nullptr},
      {".5", 0, nullptr},
      {"5.", 0, nullptr},
      {"1e", 0, nullptr},
      {"e5", 0, nullptr},
      {"--1", 0, nullptr},
      {"1x", 0, nullptr},
      {"1e1000", 0, nullptr},
  };
  for (auto& c : cases) {
    ConvError = 99;
    Real r = TextToReal(c.in);
    if (c.out == nullptr) {
      EXPECT_EQ(ConvError, 21) << c.in;
      // A failed parse must also hand back zero, not the digits read so far.
      EXPECT_TRUE(r.IsZero()) << c.in;
    } else {
      EXPECT_EQ(ConvError, 0) << c.in;
      EXPECT_EQ(Str(RealToText(r, 0, c.dec)), c.out) << c.in;
    }
  }
  // Near the upper end: 9.99e999 still parses while 1e1000 above fails. Its print form has 1000
  // digits, of which 79 remain, 999 and 76 zeros.
  Real big = R("9.99e999");
  EXPECT_EQ(CompareReals(big, R("1e999")), 1);
  EXPECT_EQ(Str(RealToText(big, 0, 0)), "999" + std::string(76, '0'));
  // Too small a value is no error: it becomes zero, and R itself checks that the code is 0.
  EXPECT_TRUE(R("1e-1001").IsZero());
}

// The width is a minimum, filled with blanks on the left: 1.25 with one decimal becomes "1.3", and
// a field of 8 puts five blanks before it. A longer text overruns its field, as 25 does in a width
// of 1. Rounding may add a digit in front, as 9.995 gives 10.00.
TEST(RealToText, RoundsPadsAndNeverCuts) {
  struct { const char* in; uint8_t width, dec; const char* out; } cases[] = {
      {"25", 3, 0, " 25"},
      {"25", 1, 0, "25"},
      {"2.345", 6, 2, "  2.35"},   // half away from zero
      {"-2.345", 0, 2, "-2.35"},
      {"2.344", 0, 2, "2.34"},
      {"9.995", 0, 2, "10.00"},
      {"999.5", 0, 0, "1000"},
      {"0.5", 0, 0, "1"},
      {"0.49", 0, 0, "0"},
      {"-0.004", 0, 2, "0.00"},    // no sign on a value that rounds to 0
      {"0.05", 0, 1, "0.1"},
      {"0.0049", 0, 2, "0.00"},
      {"0", 4, 2, "0.00"},
      {"1e20", 0, 0, "100000000000000000000"},
      {"123", 0, 3, "123.000"},
      {"1.25", 8, 1, "     1.3"},
  };
  for (auto& c : cases)
    EXPECT_EQ(Str(RealToText(R(c.in), c.width, c.dec)), c.out)
        << c.in << ":" << int(c.width) << ":" << int(c.dec);
  // The search time: 1234 hundredths in a field of 6 with 2 decimals.
  EXPECT_EQ(Str(RealToText(Real::FromScaled(1234, 2), 6, 2)), " 12.34");
  // The smallest 32-bit int, written as a difference because 2147483648 does not fit an int. Its
  // magnitude has no positive int either, so a plain negation inside the conversion would
  // overflow.
  EXPECT_EQ(Str(RealToText(Real::FromInt(-2147483647 - 1), 0, 0)),
            "-2147483648");
  // Texts longer than a short string of 79 keep their first 79 characters.
  EXPECT_EQ(RealToText(R("1"), 0, 200).Len, 79);
  EXPECT_EQ(RealToText(R("1"), 200, 0).Len, 79);
}

TEST(CompareReals, OrdersAcrossSignsAndScales) {
  const char* ascending[] = {"-1e5", "-12.5", "-12.25", "-1", "-0.001", "0",
                             "1e-30", "0.1", "0.999999999999", "1", "1.000001",
                             "10", "99.5", "100", "1e19", "1.5e19", "1e200"};
  const int n = sizeof(ascending) / sizeof(ascending[0]);
  // Each value is compared with every other in both directions and with itself. A new entry must
  // keep the list strictly ascending, since the expected result comes from the indexes alone; two
  // equal values would fail.
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j)
      EXPECT_EQ(CompareReals(R(ascending[i]), R(ascending[j])),
                i < j ? -1 : i > j ? 1 : 0)
          << ascending[i] << " vs " << ascending[j];
  // Equal values with different digits and exponents must compare as equal.
  EXPECT_EQ(CompareReals(R("1.50"), R("15e-1")), 0);
  // The arguments are low, high, value, and both bounds belong to the range.
  EXPECT_TRUE(RealInRange(R("1"), R("2"), R("2")));
  EXPECT_FALSE(RealInRange(R("1"), R("2"), R("2.0000000001")));
  EXPECT_TRUE(InRange(-5, 5, -5));
  EXPECT_FALSE(InRange(-5, 5, 6));
}

// An exponent is allowed but a decimal sign is not, even in 12.0. Fractions made by a negative
// exponent are cut toward zero, so -15e-1, that is -1.5, gives -1. The range is judged before the
// cut: 32767.5 is refused although cutting it would give 32767.
TEST(TextToInt, WholeNumbersInSixteenBits) {
  struct { const char* in; int16_t value; uint8_t code; } cases[] = {
      {"12", 12, 0},         {"1e3", 1000, 0},      {"1 2", 12, 0},
      {"+5", 5, 0},          {"32767", 32767, 0},   {"-32768", -32768, 0},
      {"32768", 0, 20},      {"-32769", 0, 20},     {"1e5", 0, 20},
      {"12.0", 0, 20},       {"3,5", 0, 20},        {"", 0, 20},
      {"abc", 0, 20},        {"5e-1", 0, 0},        {"-15e-1", -1, 0},
      {"327675e-1", 0, 20},  // 32767.5 lies above the range
  };
  for (auto& c : cases) {
    ConvError = 99;
    EXPECT_EQ(TextToInt(c.in), c.value) << c.in;
    // Only the code tells a failure from a real 0: "5e-1" gives 0 with code 0, "32768" gives 0
    // with code 20.
    EXPECT_EQ(ConvError, c.code) << c.in;
  }
}

TEST(TimeAndDate, Texts) {
  // One field out of range turns the whole text into zeros, in the form asked for. That holds for
  // fields not printed too: 100 hundredths spoil 13:45. Hundredths appear only together with
  // seconds.
  struct { int16_t h, m, s, hs; bool sec, hun; const char* out; } times[] = {
      {9, 5, 7, 0, true, false, "09:05:07"},
      {24, 0, 0, 0, true, false, "00:00:00"},
      {13, 45, 0, 6, true, true, "13:45:00:06"},
      {13, 45, 0, 6, false, true, "13:45"},
      {13, 45, 0, 100, false, false, "00:00"},
      {23, 59, 60, 0, true, false, "00:00:00"},
      {-1, 0, 0, 0, false, false, "00:00"},
  };
  for (auto& t : times) {
    ConvError = 99;
    EXPECT_EQ(Str(TimeToText(t.h, t.m, t.s, t.hs, t.sec, t.hun)), t.out);
    EXPECT_EQ(ConvError, 0);  // the internal StripBlanks calls
  }
  // Day, month and year are checked separately, not against each other, so 31.02.1995 passes. The
  // years 1899 and 2100 are refused, 2099 is still taken.
  struct { int16_t d, m, y; const char* out; } dates[] = {
      {7, 3, 1995, "07.03.1995"}, {31, 2, 1995, "31.02.1995"},
      {1, 1, 1899, "00.00.0000"}, {1, 1, 2099, "01.01.2099"},
      {1, 1, 2100, "00.00.0000"}, {0, 5, 1995, "00.00.0000"},
      {12, 13, 1995, "00.00.0000"}, {32, 1, 1900, "00.00.0000"},
  };
  for (auto& d : dates) EXPECT_EQ(Str(DateToText(d.d, d.m, d.y)), d.out);
}

TEST(TakeConvError, ReturnsAndClears) {
  // Leaves code 20 behind; the first take returns it and resets it, so the second sees 0.
  TextToInt("x");
  EXPECT_EQ(TakeConvError(), 20);
  EXPECT_EQ(TakeConvError(), 0);
}

}  // namespace
}  // namespace zem
