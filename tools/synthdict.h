// Synthetic ZEM dictionary of an exact size, for benchmarks on machines
// without the trans-de-en list.  Host-only code.
//
// The entries look like real ones: English words of one to three parts joined
// by "_", "=", German terms of one or two words with CP437 umlauts and sharp s,
// one-word German terms closed with "/".  Lines are at most 76 characters and
// end with CR LF.  The same start always gives the same file.  The last line is
// a filler that makes the file exactly the requested size.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>

namespace zem {
namespace tools {

class SyntheticDictionary {
 public:
  explicit SyntheticDictionary(uint32_t start) : State(start ? start : 1) {}

  // One entry without its line end, at most 76 characters.
  std::string NextEntry() {
    for (;;) {
      std::string entry = Candidate();
      if (entry.size() <= 76) return entry;
    }
  }

  // Writes exactly `size` bytes (sizes below 5 give an empty file); returns
  // the number of entries written.
  uint64_t Write(std::ostream& out, uint64_t size) {
    uint64_t entries = 0;
    uint64_t remaining = size < 5 ? 0 : size;
    while (remaining > 0) {
      if (remaining <= 82) {
        // filler: "z=Z", then z up to the size, at most 80 characters
        std::string line = "z=Z" + std::string(remaining - 5, 'z');
        out << line << "\r\n";
        ++entries;
        break;
      }
      std::string line = NextEntry();
      out << line << "\r\n";
      remaining -= line.size() + 2;  // leaves more than 4 bytes: 82 - 78
      ++entries;
    }
    return entries;
  }

 private:
  std::string Candidate() {
    static const char* const kEnglishEnds[] = {"ting", "ing", "er", "ion", "ness", "ly", "", ""};
    static const char* const kEnglishLinks[] = {"_at_", "_of_", "_", "_", "_"};
    std::string english = Word(kEnglishSyllables, 8, 2 + Next(3));
    english += kEnglishEnds[Next(8)];
    unsigned parts = Next(4);  // 0-1: one word, 2: two, 3: three
    for (unsigned p = 1; p < parts; ++p) {
      english += kEnglishLinks[Next(5)];
      english += Word(kEnglishSyllables, 8, 2 + Next(3));
    }
    if (Next(16) == 0) english += "_controller";

    std::string german = Word(kGermanSyllables, 12, 2 + Next(3));
    german[0] = Capital(german[0]);
    if (Next(2) == 0) {
      german += ' ';
      german += Word(kGermanSyllables, 12, 2 + Next(3));
    } else {
      german += '/';
    }
    return english + "=" + german;
  }

  static constexpr const char* kEnglishSyllables[8] = {"ba", "con", "de", "ex", "for", "li", "mo", "re"};
  // CP437: 84h a-umlaut, 94h o-umlaut, 81h u-umlaut, E1h sharp s
  static constexpr const char* kGermanSyllables[12] = {"ar", "bei", "\x84n", "fa", "ge", "hau",
                                                       "k\x94", "lei", "m\x81", "sch", "stra\xE1", "ten"};

  unsigned Next(unsigned n) {
    State = State * 1103515245u + 12345u;
    return (State >> 16) % n;
  }

  std::string Word(const char* const* syllables, unsigned count, unsigned length) {
    std::string w;
    for (unsigned i = 0; i < length; ++i) w += syllables[Next(count)];
    return w;
  }

  static char Capital(char c) {
    switch (static_cast<unsigned char>(c)) {
      case 0x84: return '\x8E';
      case 0x94: return '\x99';
      case 0x81: return '\x9A';
    }
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  }

  uint32_t State;
};

}  // namespace tools
}  // namespace zem
