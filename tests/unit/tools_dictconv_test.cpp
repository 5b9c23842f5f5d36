// The dictionary tools: trans-de-en lines to ZEM entries, and the synthetic
// dictionary of an exact size.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tools/dictconv.h"
#include "tools/synthdict.h"

namespace zem {
namespace tools {
namespace {

using Lines = std::vector<std::string>;

std::string Show(const Lines& lines) {
  std::string s;
  for (const std::string& l : lines) s += "[" + l + "]";
  return s;
}

TEST(DictConvert, LineRules) {
  // Source line (UTF-8) and the entries it gives (CP437).
  struct {
    const char* in;
    Lines out;
  } cases[] = {
      // annotations go, English words are joined, German one-word terms get "/"
      {"Aalfang {m} [fish.] :: eel fishing (trade)", {"eel_fishing=Aalfang/"}},
      {"das A und O [ugs.] :: the nuts and bolts [coll.]", {"the_nuts_and_bolts=das A und O"}},
      // the n-th "|" group pairs with the n-th; surplus groups are dropped
      {"Aalspieß {m} | Aalspieße {pl} | Extra :: eel spear | eel spears",
       {"eel_spear=Aalspie\xE1/", "eel_spears=Aalspie\xE1" "e/"}},
      // unequal synonym counts: every English synonym with the German head word
      {"Aalreuse {f}; Aalkorb {m}; Reuse :: eel trap; weel [archaic] <weely>",
       {"eel_trap=Aalreuse/", "weel=Aalreuse/"}},
      // equal counts: paired by position
      {"A {n}; Ais {n}; As {n} :: A; A sharp; A flat", {"A=A/", "A_sharp=Ais/", "A_flat=As/"}},
      // separators inside annotations separate nothing; nested annotations go whole
      {"bei {prp; +Dat.} | beim; bei dem (= bei (dem)) :: near; by | near the",
       {"near=bei/", "by=bei/", "near_the=beim/"}},
      // an annotation that never closes stays as text
      {"a (b :: c", {"c=a (b"}},
      // blanks and tabs normalised, empty synonyms skipped
      {"  Haus \t {n} ;; ::   house ;  ", {"house=Haus/"}},
      // terms with "=" would break the entry; their partners stay
      {"plus | 2 + 3 = 5 :: plus | 2 + 3 = 5", {"plus=plus/"}},
      // a group whose German side is empty gives nothing
      {"{m} | Aale :: eel | eels", {"eels=Aale/"}},
      // abbreviations leave the terms; a further entry puts each in its term's place
      {"Straße {f} /Str./ (in der Stadt) | Straßen {pl} :: street /St/ | streets",
       {"street=Stra\xE1" "e/", "St=Str./", "streets=Stra\xE1" "en/"}},
      {"Abgasuntersuchung {f} /AU/ [auto] :: exhaust gas test",
       {"exhaust_gas_test=Abgasuntersuchung/", "exhaust_gas_test=AU/"}},
      {"ABC-Spürpanzer {m} :: NBC reconnaissance vehicle /NBCRV/ /NRV/",
       {"NBC_reconnaissance_vehicle=ABC-Sp\x81rpanzer/", "NBCRV=ABC-Sp\x81rpanzer/",
        "NRV=ABC-Sp\x81rpanzer/"}},
      // slashes that are no abbreviation stay; so does a term that is nothing else
      {"Test; Kilogramm :: emissions test/control; /kg/",
       {"emissions_test/control=Test/", "/kg/=Kilogramm/"}},
      // not entries
      {"# Version :: devel", {}},
      {"", {}},
      {"Haus - house", {}},
      // characters: CP437 bytes, transliteration, "?" for the rest
      {"Größe; Übel; Ärger :: size; evil; anger",
       {"size=Gr\x94\xE1" "e/", "evil=\x9A" "bel/", "anger=\x8Erger/"}},
      {"São Paulo :: Earth’s “end” … 5 €", {"Earth's_\"end\"_..._5_EUR=Sao Paulo"}},
      {"Crêpe :: λ-calculus ®", {"?-calculus_(R)=Cr\x88pe/"}},
      {"x\xFFy :: a\x01" "b", {"a?b=x?y/"}},
  };
  // The structure of the entries, without labels and forms.
  ConvertOptions bare;
  bare.Labels = false;
  bare.Forms = false;
  for (auto& c : cases) EXPECT_EQ(Show(ConvertLine(c.in, bare)), Show(c.out)) << c.in;

  ConvertOptions noSlash = bare;
  noSlash.MarkSingleWords = false;
  EXPECT_EQ(Show(ConvertLine("Haus {n} :: house", noSlash)), Show({"house=Haus"}));
}

TEST(DictConvert, LabelsAndForms) {
  // Lines as trans-de-en writes them and the entries they give (CP437).
  struct {
    const char* in;
    Lines out;
  } cases[] = {
      // German labels after the term, then " | " and the English ones; the
      // plural group becomes the head entry's forms
      {"Haus {n} | Häuser {pl} | Reihenhaus {n} | ein Haus bauen :: house | houses | "
       "terraced house [Br.]; row house [Am.] | to build a house",
       {"house=Haus/ {n} <houses, H\x84user>", "houses=H\x84user/ {pl}",
        "terraced_house=Reihenhaus/ {n} | [Br.]", "row_house=Reihenhaus/ {n} | [Am.]",
        "to_build_a_house=ein Haus bauen"}},
      // verb forms: participles and tenses behind pronoun lists, English
      // irregular forms in braces; the forms end at the first group that
      // holds more than one word
      {"gehen {vi} | gehend | gegangen | ich/er/sie ging | er/sie ist/war gegangen | "
       "ich/er/sie ginge :: to go {went; gone} | going | gone | I/he/she went | "
       "he/she has/had gone | I/he/she would go",
       {"to_go=gehen/ {vi} <went, gone, going, gehend, gegangen, ging>", "going=gehend/",
        "gone=gegangen/", "I/he/she_went=ich/er/sie ging", "he/she_has/had_gone=er/sie ist/war gegangen",
        "I/he/she_would_go=ich/er/sie ginge"}},
      // forms paired by position when the counts agree; labels stay with
      // the synonym they follow; a label shared by both sides is written once
      {"groß; schwer {adj} [ugs.] | größer; schwerer :: big; heavy [coll.] | bigger; heavier",
       {"big=gro\xE1/ <bigger, gr\x94\xE1" "er>", "heavy=schwer/ {adj} [ugs.] | [coll.] <heavier, schwerer>",
        "bigger=gr\x94\xE1" "er/", "heavier=schwerer/"}},
      {"Aalfang {m} [fish.] (Fischerei) :: eel fishing [fish.] (trade) <eelfishing>",
       {"eel_fishing=Aalfang/ {m} [fish.] (Fischerei) | (trade)"}},
      // context inside the term moves behind it; a label with "=" is dropped
      {"(allein) im Haus bleiben :: to stay in the house (alone)",
       {"to_stay_in_the_house=im Haus bleiben (allein) | (alone)"}},
      {"beim; bei dem (= bei (dem)) :: near the", {"near_the=beim/"}},
      // abbreviations keep the labels, the head entry keeps the forms
      {"Straße {f} /Str./ (in der Stadt) | Straßen {pl} :: street /St/ | streets",
       {"street=Stra\xE1" "e/ {f} (in der Stadt) <streets, Stra\xE1" "en>",
        "St=Str./ {f} (in der Stadt)", "streets=Stra\xE1" "en/ {pl}"}},
  };
  for (auto& c : cases) EXPECT_EQ(Show(ConvertLine(c.in)), Show(c.out)) << c.in;
}

TEST(DictConvert, StreamWritesCrLfAndDropsDuplicates) {
  std::istringstream in(
      "# comment\n"
      "Aas {n} [zool.] :: carrion\r\n"
      "Aas {n} (Lederzurichtung) :: flesh; carrion\n"
      "Haus {n} :: house");  // no final line end
  std::ostringstream out;
  ConvertStats stats = ConvertStream(in, out);
  EXPECT_EQ(out.str(),
            "carrion=Aas/ {n} [zool.]\r\nflesh=Aas/ {n} (Lederzurichtung)\r\n"
            "carrion=Aas/ {n} (Lederzurichtung)\r\nhouse=Haus/ {n}\r\n");
  EXPECT_EQ(stats.SourceLines, 4u);
  EXPECT_EQ(stats.Entries, 4u);
  // the same pair with the same labels again, forms or not, is a duplicate
  std::istringstream twice("Haus {n} | Häuser {pl} :: house | houses\nHaus {n} :: house\n");
  std::ostringstream out2;
  stats = ConvertStream(twice, out2);
  EXPECT_EQ(out2.str(), "house=Haus/ {n} <houses, H\x84user>\r\nhouses=H\x84user/ {pl}\r\n");
  EXPECT_EQ(stats.Duplicates, 1u);
  EXPECT_EQ(stats.Bytes, out2.str().size());
}

TEST(SyntheticDictionary, ExactSizeWellFormedAndRepeatable) {
  for (uint64_t size : {0ull, 4ull, 5ull, 82ull, 83ull, 100000ull}) {
    std::ostringstream out;
    uint64_t entries = SyntheticDictionary(7).Write(out, size);
    const std::string s = out.str();
    EXPECT_EQ(s.size(), size < 5 ? 0 : size) << size;
    uint64_t lines = 0;
    size_t start = 0;
    for (size_t end; (end = s.find("\r\n", start)) != std::string::npos; start = end + 2) {
      std::string line = s.substr(start, end - start);
      EXPECT_NE(line.find('='), std::string::npos) << line;
      EXPECT_GT(line.find('='), 0u) << line;
      EXPECT_LE(line.size(), 80u) << line;
      EXPECT_EQ(line.find_first_of("\r\n\x1A"), std::string::npos) << line;
      ++lines;
    }
    EXPECT_EQ(start, s.size()) << "last line without CR LF, size " << size;
    EXPECT_EQ(lines, entries) << size;
  }
  std::ostringstream a, b;
  SyntheticDictionary(3).Write(a, 5000);
  SyntheticDictionary(3).Write(b, 5000);
  EXPECT_EQ(a.str(), b.str());
}

}  // namespace
}  // namespace tools
}  // namespace zem
