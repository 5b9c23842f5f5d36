// The kinds of word list: detection from the first bytes, and the UTF-8
// kinds turned into ZEM entries.
#include "core/listkind.h"

#include <gtest/gtest.h>

#include <string>

namespace zem {
namespace listkind {
namespace {

TEST(ListKind, Detect) {
  struct {
    std::string head;
    ListKind kind;
  } cases[] = {
      {"house=Haus/\r\nsize=Gr\x94\xE1" "e/\r\n", ListKind::Cp437},
      {"house=Haus/\r\nstreet=Stra\xC3\x9F" "e/\r\n", ListKind::Utf8Entries},
      {"\xEF\xBB\xBFhouse=Haus/\r\n", ListKind::Utf8Entries},
      {"# Version :: devel\n# comment\nHaus {n} :: house\nStra\xC3\x9F" "e {f} :: street\n",
       ListKind::TransDeEn},
      // ASCII alone: the same bytes in either code page
      {"house=Haus/\r\n", ListKind::Cp437},
      {"Haus {n} :: house\nHund {m} :: dog\n", ListKind::TransDeEn},
      // a sequence cut off by the end of the block is no reason for CP437
      {"street=Stra\xC3\x9F" "e/\nb=\xC3", ListKind::Utf8Entries},
      // CP437 box drawing followed by a letter may look like UTF-8 once;
      // a lone umlaut decides
      {"a=\xC4\x81\r\nb=\x84\r\n", ListKind::Cp437},
      // a few trans-de-en-looking lines in a ZEM list do not make it one
      {"a=b\r\nc=d\r\ne :: f=g\r\n", ListKind::Cp437},
      {"", ListKind::Cp437},
  };
  for (auto& c : cases) EXPECT_EQ(Name(Detect(c.head.data(), c.head.size())), Name(c.kind)) << c.head;
}

TEST(ListKind, ConvertsToEntries) {
  std::string out;
  std::string trans = "# Version :: devel\nHaus {n} | H\xC3\xA4user {pl} :: house | houses\r\n\nHund {m} :: dog";
  Convert(ListKind::TransDeEn, trans.data(), trans.size(), out);
  EXPECT_EQ(out, "house=Haus/ {n} <houses, H\x84user>\r\nhouses=H\x84user/ {pl}\r\ndog=Hund/ {m}\r\n");
  out.clear();
  std::string utf8 = "\xEF\xBB\xBFstreet=Stra\xC3\x9F" "e/\nsize=Gr\xC3\xB6\xC3\x9F" "e/\r\n";
  Convert(ListKind::Utf8Entries, utf8.data(), utf8.size(), out);
  EXPECT_EQ(out, "street=Stra\xE1" "e/\r\nsize=Gr\x94\xE1" "e/\r\n");
}

}  // namespace
}  // namespace listkind
}  // namespace zem
