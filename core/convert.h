// Conversion of the trans-de-en word list ("German :: English") into the
// ZEM dictionary format ("English=German", CP437, CR LF).  Host-only code.
//
// Rules (tools/README.md explains them with examples):
//  - comment lines ("#...") and lines without " :: " give nothing;
//  - each side is split into "|" groups and each group at ";" into
//    synonyms, never inside an annotation ({}, [], (), <>); the n-th German
//    group belongs to the n-th English group, groups without a partner are
//    dropped;
//  - every English synonym gives one entry: when both sides of the group
//    hold as many synonyms, the n-th English one is paired with the n-th
//    German one, otherwise each English synonym with the first German
//    synonym (the head word);
//  - annotations leave the terms and follow the German term as labels: the
//    German synonym's first, then " | " and the English synonym's
//    ("<...>" search variants are dropped);
//  - the groups right after the first that list forms (plural,
//    participles, tenses: no longer than the head word), those of one word,
//    and English irregular forms
//    in braces ("to go {went; gone}") are recorded in the first group's
//    entries as " <went, gone, ...>";
//  - blanks are normalised, the words of an English term are joined by "_";
//  - an abbreviation written after a term between slashes ("street /St/",
//    "Straße /Str./") is taken out of the term, so the plain entry reads
//    "street=Straße/"; a further entry puts each abbreviation in its term's
//    place ("St=Str./"), so the abbreviations stay searchable;
//  - a German term of one word (no blank) is closed with "/", so that a search
//    for "Haus/" finds the German single word Haus and not Haushalt;
//  - terms holding "=" are dropped, they would break the entry structure
//    (so are labels holding one);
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
namespace convert {

struct ConvertOptions {
  bool MarkSingleWords = true;  // append "/" to German one-word terms
  bool Labels = true;           // keep gender, number, region, subject and context
  bool Forms = true;            // record the forms of a head entry in " <...>"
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

// The end (one past the closer) of the annotation that opens at s[i], or
// npos when s[i] opens none or its annotation never closes. Inside an
// annotation only the closer of the innermost open bracket counts.
inline char CloserOf(char c) {
  switch (c) {
    case '{': return '}';
    case '[': return ']';
    case '(': return ')';
    case '<': return '>';
  }
  return 0;
}
inline size_t AnnotationEnd(const std::string& s, size_t i) {
  char want = CloserOf(s[i]);
  if (!want) return std::string::npos;
  std::string stack(1, want);
  size_t j = i + 1;
  for (; j < s.size() && !stack.empty(); ++j) {
    if (char w = CloserOf(s[j])) stack += w;
    else if (s[j] == stack.back()) stack.pop_back();
  }
  return stack.empty() ? j : std::string::npos;
}

// Removes annotations: text in {}, [], () and <>, nested ones included.
// An opening bracket whose annotation never closes is kept as plain text.
inline std::string StripAnnotations(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size();) {
    size_t end = AnnotationEnd(s, i);
    if (end == std::string::npos) out += s[i++];
    else i = end;  // blanks around it are normalised later
  }
  return out;
}

// Splits at sep where it stands outside annotations.
inline std::vector<std::string> SplitOutside(const std::string& s, char sep) {
  std::vector<std::string> parts(1);
  for (size_t i = 0; i < s.size();) {
    size_t end = AnnotationEnd(s, i);
    if (end != std::string::npos) {
      parts.back().append(s, i, end - i);
      i = end;
    } else if (s[i] == sep) {
      parts.emplace_back();
      ++i;
    } else {
      parts.back() += s[i++];
    }
  }
  return parts;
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

// One synonym of the source: its text without annotations (blanks
// normalised), the annotations it carries in {}, [] and () as written, in
// order ("<...>" search variants are dropped), and, on the English side, the
// irregular forms given in braces ("to go {went; gone}").
struct Synonym {
  std::string Text;
  std::vector<std::string> Labels;
  std::vector<std::string> Forms;
};

// Grammar labels in braces on the English side ("{adj}", "{pl}").  Any other
// English braces list forms: "{went; gone}", "{sank, sunk; sunk}".
inline bool IsGrammarLabel(const std::string& inner) {
  static const char* const kLabels[] = {"adj", "adv", "pl", "n", "m", "f", "conj", "vi", "vt",
                                        "v", "vr", "prp", "num", "pron", "interj", "art",
                                        "sing", "sg", "ppron"};
  for (const char* label : kLabels)
    if (inner == label) return true;
  return inner.find_first_of(" ;,") == std::string::npos && inner.size() <= 6 &&
         inner.find('.') != std::string::npos;
}

inline Synonym ReadSynonym(const std::string& s, bool english) {
  Synonym out;
  std::string text;
  for (size_t i = 0; i < s.size();) {
    size_t end = AnnotationEnd(s, i);
    if (end == std::string::npos) {
      text += s[i++];
      continue;
    }
    std::string label = NormaliseSpace(s.substr(i, end - i));
    char open = s[i];
    i = end;
    text += ' ';
    if (open == '<' || label.size() <= 2) continue;
    std::string inner = label.substr(1, label.size() - 2);
    if (english && open == '{' && !IsGrammarLabel(inner)) {
      for (const std::string& part : SplitOutside(inner, ';'))
        for (const std::string& form : SplitAt(part, ','))
          if (std::string f = NormaliseSpace(form); !f.empty() && f.find(' ') == std::string::npos)
            out.Forms.push_back(f);
      continue;
    }
    // A label holding "=" would look like the entry's separator.
    if (label.find('=') == std::string::npos) out.Labels.push_back(label);
  }
  out.Text = NormaliseSpace(text);
  return out;
}

// The synonyms of one "|" group of one side, empty ones skipped.
inline std::vector<Synonym> ReadGroup(const std::string& group, bool english) {
  std::vector<Synonym> out;
  for (const std::string& part : SplitOutside(group, ';'))
    if (Synonym s = ReadSynonym(part, english); !s.Text.empty()) out.push_back(s);
  return out;
}

// The word a form group gives for a synonym: its text without leading
// words that list pronouns or auxiliaries ("ich/er/sie ging", "he/she
// has/had gone"), when one word remains; otherwise "".
inline std::string FormWord(const Synonym& s) {
  std::vector<std::string> words = SplitAt(s.Text, ' ');
  size_t k = 0;
  while (k + 1 < words.size() && words[k].find('/') != std::string::npos) ++k;
  if (k + 1 != words.size() || words[k].find('/') != std::string::npos) return "";
  return words[k];
}

inline bool IsGenderLabel(const std::string& label) {
  if (label.size() < 3 || label.front() != '{') return false;
  for (size_t i = 1; i + 1 < label.size(); ++i)
    if (label[i] != 'm' && label[i] != 'f' && label[i] != 'n' && label[i] != ',') return false;
  return true;
}

// The number of words of a synonym after the pronoun and auxiliary lists
// and, in English, the "to" of an infinitive.
inline size_t FormWords(const Synonym& s, bool english) {
  std::vector<std::string> words = SplitAt(s.Text, ' ');
  size_t k = 0;
  while (k + 1 < words.size() && words[k].find('/') != std::string::npos) ++k;
  if (english && k + 1 < words.size() && words[k] == "to") ++k;
  return words.size() - k;
}

// Whether a group after the first lists forms of the first (plural,
// participles, tenses): no synonym longer than the first group's head
// word (after pronouns; one word at least) nor a sentence, no German
// synonym with a gender of its own (that is another noun: "Haus {n} |
// Häuser {pl} | Reihenhaus {n}").
inline bool IsFormGroup(const std::vector<Synonym>& german, const std::vector<Synonym>& english,
                        const std::vector<Synonym>& germanHeads,
                        const std::vector<Synonym>& englishHeads) {
  if (german.empty() || english.empty() || germanHeads.empty() || englishHeads.empty())
    return false;
  auto fits = [](const std::vector<Synonym>& group, const Synonym& head, bool english) {
    size_t most = FormWords(head, english);
    if (most < 1) most = 1;
    for (const Synonym& s : group) {
      char last = s.Text.empty() ? 0 : s.Text.back();
      if (FormWords(s, english) > most || last == '.' || last == '!' || last == '?') return false;
      if (!english)
        for (const std::string& l : s.Labels)
          if (IsGenderLabel(l)) return false;
    }
    return true;
  };
  return fits(german, germanHeads[0], false) && fits(english, englishHeads[0], true);
}

// One entry "English=German" from two normalised terms: the English words
// joined by "_", a German term of one word closed with "/"; then the German
// labels, " | " and the English labels that the German side does not
// already carry, and " <...>" with the forms under which the entry is also
// found.
inline std::string MakeEntry(std::string english, std::string german,
                             const ConvertOptions& options,
                             const std::vector<std::string>& germanLabels = {},
                             const std::vector<std::string>& englishLabels = {},
                             const std::vector<std::string>& forms = {}) {
  if (options.MarkSingleWords && german.find(' ') == std::string::npos) german += '/';
  for (char& c : english)
    if (c == ' ') c = '_';
  std::string entry = english + "=" + german;
  if (options.Labels) {
    for (const std::string& l : germanLabels) entry += " " + l;
    bool first = true;
    for (const std::string& l : englishLabels) {
      bool twice = false;
      for (const std::string& g : germanLabels) twice = twice || g == l;
      if (twice) continue;
      entry += first ? " | " : " ";
      entry += l;
      first = false;
    }
  }
  if (options.Forms && !forms.empty()) {
    entry += " <";
    for (size_t i = 0; i < forms.size(); ++i) entry += (i ? ", " : "") + forms[i];
    entry += ">";
  }
  return Utf8ToCp437(entry);
}

inline void AddForm(std::vector<std::string>& forms, const std::string& form,
                    const std::string& term) {
  if (form.empty() || form == term) return;
  for (const std::string& f : forms)
    if (f == form) return;
  forms.push_back(form);
}

// The entries of one source line, in CP437 without line ends.
inline std::vector<std::string> ConvertLine(std::string line, const ConvertOptions& options = {}) {
  std::vector<std::string> entries;
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
  if (line.empty() || line[0] == '#') return entries;
  size_t sep = line.find(" :: ");
  if (sep == std::string::npos) return entries;

  std::vector<std::string> germanSide = SplitOutside(line.substr(0, sep), '|');
  std::vector<std::string> englishSide = SplitOutside(line.substr(sep + 4), '|');
  size_t groups = germanSide.size() < englishSide.size() ? germanSide.size() : englishSide.size();
  std::vector<std::vector<Synonym>> german(groups), english(groups);
  for (size_t g = 0; g < groups; ++g) {
    german[g] = ReadGroup(germanSide[g], false);
    english[g] = ReadGroup(englishSide[g], true);
  }
  // The groups right after the first that list its forms.
  size_t formGroups = 1;
  while (formGroups < groups &&
         IsFormGroup(german[formGroups], english[formGroups], german[0], english[0]))
    ++formGroups;

  for (size_t g = 0; g < groups; ++g) {
    const std::vector<Synonym>& heads = german[g];
    const std::vector<Synonym>& terms = english[g];
    if (heads.empty()) continue;
    bool byPosition = heads.size() == terms.size();
    for (size_t t = 0; t < terms.size(); ++t) {
      const Synonym& term = terms[t];
      size_t h = byPosition ? t : 0;
      const Synonym& head = heads[h];
      if (term.Text.find('=') != std::string::npos || head.Text.find('=') != std::string::npos)
        continue;
      std::vector<std::string> forms;
      if (g == 0) {
        // English forms first, then German; a form group with as many
        // synonyms as the first is read by position, else all of it.
        for (const std::string& f : term.Forms) AddForm(forms, f, term.Text);
        for (size_t f = 1; f < formGroups; ++f) {
          const std::vector<Synonym>& e = english[f];
          for (size_t k = 0; k < e.size(); ++k)
            if (e.size() != terms.size() || k == t) AddForm(forms, FormWord(e[k]), term.Text);
        }
        for (size_t f = 1; f < formGroups; ++f) {
          const std::vector<Synonym>& d = german[f];
          for (size_t k = 0; k < d.size(); ++k)
            if (d.size() != heads.size() || k == h) AddForm(forms, FormWord(d[k]), head.Text);
        }
      }
      SplitTerm e = SplitAbbreviations(term.Text), d = SplitAbbreviations(head.Text);
      entries.push_back(MakeEntry(e.Plain, d.Plain, options, head.Labels, term.Labels, forms));
      if (e.Abbreviations.empty() && d.Abbreviations.empty()) continue;
      // Each abbreviation in its term's place: "St=Str./", "NBCRV=ABC-Spürpanzer/".
      if (e.Abbreviations.empty()) e.Abbreviations.push_back(e.Plain);
      if (d.Abbreviations.empty()) d.Abbreviations.push_back(d.Plain);
      for (const std::string& a : e.Abbreviations)
        for (const std::string& b : d.Abbreviations)
          entries.push_back(MakeEntry(a, b, options, head.Labels, term.Labels));
    }
  }
  return entries;
}

// The part of an entry that decides whether it was written already: the
// entry without its forms (the same pair with the same labels from a later
// line adds nothing).
inline std::string EntryKey(const std::string& entry) {
  if (!entry.empty() && entry.back() == '>') {
    size_t open = entry.rfind(" <");
    if (open != std::string::npos) return entry.substr(0, open);
  }
  return entry;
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
      if (!written.insert(EntryKey(entry)).second) {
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

}  // namespace convert
}  // namespace zem
