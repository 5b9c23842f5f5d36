#include "core/entry.h"

#include <string.h>

namespace zem {
namespace entry {

namespace {

// what: a blank and a mark (" {", " | "); the mark, rare in a term, is
// what memchr looks for.
size_t Find(const char* line, size_t from, size_t to, const char* what) {
  const size_t n = strlen(what);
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

Span Trimmed(const char* line, size_t begin, size_t end) {
  while (begin < end && line[begin] == ' ') ++begin;
  while (end > begin && line[end - 1] == ' ') --end;
  return Span{begin, end};
}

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

// Room for a folded text: on the stack for the usual short term.
class Scratch {
 public:
  char* Room(size_t n) {
    if (n <= sizeof(small_)) return small_;
    big_.resize(n);
    return &big_[0];
  }

 private:
  char small_[384];
  std::string big_;
};

bool IsPlaceholderPart(const char* part, size_t n) {
  static const char* const kPlaceholders[] = {
      "sb.", "sth.", "sb.'s", "sth.'s", "one's", "oneself", "so.", "jdn.", "jdm.", "jds.", "etw.",
      "jd.", "etw.?"};
  for (const char* p : kPlaceholders)
    if (strlen(p) == n && memcmp(p, part, n) == 0) return true;
  return false;
}

// A word that stands for an object, or several joined by "/" ("jdn./etw.").
bool IsPlaceholder(const char* word, size_t n) {
  if (!memchr(word, '.', n) && !(n >= 3 && memcmp(word, "one", 3) == 0)) return false;
  for (size_t start = 0;;) {
    const void* slash = memchr(word + start, '/', n - start);
    size_t end = slash ? size_t(static_cast<const char*>(slash) - word) : n;
    if (!IsPlaceholderPart(word + start, end - start)) return false;
    if (!slash) return true;
    start = end + 1;
  }
}

// The term without the words that stand for an object ("sb.", "sth.",
// "jdn./etw."): "to_look_after_sb./sth." is the term "look after" too.
// Written into room, at plain; 0 when the term has none.
size_t WithoutPlaceholders(const char* text, size_t length, Scratch& room, const char*& plain) {
  // Every placeholder holds a "." or begins with "one": most terms hold
  // neither.
  bool some = false;
  for (size_t i = 0; i < length && !some; ++i)
    some = text[i] == '.' || (text[i] == 'o' && i + 2 < length && text[i + 1] == 'n' &&
                              text[i + 2] == 'e');
  if (!some) return 0;
  const char sep = memchr(text, '_', length) ? '_' : ' ';
  char* out = room.Room(length);
  plain = out;
  size_t used = 0;
  bool dropped = false;
  for (size_t i = 0; i < length;) {
    if (text[i] == ' ' || text[i] == '_') {
      ++i;
      continue;
    }
    size_t j = i;
    while (j < length && text[j] != ' ' && text[j] != '_') ++j;
    if (IsPlaceholder(text + i, j - i)) {
      dropped = true;
    } else {
      if (used) out[used++] = sep;
      memcpy(out + used, text + i, j - i);
      used += j - i;
    }
    i = j;
  }
  return dropped ? used : 0;
}

// Folds through the matcher's tables, in place.
struct TableFolder {
  const Ranker::FoldTable& Table;
  const char* operator()(const char* text, size_t length, Scratch& room, size_t& n) const {
    char* out = room.Room(2 * length);
    char* o = out;
    for (size_t i = 0; i < length; ++i) {
      const uint8_t b = uint8_t(text[i]);
      o[0] = Table.Text[b][0];
      o[1] = Table.Text[b][1];
      o += Table.Length[b];
    }
    n = size_t(o - out);
    return out;
  }
};

// Folds through any function.
struct FunctionFolder {
  const Ranker::Fold& Function;
  const char* operator()(const char* text, size_t length, Scratch& room, size_t& n) const {
    std::string f = Function(text, length);
    n = f.size();
    char* out = room.Room(n);
    if (n) memcpy(out, f.data(), n);
    return out;
  }
};

// The first place at or after from where f holds w; null when none.
const char* Search(const char* f, size_t n, const char* w, size_t m, size_t from) {
  while (from + m <= n) {
    const void* at = memchr(f + from, w[0], n - m + 1 - from);
    if (!at) return nullptr;
    const char* a = static_cast<const char*>(at);
    if (memcmp(a + 1, w + 1, m - 1) == 0) return a;
    from = size_t(a - f) + 1;
  }
  return nullptr;
}

// Improves best by what the text makes of the word (typed, and folded).
template <class Folder>
void Compare(const std::string& typed, const std::string& folded, const char* text,
             size_t length, bool english, bool form, const Folder& fold, Group& best) {
  if (length == 0 || folded.empty()) return;
  auto better = [&best](Group g) {
    if (g < best) best = g;
  };
  if (length == typed.size() && memcmp(text, typed.data(), length) == 0)
    better(form ? Group::FormAsTyped : Group::TermAsTyped);
  Scratch room;
  size_t n = 0;
  const char* f = fold(text, length, room, n);
  const size_t m = folded.size();
  const char* w = folded.data();
  if (n == m && memcmp(f, w, m) == 0) better(form ? Group::Form : Group::Term);
  if (form) return;
  const char* first = Search(f, n, w, m, 0);
  // A word without blanks that the folded term does not hold is in no part
  // of the term either (folding goes byte by byte): nothing to better.
  if (!first && !memchr(w, ' ', m) && !memchr(w, '_', m)) return;
  if (best > Group::TermAsTyped) {
    Scratch plainRoom;
    const char* plain = nullptr;
    size_t k = WithoutPlaceholders(text, length, plainRoom, plain);
    if (k) Compare(typed, folded, plain, k, english, false, fold, best);
  }
  // An English verb stands as "to_go": "go" is its term too.
  if (english && length > 3 && (memcmp(text, "to_", 3) == 0 || memcmp(text, "to ", 3) == 0)) {
    Compare(typed, folded, text + 3, length - 3, false, false, fold, best);
  }
  for (const char* at = first; at && best > Group::WholeWord;
       at = Search(f, n, w, m, size_t(at - f) + 1)) {
    const size_t i = size_t(at - f), after = i + m;
    bool starts = i == 0 || !IsWordByte(uint8_t(f[i - 1]));
    bool ends = after == n || !IsWordByte(uint8_t(f[after]));
    if (starts && ends) better(Group::WholeWord);
    if (i == 0) better(Group::TermPrefix);
  }
}

template <class Folder>
RankKey RankWith(const std::string& typed, const std::string& folded, const char* line,
                 size_t length, const Folder& fold) {
  EntryParts p = ParseEntry(line, length);
  RankKey key;
  Group best = Group::Elsewhere;
  Compare(typed, folded, line + p.English.Begin, p.English.Size(), true, false, fold, best);
  Compare(typed, folded, line + p.German.Begin, p.German.Size(), false, false, fold, best);
  ForEachForm(line, p, [&](const char* form, size_t n) {
    Compare(typed, folded, form, n, false, true, fold, best);
  });
  key.Rank = best;
  key.Length = uint32_t(p.English.Size() + p.German.Size());
  // Senses count where the word is the term; for a word inside a phrase the
  // shorter phrase is the better answer.
  if (best <= Group::Term) {
    key.Head = !p.Forms.Empty();
    key.Special = HasSpecialLabel(line, p.GermanLabels) || HasSpecialLabel(line, p.EnglishLabels);
  }
  return key;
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

std::string TermOfWord(const std::string& word) {
  size_t begin = 0, end = word.size();
  while (begin < end && (word[begin] == '=' || word[begin] == '_')) ++begin;
  while (end > begin && (word[end - 1] == '=' || word[end - 1] == '/' || word[end - 1] == '_'))
    --end;
  return word.substr(begin, end - begin);
}

Ranker::Ranker(const std::string& typed, const Fold& fold) : typed_(TermOfWord(typed)) {
  folded_ = fold(typed_.data(), typed_.size());
}

RankKey Ranker::RankOf(const char* line, size_t length, const Fold& fold) const {
  return RankWith(typed_, folded_, line, length, FunctionFolder{fold});
}

RankKey Ranker::RankOf(const char* line, size_t length, const FoldTable& fold) const {
  return RankWith(typed_, folded_, line, length, TableFolder{fold});
}

uint8_t RankCode(const RankKey& key) {
  uint32_t n = key.Length;
  int length = n <= 12 ? 0 : n <= 20 ? 1 : n <= 35 ? 2 : 3;
  return uint8_t(int(key.Rank) * 16 + (key.Head ? 0 : 8) + length * 2 + (key.Special ? 1 : 0));
}

Group GroupOfCode(uint8_t code) {
  int g = code / 16;
  return g < kGroups ? Group(g) : Group::Elsewhere;
}

}  // namespace entry
}  // namespace zem
