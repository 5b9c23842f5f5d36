#include "oneshot/oneshot.h"

#include <errno.h>
#include <fcntl.h>
#include <getopt.h>
#include <malloc.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <new>
#include <string>

#include "core/config.h"
#include "core/entry.h"
#include "core/listkind.h"
#include "core/matcher.h"
#include "core/rangesearch.h"
#include "core/ranking.h"
#include "core/searcher.h"
#include "core/suggest.h"
#include "lookup/state.h"
#include "oneshot/output.h"
#include "oneshot/present.h"
#include "platform/posix/blockread.h"
#include "platform/posix/cp437.h"
#include "platform/posix/paths.h"
#include "platform/posix/visible.h"

#ifndef ZEM_VERSION
#define ZEM_VERSION "unknown"
#endif

namespace zem {
namespace oneshot {

namespace {

const char kHelp[] =
    "Aufruf: zem [OPTIONEN] WORT...\n"
    "        zem                        (ohne WORT: der Suchbildschirm)\n"
    "Sucht WORT im englisch-deutschen Wörterbuch und gibt die passenden Einträge\n"
    "aus, einen je Zeile: zuerst die, deren englischer oder deutscher Begriff oder\n"
    "eine ihrer Formen (went, Häuser) das Wort ist, dann die, in deren Begriff es\n"
    "als ganzes Wort steht, dann die mit einem Begriff, der mit dem Wort beginnt,\n"
    "dann die übrigen. Mehrere Wörter werden mit Leerzeichen zu einem Suchwort.\n"
    "Findet sich das Wort als kein Begriff, nennt zem auf der Fehlerausgabe die\n"
    "nächstliegenden Begriffe (\"Meinten Sie: Straße, Strafe?\").\n"
    "\n"
    "Ohne --exact gilt: ein Wort findet auch die Schreibung mit kleinen Buchstaben\n"
    "(Haus und HAUS auch haus, nach der getippten); nur ein Großbuchstabe im Wort\n"
    "(McDonald) zählt genau; ae, oe, ue, ss finden auch ä, ö, ü, ß und umgekehrt;\n"
    "ein Leerzeichen findet auch \"_\".\n"
    "\n"
    "Auf einem Terminal steht ein Eintrag je Zeile lesbar da (house — Haus {n}),\n"
    "länger als der Bildschirm über $PAGER (sonst less -FRX); in eine Pipe gehen\n"
    "die Zeilen des Wörterbuchs, wie sie sind.\n"
    "\n"
    "Optionen:\n"
    "  -e, --eng               nur Einträge, die mit dem Wort beginnen\n"
    "      --exact             Byte für Byte vergleichen wie der Suchbildschirm\n"
    "  -d, --dictionary=DATEI  DATEI durchsuchen statt des Wörterbuchs aus ZEM.CFG\n"
    "                          (-d - liest die Standardeingabe)\n"
    "  -n N                    höchstens N Treffer ausgeben\n"
    "      --raw               die Zeilen des Wörterbuchs auch auf dem Terminal\n"
    "      --json              je Treffer ein JSON-Objekt: beide Seiten, Merkmale,\n"
    "                          Formen, Rangstufe, Zeilennummer\n"
    "      --file-order        Treffer in der Reihenfolge des Wörterbuchs; ohne WORT\n"
    "                          der Suchbildschirm mit den ersten 43 Treffern so\n"
    "      --color[=WANN]      Fundstelle hervorheben: auto (Standard: wenn die\n"
    "                          Ausgabe ein Terminal ist), always, never\n"
    "  -h, --help              diese Hilfe\n"
    "  -V, --version           die Versionsnummer\n"
    "\n"
    "Suchidiome: =Haus/ (das deutsche Einzelwort), house= (englische Begriffe,\n"
    "die so enden), _at_ (englische Wendungen). Ein Wort, das mit - beginnt,\n"
    "steht hinter --.\n"
    "\n"
    "Exit-Status: 0 gefunden, 1 nichts gefunden, 2 Fehler.\n"
    "ZEM.CFG wird im aktuellen Verzeichnis, in $XDG_CONFIG_HOME/zem/ (sonst\n"
    "~/.config/zem/) und im Datenordner der Installation gesucht (man zem).\n";

// The message's file names and values come from files, the environment
// and the command line: shown with their controls made visible.
int Fail(const std::string& message) {
  fprintf(stderr, "zem: %s\n", Visible(message).c_str());
  return 2;
}

// The texts the screen shows for a file that cannot be read.
std::string OpenErrorText(int e) {
  switch (e) {
    case ENOENT: return "Datei nicht gefunden.";
    case ENOTDIR: case ENAMETOOLONG: case ELOOP: return "Suchweg nicht gefunden.";
    case EMFILE: case ENFILE: return "Zuviele Dateien geöffnet.";
    case EACCES: case EPERM: case EISDIR: return "Dateizugriff verweigert.";
    case EINVAL:
      return "Dateizugriff verweigert. Das ist keine gewöhnliche Datei (aus einer Pipe "
             "liest zem mit -d - von der Standardeingabe).";
    case ETIMEDOUT: return "seit 5 s kommen keine Daten.";
  }
  return strerror(e);
}

// Descriptors 0, 1 and 2 open (on /dev/null when the caller closed them),
// so that no file this program opens takes their place. A closed output
// is opened for reading only: what is written to it fails as it would
// have on the closed descriptor, and output nobody can read is no success.
void KeepStandardDescriptors() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    int null = open("/dev/null", O_RDONLY);
    if (null >= 0 && null != fd) {
      dup2(null, fd);
      close(null);
    }
  }
}

// Writes text to standard output; false when it could not be written.
bool WriteAll(const char* text) {
  return fputs(text, stdout) >= 0 && fflush(stdout) == 0 && !ferror(stdout);
}

// The one-shot's sink: ranks every hit and prints the best ones, or prints
// them in file order; as the dictionary's lines, readable or as JSON, on a
// terminal through the pager once the lines fill the screen.
class PrintSink : public LineSink, public RankedHits::Out {
 public:
  struct Style {
    Format Form = Format::Raw;
    bool Highlight = false;
    int PageRows = 0;  // a terminal's rows: the pager past them; 0 never
  };
  PrintSink(Matcher& matcher, Searcher& searcher, Output& out, const Style& style, uint64_t limit,
            bool fileOrder)
      : matcher_(matcher), searcher_(searcher), out_(out), style_(style), limit_(limit),
        file_order_(fileOrder), ranked_(kRanks, limit), ranker_(matcher) {}

  // Suggestions on a miss: every line goes to suggester while the pass
  // may still need them (no hit yet, or with needTermHit none of group
  // Term or better), so that the list is read once.
  void SuggestWith(suggest::Suggester* suggester, bool needTermHit) {
    suggester_ = suggester;
    need_term_hit_ = needTermHit;
  }
  void Block(const char* text, size_t n) override {
    if (!suggester_) return;
    if (need_term_hit_ ? entry::GroupOfCode(best_) <= entry::Group::Term : seen_ > 0) {
      suggester_ = nullptr;
      return;
    }
    suggester_->OfferLines(text, n);
  }

  bool Hit(const char* line, size_t length, uint64_t) override {
    ++seen_;
    // JSON gives each line its number.
    const uint64_t number = style_.Form == Format::Json ? searcher_.HitLine() : 0;
    if (file_order_) {
      ++found_;
      Keep(line, length, number, [&](const char* l, size_t n) { return Line(l, n); });
      return limit_ == 0 || found_ < limit_;
    }
    // Ranked in batches by other processors while the search goes on.
    Batch& b = batches_[current_];
    b.Starts.push_back(b.Text.size());
    b.Lengths.push_back(length);
    b.Numbers.push_back(number);
    b.Text.insert(b.Text.end(), line, line + length);
    if (b.Text.size() < kBatchBytes && b.Starts.size() < kBatchLines) return true;
    return Pass();
  }
  bool Line(const char* line, size_t length) override {
    uint64_t number = 0;
    if (style_.Form == Format::Json) {
      memcpy(&number, line, sizeof number);
      line += sizeof number;
      length -= sizeof number;
    }
    if (limit_ != 0 && printed_ >= limit_) return false;
    Print(line, length, number);
    return true;
  }
  // The lines print as they are (no pager, no highlight, no other form):
  // a search in ranges may keep them converted.
  bool Straight() const {
    return style_.Form == Format::Raw && style_.PageRows == 0 && !style_.Highlight;
  }
  // A hit as Straight prints it, UTF-8 with its line end.
  bool Converted(const char* text, size_t length) {
    if (limit_ != 0 && printed_ >= limit_) return false;
    ++printed_;
    out_.Line(text, length);
    return true;
  }
  // Lines that go before the kept hits (the entries of a stem), in the
  // form Line takes; they count into the limit.
  void PrintFirst(const std::vector<std::string>& lines) {
    for (const std::string& l : lines) Line(l.data(), l.size());
  }
  // The line as the ranking keeps it: for JSON its number before it.
  template <typename To>
  bool Keep(const char* line, size_t length, uint64_t number, To to) {
    if (style_.Form != Format::Json) return to(line, length);
    held_.assign(reinterpret_cast<const char*>(&number), sizeof number);
    held_.append(line, length);
    return to(held_.data(), held_.size());
  }
  // After the search: the last batch ranked and given out, and the one
  // before it, so that Found and Best are complete.
  void Finish(int) override {
    if (Pass()) Pass();
  }
  // The kept hits, best first; false when the scratch file failed.
  bool Finish() {
    bool ok = !ranked_.Failed() && ranked_.ForEach(*this);
    if (!pending_.empty()) out_.Bytes(pending_.data(), pending_.size());
    pending_.clear();
    return ok;
  }
  uint64_t Found() const { return found_; }
  // The best group found (Elsewhere when nothing was).
  entry::Group Best() const { return entry::GroupOfCode(best_); }
  Pager& ThePager() { return pager_; }

 private:
  // A batch of hits: their lines one after another in Text.
  static constexpr size_t kBatchBytes = 1u << 20, kBatchLines = 8192;
  struct Batch {
    std::vector<char> Text;
    std::vector<size_t> Starts, Lengths;
    std::vector<uint64_t> Numbers;
    std::vector<BatchRanker::Line> Lines;
    std::vector<uint8_t> Ranks;
    void Clear() {
      Text.clear();
      Starts.clear();
      Lengths.clear();
      Numbers.clear();
      Lines.clear();
      Ranks.clear();
    }
  };
  // Hands the current batch to the ranker and gives out the one ranked
  // before it; false once no later hit can be given out.
  bool Pass() {
    Batch& b = batches_[current_];
    const size_t n = b.Starts.size();
    b.Lines.resize(n);
    for (size_t i = 0; i < n; ++i) b.Lines[i] = {b.Text.data() + b.Starts[i], b.Lengths[i]};
    b.Ranks.resize(n);
    if (ranking_) {
      ranker_.Wait();
      ranking_ = false;
      if (!GiveOut(batches_[1 - current_])) more_ = false;
    }
    if (!more_ || n == 0) return more_;
    ranker_.Begin(b.Lines.data(), b.Ranks.data(), n);
    ranking_ = true;
    current_ = 1 - current_;
    return true;
  }
  // Runs only while the ranker's workers wait (the pager may fork here).
  bool GiveOut(Batch& b) {
    bool more = true;
    for (size_t i = 0; i < b.Lines.size() && more; ++i) {
      ++found_;
      const uint8_t key = b.Ranks[i];
      if (key < best_) best_ = key;
      more = Keep(b.Lines[i].Text, b.Lines[i].Length, b.Numbers[i], [&](const char* l, size_t m) {
        // Nothing comes before the best rank: out at once.
        if (limit_ == 0 && key == 0) return Line(l, m);
        return ranked_.Add(RankKey(key), l, m);
      });
    }
    b.Clear();
    return more;
  }

  void Print(const char* line, size_t length, uint64_t number) {
    ++printed_;
    if (style_.Form == Format::Raw && style_.PageRows == 0 && !style_.Highlight) {
      out_.Text(line, length);  // the plain lines of a pipe: straight through
      out_.EndLine();
      return;
    }
    oneshot::Hit hit;
    hit.Line = line;
    hit.Length = length;
    hit.Number = number;
    hit.Rank = entry::GroupOfCode(matcher_.RankOf(line, length));
    if (style_.Highlight) hit.Spans = matcher_.Spans(line, length);
    text_.clear();
    switch (style_.Form) {
      case Format::Raw: AppendRaw(text_, hit, style_.Highlight); break;
      case Format::Readable: AppendReadable(text_, hit, style_.Highlight); break;
      case Format::Json: AppendJson(text_, hit); break;
    }
    if (style_.PageRows == 0 || pager_.Running() || paged_) {
      out_.Bytes(text_.data(), text_.size() - 1);
      out_.EndLine();
      return;
    }
    // Held back until it is clear whether the lines fit the screen (one
    // row stays for the shell's prompt).
    pending_ += text_;
    if (++pending_lines_ < size_t(style_.PageRows)) return;
    paged_ = true;
    out_.Flush();
    pager_.Start();
    out_.Bytes(pending_.data(), pending_.size());
    pending_.clear();
  }

  Matcher& matcher_;
  Searcher& searcher_;
  Output& out_;
  Style style_;
  uint64_t limit_;
  bool file_order_;
  uint64_t found_ = 0, printed_ = 0, seen_ = 0;
  uint8_t best_ = kRanks;
  suggest::Suggester* suggester_ = nullptr;
  bool need_term_hit_ = false;
  RankedHits ranked_;
  Batch batches_[2];
  BatchRanker ranker_;  // after the batches: it stops before they go
  int current_ = 0;       // the batch being filled
  bool ranking_ = false;  // the other one is with the ranker
  bool more_ = true;
  std::string held_, text_, pending_;
  size_t pending_lines_ = 0;
  bool paged_ = false;
  Pager pager_;
};

// The hits of one range of a search in parts to the printing sink, their
// line numbers (JSON) counted from the file's start.
class PartOut : public RankedHits::Out {
 public:
  PartOut(PrintSink& to, bool numbered, bool converted, uint64_t linesBefore)
      : to_(to), numbered_(numbered), converted_(converted), before_(linesBefore) {}
  bool Line(const char* line, size_t length) override {
    if (converted_) return to_.Converted(line, length);
    if (!numbered_ || before_ == 0 || length < sizeof(uint64_t)) return to_.Line(line, length);
    uint64_t number;
    memcpy(&number, line, sizeof number);
    number += before_;
    held_.assign(reinterpret_cast<const char*>(&number), sizeof number);
    held_.append(line + sizeof number, length - sizeof number);
    return to_.Line(held_.data(), held_.size());
  }

 private:
  PrintSink& to_;
  bool numbered_, converted_;
  uint64_t before_;
  std::string held_;
};

// The entries that have a stem of the word as a term or a form, best
// first, at most kMost: for a word the dictionary lists as neither
// ("Kindern": child=Kind/ <children, Kinder>), the word without its last
// letter or two, when the dictionary itself knows the rest as a form or a
// term. A stemmer that asks no word list but the dictionary.
class StemSink : public LineSink {
 public:
  static constexpr size_t kMost = 20;
  StemSink(Matcher& matcher, Searcher& searcher, bool numbered)
      : matcher_(matcher), searcher_(searcher), numbered_(numbered) {}
  bool Hit(const char* line, size_t length, uint64_t) override {
    const uint8_t key = matcher_.RankOf(line, length);
    if (entry::GroupOfCode(key) > entry::Group::Term) return true;
    std::string kept;
    if (numbered_) {
      uint64_t number = searcher_.HitLine();
      kept.assign(reinterpret_cast<const char*>(&number), sizeof number);
    }
    kept.append(line, length);
    hits_.emplace_back(key, std::move(kept));
    // The best kMost in order of rank, then of the file.
    std::stable_sort(hits_.begin(), hits_.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    if (hits_.size() > kMost) hits_.pop_back();
    return true;
  }
  std::vector<std::string> Lines() const {
    std::vector<std::string> out;
    for (const auto& h : hits_) out.push_back(h.second);
    return out;
  }

 private:
  Matcher& matcher_;
  Searcher& searcher_;
  bool numbered_;
  std::vector<std::pair<uint8_t, std::string>> hits_;
};

// The stem's hits of a search in ranges, as StemSink keeps them: up to
// the first of a group below Term.
class StemOut : public RankedHits::Out {
 public:
  StemOut(const Matcher& matcher, bool numbered, uint64_t linesBefore,
          std::vector<std::string>& lines)
      : matcher_(matcher), numbered_(numbered), before_(linesBefore), lines_(lines) {}
  bool Line(const char* line, size_t length) override {
    const size_t skip = numbered_ ? sizeof(uint64_t) : 0;
    if (length < skip ||
        entry::GroupOfCode(matcher_.RankOf(line + skip, length - skip)) > entry::Group::Term)
      return false;
    std::string kept(line, length);
    if (numbered_) {
      uint64_t number;
      memcpy(&number, line, sizeof number);
      number += before_;
      memcpy(&kept[0], &number, sizeof number);
    }
    lines_.push_back(std::move(kept));
    return true;
  }

 private:
  const Matcher& matcher_;
  bool numbered_;
  uint64_t before_;
  std::vector<std::string>& lines_;
};

// The dictionary path the configuration names (its first line, at most 40
// characters, as the screen reads it), as a host path; "" with message set
// on failure.
std::string ConfiguredDictionary(std::string& message) {
  ShortString<40> line;
  line.Len = 0;
  if (ReadConfiguration(line) != 0) {
    std::string places;
    for (const std::string& folder : DataFolders())
      places += (places.empty() ? "" : ", ") + (folder == "." ? std::string("./") : folder + "/");
    message = "Die Datei ZEM.CFG wurde nicht gefunden (gesucht in " + places +
              "); -d DATEI nennt ein Wörterbuch direkt.";
    return "";
  }
  std::string path = HostPathForReading(std::string(line.Text, line.Len).c_str());
  if (path.empty()) {
    std::string folder = ConfigurationFolder().empty() ? "." : ConfigurationFolder();
    message = "Die erste Zeile von " + folder + "/ZEM.CFG nennt kein Wörterbuch.";
  }
  return path;
}

}  // namespace

int OneShotMain(int argc, char** argv) {
  KeepStandardDescriptors();
  // Large blocks always come from and go back to the system: with the
  // search in ranges each thread has a heap of its own, where a freed long
  // line's block would otherwise stay.
  mallopt(M_MMAP_THRESHOLD, 512 * 1024);
  MatchOptions match;
  std::string dictionary;
  bool dictionaryGiven = false, fileOrder = false;
  uint64_t limit = 0;
  enum { kAuto, kAlways, kNever } color = kAuto;
  enum { kExact = 256, kColor, kFileOrder, kRaw, kJson };
  bool raw = false, json = false;
  static const struct option kLong[] = {
      {"eng", no_argument, nullptr, 'e'},
      {"exact", no_argument, nullptr, kExact},
      {"dictionary", required_argument, nullptr, 'd'},
      {"color", optional_argument, nullptr, kColor},
      {"colour", optional_argument, nullptr, kColor},
      {"file-order", no_argument, nullptr, kFileOrder},
      {"raw", no_argument, nullptr, kRaw},
      {"json", no_argument, nullptr, kJson},
      {"help", no_argument, nullptr, 'h'},
      {"version", no_argument, nullptr, 'V'},
      {nullptr, 0, nullptr, 0},
  };
  opterr = 0;
  optind = 1;
  for (int opt; (opt = getopt_long(argc, argv, ":ed:n:hV", kLong, nullptr)) != -1;) {
    switch (opt) {
      case 'e': match.FromLineStart = true; break;
      case kExact: match.Exact = true; break;
      case kFileOrder: fileOrder = true; break;
      case kRaw: raw = true; break;
      case kJson: json = true; break;
      case 'd':
        dictionary = optarg;
        dictionaryGiven = true;
        if (dictionary.empty()) return Fail("-d braucht den Namen eines Wörterbuchs.");
        break;
      case 'n': {
        char* end = nullptr;
        errno = 0;
        unsigned long long n = strtoull(optarg, &end, 10);
        if (!*optarg || *end || errno || n == 0 || optarg[0] == '-')
          return Fail(std::string("-n braucht eine positive Zahl, nicht \"") + optarg + "\".");
        limit = uint64_t(n);
        break;
      }
      case kColor:
        if (!optarg || strcmp(optarg, "auto") == 0) color = kAuto;
        else if (strcmp(optarg, "always") == 0) color = kAlways;
        else if (strcmp(optarg, "never") == 0) color = kNever;
        else return Fail(std::string("--color kennt auto, always und never, nicht \"") + optarg + "\".");
        break;
      case 'h':
        if (!WriteAll(kHelp)) return Fail(std::string("Schreibfehler: ") + strerror(errno));
        return 0;
      case 'V': {
        std::string version = std::string("zem ") + ZEM_VERSION + "\n";
        if (!WriteAll(version.c_str())) return Fail(std::string("Schreibfehler: ") + strerror(errno));
        return 0;
      }
      case ':':
        return Fail(std::string("Die Option ") + argv[optind - 1] +
                    " braucht einen Wert. Hilfe: zem --help");
      default:
        return Fail(std::string("Unbekannte Option ") + argv[optind - 1] +
                    ". Hilfe: zem --help");
    }
  }
  if (optind == argc && fileOrder && argc == 2) {
    // "zem --file-order": the search screen, with the hits in file order.
    Lookup.FileOrder = true;
    return kRunScreen;
  }
  std::string typed;
  for (int i = optind; i < argc; ++i) typed += (typed.empty() ? "" : " ") + std::string(argv[i]);
  if (typed.empty()) return Fail("Kein Suchwort. Hilfe: zem --help");
  std::string word;
  match.MatchNothing = !Utf8ToCp437Word(typed, word);
  // Checked on the decoded word: an overlong form is no line break.
  if (typed.find_first_of("\r\n") != std::string::npos ||
      word.find_first_of("\r\n") != std::string::npos)
    return Fail("Ein Suchwort steht auf einer Zeile: es darf keinen Zeilenwechsel enthalten.");

  std::string message;
  std::string path = dictionaryGiven ? dictionary : ConfiguredDictionary(message);
  if (path.empty()) return Fail(message);
  // The dictionary is an ordinary file (a FIFO or a device would block, or
  // never end); only "-d -" reads standard input, whatever it is.
  const bool fromStdin = dictionaryGiven && path == "-";
  int fd = fromStdin ? 0 : OpenOrdinaryForReading(path.c_str());
  if (fd < 0) return Fail("Wörterbuch " + path + ": " + OpenErrorText(errno));
  const bool terminal = isatty(1);
  PrintSink::Style style;
  style.Form = json ? Format::Json : raw || !terminal ? Format::Raw : Format::Readable;
  style.Highlight = style.Form != Format::Json &&
                    (color == kAlways || (color == kAuto && terminal && !getenv("NO_COLOR")));
  style.PageRows = terminal ? TerminalRows(1) : 0;
  // A UTF-8 list (trans-de-en itself, or English=German in UTF-8) is read
  // through the converter; its first bytes tell.
  const listkind::ListKind kind = fromStdin ? listkind::ListKind::Cp437 : listkind::DetectFile(fd);
  listkind::ListInput converted;
  const int in = converted.Start(fd, kind);
  if (in < 0) return Fail("Wörterbuch " + path + ": " + strerror(errno));
  Matcher matcher(word, match);
  Output out;
  Searcher searcher(matcher);
  searcher.CountLines(json);
  PrintSink sink(matcher, searcher, out, style, limit, fileOrder);
  // Nothing found, or, for a plain word (no idiom, no mode that compares
  // otherwise), no entry has it as a term or a form: the nearest terms may
  // be what was meant. They are gathered during the search, while it may
  // still need them. When the nearest is the word without an ending
  // ("Kindern": Kinder), its entries come first; otherwise standard error
  // names the nearest terms.
  const bool plain = !match.Exact && !match.FromLineStart && !fileOrder &&
                     typed.find_first_of("=/_") == std::string::npos;
  const bool suggesting = !match.MatchNothing;
  const std::string term = entry::TermOfWord(word);
  suggest::Suggester suggester(term);
  // An ordinary CP437 file of some size is searched in ranges at the same
  // time; a pipe, the converter's output and the file order in one pass.
  size_t parts = 1;
  struct stat st;
  if (!fromStdin && !fileOrder && kind == listkind::ListKind::Cp437 && fstat(fd, &st) == 0 &&
      S_ISREG(st.st_mode))
    parts = rangesearch::PartsFor(uint64_t(st.st_size));
  std::unique_ptr<rangesearch::RangeSearch> ranged;
  std::vector<uint64_t> bounds;
  uint64_t found = 0;
  entry::Group bestGroup = entry::Group::Elsewhere;
  bool suggestionsNeeded = false;
  if (parts > 1) {
    rangesearch::Request request;
    request.Limit = limit;
    request.Numbered = json;
    request.Utf8Lines = sink.Straight();
    request.Suggest = suggesting && suggester.Suggests();
    request.SuggestWord = term;
    request.NeedTermHit = plain;
    ranged.reset(new rangesearch::RangeSearch(matcher, request));
    bounds = rangesearch::Split(fd, uint64_t(st.st_size), parts);
    if (bounds.empty() || !ranged->Run(fd, bounds)) {
      const int e = errno;
      ranged.reset();
      // Memory for the ranges ran out: one pass needs less and gives the
      // same.
      if (e != ENOMEM) {
        close(fd);
        return Fail("Lesefehler in " + path + ": " + OpenErrorText(e));
      }
    } else {
      found = ranged->Found();
      bestGroup = ranged->Best();
      suggestionsNeeded = suggesting && (found == 0 || (plain && bestGroup > entry::Group::Term));
    }
  }
  if (!ranged) {
    if (suggesting) sink.SuggestWith(&suggester, plain);
    const SearchSummary summary = searcher.Run(in, sink);
    converted.Stop();
    if (summary.Error != 0) {
      if (!fromStdin) close(fd);
      return Fail("Lesefehler in " + path + ": " + OpenErrorText(summary.Error));
    }
    found = sink.Found();
    bestGroup = sink.Best();
    suggestionsNeeded = suggesting && (found == 0 || (plain && bestGroup > entry::Group::Term));
  }
  std::vector<std::string> best;
  const suggest::Suggester* nearest = ranged ? ranged->Suggestions() : &suggester;
  if (suggestionsNeeded && nearest) best = nearest->Best();
  bool stemmed = false;
  for (const std::string& nearest : best) {
    if (!plain || typed.find(' ') != std::string::npos) break;
    const std::string stem = suggest::Fold(nearest.data(), nearest.size());
    const std::string folded = suggest::Fold(word.data(), word.size());
    if (stem.size() >= 4 && stem.size() + 2 >= folded.size() && stem.size() < folded.size() &&
        folded.compare(0, stem.size(), stem) == 0 && lseek(fd, 0, SEEK_SET) == 0) {
      Matcher stemMatcher(nearest, match);
      std::vector<std::string> lines;
      bool searched = false;
      if (ranged) {
        // In ranges as the search was: the best kMost, of them those of
        // group Term or better.
        rangesearch::Request request;
        request.Limit = StemSink::kMost;
        request.Numbered = json;
        rangesearch::RangeSearch stems(stemMatcher, request);
        if (stems.Run(fd, bounds)) {
          std::vector<StemOut> outs;
          std::vector<RankedHits::Out*> to;
          outs.reserve(stems.Parts());
          for (size_t k = 0; k < stems.Parts(); ++k) {
            outs.emplace_back(stemMatcher, json, stems.LinesBefore(k), lines);
            to.push_back(&outs.back());
          }
          if (!stems.ForEach(to.data())) lines.clear();
          searched = true;
        } else {
          searched = errno != ENOMEM;  // with less memory in one pass
        }
      }
      if (!searched) {
        Searcher stemSearcher(stemMatcher);
        stemSearcher.CountLines(json);
        StemSink stems(stemMatcher, stemSearcher, json);
        listkind::ListInput again;
        const int stemIn = again.Start(fd, kind);
        if (stemIn >= 0 && stemSearcher.Run(stemIn, stems).Error == 0) lines = stems.Lines();
      }
      if (!lines.empty()) {
        sink.PrintFirst(lines);
        stemmed = true;
      }
      break;
    }
  }
  if (ranged) {
    // The hits of the ranges, in the order one pass would give them.
    std::vector<PartOut> outs;
    std::vector<RankedHits::Out*> to;
    outs.reserve(ranged->Parts());
    for (size_t k = 0; k < ranged->Parts(); ++k) {
      outs.emplace_back(sink, json, sink.Straight(), ranged->LinesBefore(k));
      to.push_back(&outs.back());
    }
    if (!ranged->ForEach(to.data())) return Fail(std::string("Zwischenspeicher: ") + strerror(errno));
  }
  if (!sink.Finish()) return Fail(std::string("Zwischenspeicher: ") + strerror(errno));
  out.Flush();
  // A pager the user quit early takes no more lines: that is no failure.
  const bool paged = sink.ThePager().Running();
  sink.ThePager().Finish();
  if (out.Failed() && !(paged && out.Error() == EPIPE))
    return Fail(std::string("Schreibfehler: ") + strerror(out.Error()));
  if (!stemmed && !best.empty()) {
    std::string text = "Meinten Sie: ";
    for (size_t i = 0; i < best.size(); ++i) {
      std::string shown = best[i];
      for (char& c : shown)
        if (c == '_') c = ' ';
      std::vector<char> utf8(3 * shown.size() + 1);
      text += (i ? ", " : "") +
              std::string(utf8.data(), Cp437ToUtf8(utf8.data(), shown.data(), shown.size()));
    }
    fprintf(stderr, "%s?\n", text.c_str());
  }
  if (!fromStdin) close(fd);
  return found > 0 || stemmed ? 0 : 1;
}

}  // namespace oneshot

// The entry from main (platform/posix/main.cpp) when zem has arguments.
// A negative value: no word, the screen runs.
int CommandLineMain(int argc, char** argv) {
  try {
    return oneshot::OneShotMain(argc, argv);
  } catch (const std::bad_alloc&) {
    return oneshot::Fail("Nicht genug Arbeitsspeicher.");
  }
}

}  // namespace zem
