// The terminal's UTF-8 input decoding: valid forms, and recovery from bytes
// that are not UTF-8 without losing the keys after them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/posix/utf8decoder.h"

namespace zem {
namespace {

// Feeds bytes one at a time to a fresh Utf8Decoder and collects the code points it returns.
// kNothing is left out, whether a sequence is still incomplete or was rejected, so the tables of
// expected values show only what a reader of keys would receive.
std::vector<int32_t> Decode(const std::string& bytes) {
  Utf8Decoder d;
  std::vector<int32_t> out;
  for (unsigned char b : bytes) {
    int32_t cp = d.Feed(b);
    if (cp != Utf8Decoder::kNothing) out.push_back(cp);
  }
  return out;
}

TEST(Utf8Decoder, DecodesAndResynchronisesAtOnce) {
  struct Case {
    const char* What;
    std::string Bytes;
    // Broken input yields nothing itself but must not swallow what follows: in E2 96 C3 A4 the C3
    // ends the first sequence and starts the next, giving E4.
    std::vector<int32_t> CodePoints;
  } const kCases[] = {
      {"ASCII and control bytes", "a\x01\x7F", {'a', 1, 127}},
      {"two, three and four bytes", "\xC3\xA4\xE2\x96\x91\xF0\x9F\x98\x80",
       {0xE4, 0x2591, 0x1F600}},
      {"Latin-1 a-umlaut before ASCII", "\xE4" "ab", {'a', 'b'}},
      {"Latin-1 umlauts in a row", "\xE4\xF6\xFC" "x", {'x'}},
      {"lone continuation byte", "\x80\xBF" "a", {'a'}},
      {"sequence broken by a lead byte", "\xE2\x96\xC3\xA4", {0xE4}},
      {"bytes UTF-8 never uses", "\xC0\xC1\xF5\xFF" "z", {'z'}},
      {"overlong three-byte form", "\xE0\x80\xAF" "q", {'q'}},
      {"surrogate", "\xED\xA0\x80" "s", {'s'}},
      {"above 10FFFF", "\xF4\x90\x80\x80" "t", {'t'}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.What);
    EXPECT_EQ(Decode(c.Bytes), c.CodePoints);
  }
}

TEST(Utf8Decoder, ResetForgetsASequenceBegun) {
  Utf8Decoder d;
  EXPECT_EQ(d.Feed(0xC3), Utf8Decoder::kNothing);
  // Without the reset, C3 followed by A4 would complete the code point E4.
  d.Reset();
  EXPECT_EQ(d.Feed(0xA4), Utf8Decoder::kNothing);  // a stray continuation
  EXPECT_EQ(d.Feed('k'), 'k');
}

}  // namespace
}  // namespace zem
