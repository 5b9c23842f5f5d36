// Text from files and the environment in messages: controls shown as cat -v
// shows them, everything printable (umlauts included) left alone.
#include <gtest/gtest.h>

#include "platform/posix/visible.h"

namespace zem {
namespace {

TEST(Visible, ControlsAsCatVShowsThem) {
  const struct {
    std::string In, Out;
  } cases[] = {
      {"Wörterbuch ZEM.DIC", "Wörterbuch ZEM.DIC"},
      {"\x1b]0;Titel\x07\x1b[2J", "^[]0;Titel^G^[[2J"},
      {std::string("a\0b", 3), "a^@b"},
      {"zwei\nZeilen\r", "zwei^JZeilen^M"},
      {"tab\tbleibt", "tab\tbleibt"},
      {"\x7f", "^?"},
      {"\xc2\x9b" "2J", "M-^[2J"},        // the C1 control CSI
      {"\xc2\x85", "M-^E"},               // NEL
      {"\xc2\xa0\xc3\xa4", "\xc2\xa0\xc3\xa4"},  // no-break space, ä
      {"\x9b" "2J", "M-^[2J"},            // CSI as a lone byte
      {"\x84\xe1", "M-^DM-a"},            // CP437 ä ß, no UTF-8
      {"\xc3", "M-C"},                    // a sequence cut short
      {"\xe0\x80\xaf", "M-`M-^@M-/"},     // an overlong form
      {"\xed\xa0\x80", "M-mM- M-^@"},     // a surrogate
      {"\xf0\x9f\x98\x80", "\xf0\x9f\x98\x80"},
  };
  for (const auto& c : cases) EXPECT_EQ(Visible(c.In), c.Out) << c.In;
}

}  // namespace
}  // namespace zem
