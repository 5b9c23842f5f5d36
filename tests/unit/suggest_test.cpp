// Suggestions on a miss: nearest terms of the dictionary in either language.
#include "core/suggest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zem {
namespace suggest {
namespace {

TEST(Suggest, Distance) {
  // in half edits: swaps and doubled letters cost 1, other edits 2
  struct {
    const char *a, *b;
    int d;
  } cases[] = {
      {"strase", "strasse", 1}, {"recieve", "receive", 1}, {"accomodation", "accommodation", 1},
      {"strase", "strafe", 2},  {"gehn", "gehen", 2},      {"haus", "haus", 0},
      {"haus", "maus", 2},      {"abc", "", 5},            {"", "ab", 4},
      {"kindern", "kind", 5},   {"abcdef", "badcfe", 3},   {"hause", "haus", 2},
  };
  for (auto& c : cases) {
    EXPECT_EQ(BoundedDistance(c.a, strlen(c.a), c.b, strlen(c.b)), c.d) << c.a << " " << c.b;
    EXPECT_EQ(BoundedDistance(c.b, strlen(c.b), c.a, strlen(c.a)), c.d) << c.b << " " << c.a;
  }
}

TEST(Suggest, NearestTermsOfEitherSide) {
  const char* lines[] = {
      "street=Stra\xE1" "e/ {f} (in der Stadt) <streets, Stra\xE1" "en>",
      "road=Stra\xE1" "e/ {f}",
      "penalty=Strafe/ {f}",
      "to_receive=empfangen/ {vt} <received>",
      "to_relieve=entlasten/ {vt}",
      "accommodation=Unterkunft/ {f}",
      "at_home=zu Hause",
      "house=Haus/ {n} <houses, H\x84user>",
      "mouse=Maus/ {f}",
      "government=Regierung/ {f}",
  };
  // word typed (CP437), suggestions expected in order
  struct {
    const char* word;
    std::vector<std::string> best;
  } cases[] = {
      // the nearest and half an edit further; the more frequent first
      {"Strase", {"Stra\xE1" "e", "Strafe"}},
      {"recieve", {"receive", "relieve"}},
      {"accomodation", {"accommodation"}},
      {"goverment", {"government"}},
      {"Regirung", {"Regierung"}},
      {"emfpangen", {"empfangen"}},
      {"HOUZE", {"house"}},
      // phrases only for a word with a blank; nothing beyond two edits
      {"zu Hase", {"zu Hause"}},
      {"xyzzy", {}},
      // a term the word is cannot be a suggestion
      {"Maus", {"Haus"}},
  };
  for (auto& c : cases) {
    Suggester s(c.word);
    for (const char* line : lines) s.Offer(line, strlen(line));
    EXPECT_EQ(s.Best(), c.best) << c.word;
    // The same lines as one text, with every kind of line end, through the
    // pass over whole texts (the vector marks where the processor has
    // them): the same nearest terms. Padding puts the lines across the
    // marks' 64-byte words; a last line without its end.
    const char* ends[] = {"\r\n", "\n", "\r"};
    for (const char* end : ends)
      for (size_t pad = 0; pad < 70; pad += 23) {
        std::string text = "to_" + std::string(pad, 'q') + "=x/" + end;
        for (const char* line : lines) text += std::string(line) + end;
        text += "mause=M\x84use {pl} | Stra\xE1" "e";
        Suggester whole(c.word), each(c.word);
        whole.OfferLines(text.data(), text.size());
        size_t from = 0;
        for (size_t at; (at = text.find(end, from)) != std::string::npos; from = at + strlen(end))
          each.Offer(text.data() + from, at - from);
        each.Offer(text.data() + from, text.size() - from);
        EXPECT_EQ(whole.Best(), each.Best()) << c.word << " pad " << pad;
      }
  }
}

}  // namespace
}  // namespace suggest
}  // namespace zem
