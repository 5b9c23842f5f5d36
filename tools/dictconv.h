// Conversion of the trans-de-en word list ("German :: English") into the
// ZEM dictionary format ("English=German", CP437, CR LF).  Host-only code.
//
// Rules (tools/README.md explains them with examples):
//  - comment lines ("#...") and lines without " :: " give nothing;
//  - annotations in {}, [], () and <> are removed on both sides before the
//    sides are split, so a ";" or "|" inside an annotation separates nothing;
//  - each side is split into "|" groups; the n-th German group belongs to the
//    n-th English group, groups without a partner are dropped;
//  - within a group ";" separates synonyms; every English synonym gives one
//    entry: when both sides of the group hold as many synonyms, the n-th
//    English one is paired with the n-th German one, otherwise each English
//    synonym with the first German synonym (the head word);
//  - blanks are normalised, the words of an English term are joined by "_";
//  - an abbreviation written after a term between slashes ("street /St/",
//    "Straße /Str./") is taken out of the term, so the plain entry reads
//    "street=Straße/"; a further entry puts each abbreviation in its term's
//    place ("St=Str./"), so the abbreviations stay searchable;
//  - a German term of one word (no blank) is closed with "/", so that a search
//    for "Haus/" finds the German single word Haus and not Haushalt;
//  - terms holding "=" are dropped, they would break the entry structure;
//  - the entry is converted from UTF-8 to CP437 (see Utf8ToCp437).
#pragma once

#include <cstdint>
#include <istream>
#include <ostream>
#include <string>
#include <unordered_set>
#include <vector>

#include "platform/posix/cp437.h"

namespace zem {
namespace tools {

struct ConvertOptions {
  bool MarkSingleWords = true;  // append "/" to German one-word terms
};

struct ConvertStats {
  uint64_t SourceLines = 0;  // lines read, comments included
  uint64_t Entries = 0;      // entries written
  uint64_t Duplicates = 0;   // entries dropped because already written
  uint64_t Bytes = 0;        // bytes written, line ends included
};

// Unicode code points of CP437 bytes 80h-FFh.
inline const uint16_t* Cp437High() { return kCp437ToUnicode + 128; }

// Replacement for a code point that CP437 lacks; nullptr when there is none.
inline const char* Transliterate(uint32_t cp) {
  // U+00C0-U+00FF: base letters of the accented Latin-1 letters.
  static const char* const latin1[64] = {
      "A", "A", "A", "A", "A", "A", "AE", "C", "E", "E", "E", "E", "I", "I", "I", "I",
      "D", "N", "O", "O", "O", "O", "O", "x", "O", "U", "U", "U", "U", "Y", "Th", "ss",
      "a", "a", "a", "a", "a", "a", "ae", "c", "e", "e", "e", "e", "i", "i", "i", "i",
      "d", "n", "o", "o", "o", "o", "o", ":", "o", "u", "u", "u", "u", "y", "th", "y",
  };
  // U+0100-U+017F (Latin Extended-A), two entries per capital/small pair.
  static const char* const extA[128] = {
      "A", "a", "A", "a", "A", "a", "C", "c", "C", "c", "C", "c", "C", "c", "D", "d",
      "D", "d", "E", "e", "E", "e", "E", "e", "E", "e", "E", "e", "G", "g", "G", "g",
      "G", "g", "G", "g", "H", "h", "H", "h", "I", "i", "I", "i", "I", "i", "I", "i",
      "I", "i", "IJ", "ij", "J", "j", "K", "k", "k", "L", "l", "L", "l", "L", "l", "L",
      "l", "L", "l", "N", "n", "N", "n", "N", "n", "n", "N", "n", "O", "o", "O", "o",
      "O", "o", "OE", "oe", "R", "r", "R", "r", "R", "r", "S", "s", "S", "s", "S", "s",
      "S", "s", "T", "t", "T", "t", "T", "t", "U", "u", "U", "u", "U", "u", "U", "u",
      "U", "u", "U", "u", "W", "w", "Y", "y", "Y", "Z", "z", "Z", "z", "Z", "z", "s",
  };
  if (cp >= 0xC0 && cp <= 0xFF) return latin1[cp - 0xC0];
  if (cp >= 0x100 && cp <= 0x17F) return extA[cp - 0x100];
  switch (cp) {
    case 0x2018: case 0x2019: case 0x201A: case 0x201B: case 0x2032: case 0x00B4:
    case 0x0092:  // Windows-1252 quote left in the text as a C1 control
      return "'";
    case 0x201C: case 0x201D: case 0x201E: case 0x201F: case 0x2033:
      return "\"";
    case 0x2010: case 0x2011: case 0x2012: case 0x2013: case 0x2014: case 0x2015:
    case 0x2212: case 0x0096: case 0x0097:
      return "-";
    case 0x2026: return "...";
    case 0x00A9: return "(C)";
    case 0x00AE: return "(R)";
    case 0x2122: return "(TM)";
    case 0x20AC: return "EUR";
    case 0x00B9: return "1";
    case 0x00B3: return "3";
    case 0x03B2: return "\xE1";  // beta: the CP437 sharp s doubles as beta
    case 0x00A0: case 0x2002: case 0x2003: case 0x2009: case 0x202F:
      return " ";
    case 0x200B: case 0x200E: case 0x200F: case 0x00AD: case 0xFEFF:
      return "";  // invisible: zero width space, direction marks, soft hyphen, BOM
  }
  return nullptr;
}

// UTF-8 to CP437.  ASCII stays; characters CP437 has become its byte; others
// are replaced by Transliterate(), and what has no replacement becomes "?".
// Bytes that are no valid UTF-8 become "?" each.  Control characters other
// than the tab become "?" too, so no entry carries a CR, LF or Ctrl-Z.
inline std::string Utf8ToCp437(const std::string& in) {
  std::string out;
  out.reserve(in.size());
  size_t i = 0;
  while (i < in.size()) {
    unsigned char b = static_cast<unsigned char>(in[i]);
    uint32_t cp;
    size_t len;
    if (b < 0x80) {
      cp = b;
      len = 1;
    } else if ((b & 0xE0) == 0xC0) {
      cp = b & 0x1F;
      len = 2;
    } else if ((b & 0xF0) == 0xE0) {
      cp = b & 0x0F;
      len = 3;
    } else if ((b & 0xF8) == 0xF0) {
      cp = b & 0x07;
      len = 4;
    } else {
      out += '?';
      ++i;
      continue;
    }
    bool ok = i + len <= in.size();
    for (size_t k = 1; ok && k < len; ++k) {
      unsigned char c = static_cast<unsigned char>(in[i + k]);
      if ((c & 0xC0) != 0x80) ok = false;
      else cp = (cp << 6) | (c & 0x3F);
    }
    static const uint32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (!ok || cp < kMin[len]) {
      out += '?';
      ++i;
      continue;
    }
    i += len;
    if (cp < 0x80) {
      out += (cp < 0x20 && cp != '\t') || cp == 0x7F ? '?' : static_cast<char>(cp);
      continue;
    }
    const uint16_t* high = Cp437High();
    int found = -1;
    for (int k = 0; k < 128; ++k) {
      if (high[k] == cp) {
        found = k;
        break;
      }
    }
    if (found >= 0 && cp != 0x00A0) {
      out += static_cast<char>(0x80 + found);
      continue;
    }
    const char* rep = Transliterate(cp);
    out += rep ? rep : "?";
  }
  return out;
}

// Removes annotations: text in {}, [], () and <>, nested ones included.
// Inside an annotation only the closer of the innermost open bracket counts.
// An opening bracket whose annotation never closes is kept as plain text.
inline std::string StripAnnotations(const std::string& s) {
  auto closerOf = [](char c) -> char {
    switch (c) {
      case '{': return '}';
      case '[': return ']';
      case '(': return ')';
      case '<': return '>';
    }
    return 0;
  };
  std::string out;
  size_t i = 0;
  while (i < s.size()) {
    char want = closerOf(s[i]);
    if (!want) {
      out += s[i++];
      continue;
    }
    std::string stack(1, want);
    size_t j = i + 1;
    for (; j < s.size() && !stack.empty(); ++j) {
      if (char w = closerOf(s[j])) stack += w;
      else if (s[j] == stack.back()) stack.pop_back();
    }
    if (stack.empty()) {
      i = j;  // the whole annotation goes; blanks around it are normalised later
    } else {
      out += s[i++];
    }
  }
  return out;
}

// Blanks and tabs collapsed to single blanks, none at either end.
inline std::string NormaliseSpace(const std::string& s) {
  std::string out;
  bool pending = false;
  for (char c : s) {
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
      pending = !out.empty();
      continue;
    }
    if (pending) out += ' ';
    pending = false;
    out += c;
  }
  return out;
}

inline std::vector<std::string> SplitAt(const std::string& s, char sep) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    size_t pos = s.find(sep, start);
    parts.push_back(s.substr(start, pos == std::string::npos ? std::string::npos : pos - start));
    if (pos == std::string::npos) return parts;
    start = pos + 1;
  }
}

// A term without its abbreviations: blank-separated words of the form
// "/X/" (X without blanks or slashes) are taken out into abbreviations.  A
// term made of nothing but abbreviations stays as it is.
struct SplitTerm {
  std::string Plain;
  std::vector<std::string> Abbreviations;
};
inline SplitTerm SplitAbbreviations(const std::string& term) {
  SplitTerm out;
  for (const std::string& word : SplitAt(term, ' ')) {
    bool abbreviation = word.size() >= 3 && word.front() == '/' && word.back() == '/' &&
                        word.find('/', 1) == word.size() - 1;
    if (abbreviation) {
      out.Abbreviations.push_back(word.substr(1, word.size() - 2));
      continue;
    }
    if (!out.Plain.empty()) out.Plain += ' ';
    out.Plain += word;
  }
  if (out.Plain.empty()) {
    out.Plain = term;
    out.Abbreviations.clear();
  }
  return out;
}

// One entry "English=German" from two normalised terms: the English words
// joined by "_", a German term of one word closed with "/".
inline std::string MakeEntry(std::string english, std::string german,
                             const ConvertOptions& options) {
  if (options.MarkSingleWords && german.find(' ') == std::string::npos) german += '/';
  for (char& c : english)
    if (c == ' ') c = '_';
  return Utf8ToCp437(english + "=" + german);
}

// The entries of one source line, in CP437 without line ends.
inline std::vector<std::string> ConvertLine(std::string line, const ConvertOptions& options = {}) {
  std::vector<std::string> entries;
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
  if (line.empty() || line[0] == '#') return entries;
  size_t sep = line.find(" :: ");
  if (sep == std::string::npos) return entries;

  std::vector<std::string> german = SplitAt(StripAnnotations(line.substr(0, sep)), '|');
  std::vector<std::string> english = SplitAt(StripAnnotations(line.substr(sep + 4)), '|');
  size_t groups = german.size() < english.size() ? german.size() : english.size();
  for (size_t g = 0; g < groups; ++g) {
    std::vector<std::string> heads, terms;
    for (const std::string& synonym : SplitAt(german[g], ';'))
      if (std::string head = NormaliseSpace(synonym); !head.empty()) heads.push_back(head);
    for (const std::string& synonym : SplitAt(english[g], ';'))
      if (std::string term = NormaliseSpace(synonym); !term.empty()) terms.push_back(term);
    if (heads.empty()) continue;
    bool byPosition = heads.size() == terms.size();
    for (size_t t = 0; t < terms.size(); ++t) {
      std::string term = terms[t];
      std::string head = heads[byPosition ? t : 0];
      if (term.find('=') != std::string::npos || head.find('=') != std::string::npos) continue;
      SplitTerm english = SplitAbbreviations(term), german = SplitAbbreviations(head);
      entries.push_back(MakeEntry(english.Plain, german.Plain, options));
      if (english.Abbreviations.empty() && german.Abbreviations.empty()) continue;
      // Each abbreviation in its term's place: "St=Str./", "NBCRV=ABC-Spürpanzer/".
      if (english.Abbreviations.empty()) english.Abbreviations.push_back(english.Plain);
      if (german.Abbreviations.empty()) german.Abbreviations.push_back(german.Plain);
      for (const std::string& e : english.Abbreviations)
        for (const std::string& g : german.Abbreviations)
          entries.push_back(MakeEntry(e, g, options));
    }
  }
  return entries;
}

// Converts a whole list; an entry already written is not written again.
inline ConvertStats ConvertStream(std::istream& in, std::ostream& out,
                                  const ConvertOptions& options = {}) {
  ConvertStats stats;
  std::unordered_set<std::string> written;
  std::string line;
  while (std::getline(in, line)) {
    ++stats.SourceLines;
    for (std::string& entry : ConvertLine(line, options)) {
      if (!written.insert(entry).second) {
        ++stats.Duplicates;
        continue;
      }
      out << entry << "\r\n";
      ++stats.Entries;
      stats.Bytes += entry.size() + 2;
    }
  }
  return stats;
}

}  // namespace tools
}  // namespace zem
