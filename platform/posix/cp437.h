// Code page 437 and Unicode (host only).
#pragma once
#include <stdint.h>

#include <string>

namespace zem {

// The glyph of every CP437 byte; the control range shows its graphic forms
// and 0 shows as a blank.
extern const uint16_t kCp437ToUnicode[256];
inline uint16_t Cp437ToUnicode(uint8_t c) { return kCp437ToUnicode[c]; }
// The CP437 byte of a code point, or -1 when CP437 has none.
int UnicodeToCp437(uint32_t u);
void AppendUtf8(std::string& out, uint32_t cp);
// CP437 text as UTF-8 for a terminal or a file: ASCII and the tab stay,
// control bytes become their CP437 glyphs (1Bh the arrow, 00h a blank), so
// that no dictionary line can send a terminal a control sequence.
void AppendCp437AsUtf8(std::string& out, const char* text, size_t length);
// The forms AppendCp437AsUtf8 writes, one per CP437 byte b: forms[b][0]
// its length, then its bytes.
typedef char Utf8Form[4];
const Utf8Form* Cp437Utf8Forms();
// Every byte of a CP437 text as its glyph in UTF-8.
std::string Cp437ToUtf8(const std::string& text);

}  // namespace zem
