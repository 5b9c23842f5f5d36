/*
 * Splits a dictionary line "English=German" into its terms, labels and forms, and grades how well
 * it answers a typed word. ParseEntry yields spans, which are offsets into the caller's line, so
 * they mean something only together with that same line. Ranker keeps the typed word plain and
 * folded; RankOf parses a line, runs its terms and forms through Compare, which only ever improves
 * the group found so far, and fills a RankKey. RankCode packs that key into one byte where smaller
 * is better, and GroupOfCode takes the group out again.
 */
#include "core/entry.h"

#include <string.h>

namespace zem {
namespace entry {

namespace {

// what: a blank and a mark (" {", " | "); the mark, rare in a term, is
// what memchr looks for.
size_t Find(const char* line, size_t from, size_t to, const char* what) {
  const size_t n = strlen(what);
  // i is where the mark may stand, one past its blank, so the earliest match begins at from and
  // the whole of what ends by to. Without a match the result is to, which callers read as "not
  // found".
  for (size_t i = from + 1; i + n <= to + 1;) {
    const void* at = memchr(line + i, what[1], to - n + 2 - i);
    if (!at) break;
    const size_t start = size_t(static_cast<const char*>(at) - line) - 1;
    size_t k = 0;
    while (k < n && line[start + k] == what[k]) ++k;
    if (k == n) return start;
    i = start + 2;
  }
  return to;
}

// A range of blanks only gives an empty span at end, because the first loop stops there.
Span Trimmed(const char* line, size_t begin, size_t end) {
  while (begin < end && line[begin] == ' ') ++begin;
  while (end > begin && line[end - 1] == ' ') --end;
  return Span{begin, end};
}

// Bytes from 80h on count as letters, so that a CP437 umlaut does not pass for the end of a word.
bool IsWordByte(uint8_t b) {
  return b >= 0x80 || (b >= '0' && b <= '9') || (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z');
}

// A label of a narrower sense: a subject or register ("[" and a small
// letter: "[mus.]", "[ugs.]"; regions are capitalised: "[Am.]"), or a
// context in parentheses ("(mit etw.)").
bool HasSpecialLabel(const char* line, Span labels) {
  for (size_t i = labels.Begin; i + 1 < labels.End; ++i) {
    bool start = i == labels.Begin || line[i - 1] == ' ';
    if (start && line[i] == '(') return true;
    if (start && line[i] == '[' && line[i + 1] >= 'a' && line[i + 1] <= 'z') return true;
  }
  return false;
}

// The term without the words that stand for an object ("sb.", "sth.",
// "jdn./etw."): "to_look_after_sb./sth." is the term "look after" too.
// Empty when the term has none.
std::string WithoutPlaceholders(const char* text, size_t length) {
  static const char* const kPlaceholders[] = {
      "sb.", "sth.", "sb.'s", "sth.'s", "one's", "oneself", "so.", "jdn.", "jdm.", "jds.", "etw.",
      "jd.", "etw.?"};
  auto placeholder = [](const std::string& word) {
    if (word.find('.') == std::string::npos && word.compare(0, 3, "one") != 0) return false;
    size_t start = 0;
    for (;;) {
      size_t slash = word.find('/', start);
      std::string part = word.substr(start, slash == std::string::npos ? std::string::npos
                                                                       : slash - start);
      bool known = false;
      for (const char* p : kPlaceholders) known = known || part == p;
      // One unknown part keeps the whole word: "sb./sth." is dropped, "sb./him" stays.
      if (!known) return false;
      if (slash == std::string::npos) return true;
      start = slash + 1;
    }
  };
  // Every placeholder holds a "." or begins with "one": most terms hold
  // neither.
  bool some = false;
  for (size_t i = 0; i < length && !some; ++i)
    some = text[i] == '.' || (text[i] == 'o' && i + 2 < length && text[i + 1] == 'n' &&
                              text[i + 2] == 'e');
  if (!some) return std::string();
  char sep = memchr(text, '_', length) ? '_' : ' ';
  std::string out, word;
  bool dropped = false;
  // Runs one step past the text with a blank in place of a character, which flushes the last word.
  for (size_t i = 0; i <= length; ++i) {
    char c = i < length ? text[i] : ' ';
    if (c != ' ' && c != '_') {
      word += c;
      continue;
    }
    if (word.empty()) continue;
    if (placeholder(word)) {
      dropped = true;
    } else {
      if (!out.empty()) out += sep;
      out += word;
    }
    word.clear();
  }
  // A term made only of placeholders gives an empty string too, so Compare does not go on with it.
  return dropped ? out : std::string();
}

}  // namespace

EntryParts ParseEntry(const char* line, size_t length) {
  EntryParts p;
  const char* eq = static_cast<const char*>(memchr(line, '=', length));
  if (!eq) {
    p.English = Trimmed(line, 0, length);
    return p;
  }
  size_t at = size_t(eq - line);
  p.English = Trimmed(line, 0, at);
  size_t begin = at + 1, end = length;
  // The tail is cut off from the right: forms, then English labels, then German labels. Each step
  // lowers end for the next. In "go=gehen/ {vi} | [Am.] <went, ging>" the forms are "went, ging",
  // and end moves to the blank before "<".
  if (end > begin && line[end - 1] == '>') {
    size_t open = end;
    for (size_t i = end - 1; i > begin; --i)
      if (line[i] == '<' && line[i - 1] == ' ') {
        open = i;
        break;
      }
    if (open < end) {
      p.Forms = Span{open + 1, end - 1};
      end = open - 1;
    }
  }
  size_t bar = Find(line, begin, end, " | ");
  if (bar < end) {
    p.EnglishLabels = Trimmed(line, bar + 3, end);
    end = bar;
  }
  size_t label = end;
  // Each search stops at the nearest opener found so far, so label ends at the first of the three
  // whatever their order in the list.
  for (const char* opener : {" {", " [", " ("}) {
    size_t i = Find(line, begin, label, opener);
    if (i < label) label = i;
  }
  p.GermanLabels = Trimmed(line, label, end);
  p.German = Trimmed(line, begin, label);
  if (!p.German.Empty() && line[p.German.End - 1] == '/') {
    p.Closed = true;
    --p.German.End;
  }
  return p;
}

// The callback gets a pointer into line without a closing zero, so it must use the length. Empty
// pieces between commas are skipped.
void ForEachForm(const char* line, const EntryParts& parts,
                 const std::function<void(const char*, size_t)>& each) {
  size_t i = parts.Forms.Begin;
  while (i < parts.Forms.End) {
    size_t j = i;
    while (j < parts.Forms.End && line[j] != ',') ++j;
    Span form = Trimmed(line, i, j);
    if (!form.Empty()) each(line + form.Begin, form.Size());
    i = j + 1;
  }
}

// Search marks are not part of the term: "Haus/" gives "Haus" and "go=" gives "go". A slash in
// front stays.
std::string TermOfWord(const std::string& word) {
  size_t begin = 0, end = word.size();
  while (begin < end && (word[begin] == '=' || word[begin] == '_')) ++begin;
  while (end > begin && (word[end - 1] == '=' || word[end - 1] == '/' || word[end - 1] == '_'))
    --end;
  return word.substr(begin, end - begin);
}

// Compare must be given the same fold as here, since it matches its folded text against folded_.
Ranker::Ranker(const std::string& typed, const Fold& fold) : typed_(TermOfWord(typed)) {
  folded_ = fold(typed_.data(), typed_.size());
}

void Ranker::Compare(const char* text, size_t length, bool english, bool form,
                     const Fold& fold, Group& best) const {
  if (length == 0 || folded_.empty()) return;
  auto better = [&best](Group g) {
    if (g < best) best = g;
  };
  if (length == typed_.size() && memcmp(text, typed_.data(), length) == 0)
    better(form ? Group::FormAsTyped : Group::TermAsTyped);
  std::string f = fold(text, length);
  if (f == folded_) better(form ? Group::Form : Group::Term);
  // A form counts only when it matches in full; parts of it are not searched.
  if (form) return;
  std::string plain = WithoutPlaceholders(text, length);
  // The recursion ends: the shortened text holds no placeholder any more, and the call without
  // "to_" passes english as false, so a second "to_" is not removed.
  if (!plain.empty()) Compare(plain.data(), plain.size(), english, false, fold, best);
  // An English verb stands as "to_go": "go" is its term too.
  if (english && length > 3 && (memcmp(text, "to_", 3) == 0 || memcmp(text, "to ", 3) == 0)) {
    Compare(text + 3, length - 3, false, false, fold, best);
  }
  // Steps on by one byte, so a later whole word is still found after a hit inside another word.
  // "haus" in "haushalt" is a prefix but no whole word.
  for (size_t at = f.find(folded_); at != std::string::npos; at = f.find(folded_, at + 1)) {
    size_t after = at + folded_.size();
    bool starts = at == 0 || !IsWordByte(uint8_t(f[at - 1]));
    bool ends = after == f.size() || !IsWordByte(uint8_t(f[after]));
    if (starts && ends) better(Group::WholeWord);
    if (at == 0) better(Group::TermPrefix);
  }
}

RankKey Ranker::RankOf(const char* line, size_t length, const Fold& fold) const {
  EntryParts p = ParseEntry(line, length);
  RankKey key;
  Group best = Group::Elsewhere;
  Compare(line + p.English.Begin, p.English.Size(), true, false, fold, best);
  Compare(line + p.German.Begin, p.German.Size(), false, false, fold, best);
  ForEachForm(line, p,
              [&](const char* form, size_t n) { Compare(form, n, false, true, fold, best); });
  key.Rank = best;
  // Counts the bytes of both terms without labels, forms or the closing slash: "house=Haus/ {n}"
  // gives 5 + 4 = 9.
  key.Length = uint32_t(p.English.Size() + p.German.Size());
  // Senses count where the word is the term; for a word inside a phrase the
  // shorter phrase is the better answer.
  if (best <= Group::Term) {
    key.Head = !p.Forms.Empty();
    key.Special = HasSpecialLabel(line, p.GermanLabels) || HasSpecialLabel(line, p.EnglishLabels);
  }
  return key;
}

uint8_t RankCode(const RankKey& key) {
  uint32_t n = key.Length;
  int length = n <= 12 ? 0 : n <= 20 ? 1 : n <= 35 ? 2 : 3;
  // Below the rank, 8 marks an entry without forms, the length class adds 0 to 6 and a special
  // label 1, at most 15 together, so they never spill into the rank. Rank 2, no forms, length 18
  // and a special label give 32 + 8 + 2 + 1 = 43, and 43 / 16 is 2 again.
  return uint8_t(int(key.Rank) * 16 + (key.Head ? 0 : 8) + length * 2 + (key.Special ? 1 : 0));
}

Group GroupOfCode(uint8_t code) {
  int g = code / 16;
  return g < kGroups ? Group(g) : Group::Elsewhere;
}

}  // namespace entry
}  // namespace zem
