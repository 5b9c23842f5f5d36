// Expected screen regions for tests on the in-memory console.
//
//   EXPECT_SCREEN(con, {1, 23,                        // column, row (absolute)
//                       {"┌── Fehler ──┐",             // text rows
//                        "│ Oops       │"},
//                       {"rrrrrrrrrrrrrr",             // attribute rows
//                        "rrrrrrrrrrrrrr"},
//                       {{'r', Attr(15, 4)}}});        // legend
//
// Text rows are UTF-8 using the CP437 glyphs (╔ ═ ä ß ■ ...); bytes that are
// not valid UTF-8 or have no CP437 glyph are compared as raw CP437 bytes, so
// "\xCD" works as well. Attribute rows hold one legend character per cell;
// '.' and ' ' mean "any attribute". Rows may be shorter than others and
// the attribute rows may be left out. A mismatch prints both regions, the
// actual attributes in legend letters ('?' for one not in the legend) and
// a list of the differing cells.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "platform/testcon/testcon.h"

namespace zem {
namespace testcon {

inline uint8_t Attr(uint8_t text_colour, uint8_t background) {
  return uint8_t((background << 4) | (text_colour & 0x0F) |
                 (text_colour > 15 ? 0x80 : 0));
}

struct ScreenRegion {
  int Column;
  int Row;
  std::vector<std::string> Text;
  std::vector<std::string> Attrs = {};
  std::map<char, uint8_t> Legend = {};
};

// Screen is a TestConsole or a ScreenCells snapshot.
template <class Screen>
::testing::AssertionResult ScreenMatches(const Screen& con,
                                         const ScreenRegion& want) {
  std::vector<std::string> text;
  for (const std::string& row : want.Text) text.push_back(Utf8ToCp437(row));
  size_t rows = text.size() > want.Attrs.size() ? text.size() : want.Attrs.size();
  size_t width = 0;
  for (const std::string& r : text) width = r.size() > width ? r.size() : width;
  for (const std::string& r : want.Attrs)
    width = r.size() > width ? r.size() : width;

  std::string cells;
  int bad = 0;
  auto hex = [](uint8_t v) {
    char b[4];
    snprintf(b, sizeof b, "%02X", v);
    return std::string(b);
  };
  auto glyph = [](uint8_t c) { return Cp437ToUtf8(c); };
  for (size_t r = 0; r < rows; ++r) {
    int row = want.Row + int(r);
    for (size_t c = 0; c < width; ++c) {
      int column = want.Column + int(c);
      bool has_char = r < text.size() && c < text[r].size();
      char key = r < want.Attrs.size() && c < want.Attrs[r].size()
                     ? want.Attrs[r][c] : '.';
      bool has_attr = key != '.' && key != ' ';
      if (!has_char && !has_attr) continue;
      if (row < 1 || row > TestConsole::kRows || column < 1 ||
          column > TestConsole::kColumns)
        return ::testing::AssertionFailure()
               << "expected region leaves the screen at column " << column
               << ", row " << row;
      if (has_attr && !want.Legend.count(key))
        return ::testing::AssertionFailure()
               << "attribute letter '" << key << "' is not in the legend";
      uint8_t got_c = con.Char(column, row), got_a = con.Attr(column, row);
      bool char_bad = has_char && uint8_t(text[r][c]) != got_c;
      bool attr_bad = has_attr && want.Legend.at(key) != got_a;
      if (!char_bad && !attr_bad) continue;
      if (++bad <= 40) {
        cells += "  column " + std::to_string(column) + ", row " +
                 std::to_string(row) + ": want ";
        cells += has_char ? "'" + glyph(uint8_t(text[r][c])) + "'" : "any";
        cells += has_attr ? " " + hex(want.Legend.at(key)) : " any";
        cells += ", got '" + glyph(got_c) + "' " + hex(got_a) + "\n";
      }
    }
  }
  if (bad == 0) return ::testing::AssertionSuccess();

  auto reverse = [&](uint8_t a) {
    for (const auto& e : want.Legend)
      if (e.second == a) return e.first;
    return '?';
  };
  std::string out = std::to_string(bad) + " cell(s) differ in the region at column " +
                    std::to_string(want.Column) + ", row " +
                    std::to_string(want.Row) + ":\n";
  for (size_t r = 0; r < rows; ++r) {
    int row = want.Row + int(r);
    std::string w = r < text.size() ? text[r] : "";
    std::string g, ga, mark;
    for (size_t c = 0; c < width; ++c) {
      int column = want.Column + int(c);
      if (column > TestConsole::kColumns) break;
      g += char(con.Char(column, row));
      ga += reverse(con.Attr(column, row));
      bool has_char = c < w.size();
      char key = r < want.Attrs.size() && c < want.Attrs[r].size()
                     ? want.Attrs[r][c] : '.';
      bool diff = (has_char && uint8_t(w[c]) != con.Char(column, row)) ||
                  (key != '.' && key != ' ' &&
                   want.Legend.at(key) != con.Attr(column, row));
      mark += diff ? '^' : ' ';
    }
    char num[16];
    snprintf(num, sizeof num, "%2d", row);
    out += std::string("  want ") + num + " |" + Cp437ToUtf8(w) + "|\n";
    out += std::string("  got  ") + num + " |" + Cp437ToUtf8(g) + "|\n";
    if (!want.Attrs.empty()) {
      std::string wa = r < want.Attrs.size() ? want.Attrs[r] : "";
      out += std::string("  wantA") + num + " |" + wa + "|\n";
      out += std::string("  gotA ") + num + " |" + ga + "|\n";
    }
    out += std::string("          |") + mark + "|\n";
  }
  out += cells;
  if (bad > 40) out += "  ...\n";
  return ::testing::AssertionFailure() << out;
}

}  // namespace testcon
}  // namespace zem

#define EXPECT_SCREEN(con, ...) \
  EXPECT_TRUE(::zem::testcon::ScreenMatches((con), __VA_ARGS__))
#define ASSERT_SCREEN(con, ...) \
  ASSERT_TRUE(::zem::testcon::ScreenMatches((con), __VA_ARGS__))
