#include "oneshot/oneshot.h"

#include <errno.h>
#include <fcntl.h>
#include <getopt.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>

#include "core/config.h"
#include "core/matcher.h"
#include "core/ranking.h"
#include "core/searcher.h"
#include "lookup/state.h"
#include "oneshot/output.h"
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
    "aus, einen je Zeile: zuerst die, deren englischer oder deutscher Begriff das\n"
    "Wort selbst ist, dann die mit einem Begriff, der mit dem Wort beginnt, dann\n"
    "die übrigen. Mehrere Wörter werden mit Leerzeichen zu einem Suchwort.\n"
    "\n"
    "Ohne --exact gilt: ein klein geschriebenes Wort findet jede Schreibung\n"
    "(Haus, haus, HAUS), eines mit Großbuchstaben nur genau diese; ae, oe, ue, ss\n"
    "finden auch ä, ö, ü, ß und umgekehrt; ein Leerzeichen findet auch \"_\".\n"
    "\n"
    "Optionen:\n"
    "  -e, --eng               nur Einträge, die mit dem Wort beginnen\n"
    "      --exact             Byte für Byte vergleichen wie der Suchbildschirm\n"
    "  -d, --dictionary=DATEI  DATEI durchsuchen statt des Wörterbuchs aus ZEM.CFG\n"
    "                          (-d - liest die Standardeingabe)\n"
    "  -n N                    höchstens N Treffer ausgeben\n"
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
// so that no file this program opens takes their place.
void KeepStandardDescriptors() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    int null = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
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
// them in file order.
class PrintSink : public LineSink, public RankedHits::Out {
 public:
  PrintSink(Matcher& matcher, Output& out, bool highlight, uint64_t limit, bool fileOrder)
      : matcher_(matcher), out_(out), highlight_(highlight), limit_(limit),
        file_order_(fileOrder), ranked_(kRanks, limit) {}

  bool Hit(const char* line, size_t length, uint64_t) override {
    ++found_;
    if (file_order_) {
      Print(line, length);
      return limit_ == 0 || found_ < limit_;
    }
    RankKey key = RankKey(matcher_.RankOf(line, length));
    if (limit_ == 0 && key == 0) {
      // Nothing comes before the best rank: out at once.
      Print(line, length);
      return true;
    }
    return ranked_.Add(key, line, length);
  }
  bool Line(const char* line, size_t length) override {
    Print(line, length);
    return true;
  }
  // The kept hits, best first; false when the scratch file failed.
  bool Finish() { return !ranked_.Failed() && ranked_.ForEach(*this); }
  uint64_t Found() const { return found_; }

 private:
  void Print(const char* line, size_t length) {
    if (!highlight_) {
      out_.Text(line, length);
    } else {
      size_t at = 0;
      for (const auto& span : matcher_.Spans(line, length)) {
        out_.Text(line + at, span.first - at);
        out_.Bytes("\033[01;31m\033[K", 11);
        out_.Text(line + span.first, span.second - span.first);
        out_.Bytes("\033[m\033[K", 6);
        at = span.second;
      }
      out_.Text(line + at, length - at);
    }
    out_.EndLine();
  }

  Matcher& matcher_;
  Output& out_;
  bool highlight_;
  uint64_t limit_;
  bool file_order_;
  uint64_t found_ = 0;
  RankedHits ranked_;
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
  MatchOptions match;
  std::string dictionary;
  bool dictionaryGiven = false, fileOrder = false;
  uint64_t limit = 0;
  enum { kAuto, kAlways, kNever } color = kAuto;
  enum { kExact = 256, kColor, kFileOrder };
  static const struct option kLong[] = {
      {"eng", no_argument, nullptr, 'e'},
      {"exact", no_argument, nullptr, kExact},
      {"dictionary", required_argument, nullptr, 'd'},
      {"color", optional_argument, nullptr, kColor},
      {"colour", optional_argument, nullptr, kColor},
      {"file-order", no_argument, nullptr, kFileOrder},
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
  bool highlight = color == kAlways || (color == kAuto && isatty(1) && !getenv("NO_COLOR"));
  Matcher matcher(word, match);
  Output out;
  PrintSink sink(matcher, out, highlight, limit, fileOrder);
  Searcher searcher(matcher);
  const SearchSummary summary = searcher.Run(fd, sink);
  if (!fromStdin) close(fd);
  if (summary.Error != 0)
    return Fail("Lesefehler in " + path + ": " + OpenErrorText(summary.Error));
  if (!sink.Finish()) return Fail(std::string("Zwischenspeicher: ") + strerror(errno));
  out.Flush();
  if (out.Failed()) return Fail(std::string("Schreibfehler: ") + strerror(out.Error()));
  return sink.Found() > 0 ? 0 : 1;
}

}  // namespace oneshot

// The entry from main (platform/posix/main.cpp) when zem has arguments.
// A negative value: no word, the screen runs.
int CommandLineMain(int argc, char** argv) { return oneshot::OneShotMain(argc, argv); }

}  // namespace zem
