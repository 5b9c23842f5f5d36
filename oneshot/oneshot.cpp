#include "oneshot/oneshot.h"

#include <errno.h>
#include <fcntl.h>
#include <getopt.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <sys/socket.h>

#include <queue>
#include <thread>

#include "core/config.h"
#include "core/entry.h"
#include "core/listkind.h"
#include "core/suggest.h"
#include "oneshot/match.h"
#include "oneshot/present.h"
#include "platform/posix/paths.h"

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
    "  -n N                    höchstens N Treffer ausgeben\n"    "      --raw               die Zeilen des Wörterbuchs auch auf dem Terminal\n"
    "      --json              je Treffer ein JSON-Objekt: beide Seiten, Merkmale,\n"
    "                          Formen, Rangstufe, Zeilennummer\n"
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

int Fail(const std::string& message) {
  fprintf(stderr, "zem: %s\n", message.c_str());
  return 2;
}

// The texts the screen shows for a file that cannot be read.
std::string OpenErrorText(int e) {
  switch (e) {
    case ENOENT: return "Datei nicht gefunden.";
    case ENOTDIR: case ENAMETOOLONG: case ELOOP: return "Suchweg nicht gefunden.";
    case EMFILE: case ENFILE: return "Zuviele Dateien geöffnet.";
    case EACCES: case EPERM: case EISDIR: return "Dateizugriff verweigert.";
  }
  return strerror(e);
}

// Reads a dictionary block by block and hands out the lines that match
// (lines end at CR, LF or CR LF; a Ctrl-Z at the very end is the DOS
// end-of-text mark). Each block's complete lines are folded at once and the
// folded word is looked for in them, so the work per byte is one fold and
// one substring search. Memory: the block (and the longest line). Blocks
// of 256 KB: the block and the kernel's copy into it stay in the level-2
// cache, which makes larger ones slower.
class Scanner {
 public:
  static constexpr size_t kLongestLine = 16u << 20;

  Scanner(int fd, Matcher& matcher, const MatchOptions& options)
      : fd_(fd), matcher_(matcher), options_(options), block_(1 << 18) {}

  // Calls hit(line, length, number) for every matching line, in file
  // order (number: the line's number from 1 with CountLines, else 0); false
  // on a read error (errno set).
  template <typename Hit>
  bool Run(Hit&& hit) {
    size_t kept = 0;  // bytes of an unfinished line at the block's start
    bool skipping = false;  // dropping the rest of an overlong line
    for (;;) {
      if (kept == block_.size()) {
        if (block_.size() < kLongestLine) {
          block_.resize(block_.size() * 2);
        } else {
          // A line this long is no dictionary entry: its first part is
          // searched, the rest skipped (a device without line ends cannot
          // make the block grow without bound).
          Lines(block_.data(), kept, hit);
          if (stop_) return true;
          kept = 0;
          skipping = true;
        }
      }
      ssize_t n = read(fd_, block_.data() + kept, block_.size() - kept);
      if (n < 0) {
        if (errno == EINTR) continue;
        return false;
      }
      size_t filled = kept + size_t(n);
      if (skipping) {
        const char* p = block_.data();
        size_t end = 0;
        while (end < filled && !IsEnd(p[end])) ++end;
        if (end == filled) {
          kept = 0;
          if (n == 0) return true;
          continue;
        }
        skipping = false;
        memmove(block_.data(), p + end, filled - end);
        filled -= end;
      }
      if (n == 0) {
        if (filled > 0 && block_[filled - 1] == '\x1A') --filled;
        Lines(block_.data(), filled, hit);
        return true;
      }
      size_t complete = filled;
      while (complete > 0 && !IsEnd(block_[complete - 1])) --complete;
      Lines(block_.data(), complete, hit);
      if (stop_) return true;
      kept = filled - complete;
      memmove(block_.data(), block_.data() + complete, kept);
    }
  }
  void Stop() { stop_ = true; }
  void CountLines() { count_lines_ = true; }

 private:
  static bool IsEnd(char c) { return c == '\r' || c == '\n'; }

  // The line ends in [counted_, to) of the text Lines() is at: LF, CR LF
  // and a lone CR each end one line.
  void CountTo(const char* to) {
    for (const char* p = counted_; p < to; ++p) {
      if (*p == '\n') {
        if (!after_cr_) ++lines_;
        after_cr_ = false;
      } else {
        after_cr_ = *p == '\r';
        lines_ += after_cr_;
      }
    }
    if (to > counted_) counted_ = to;
  }
  template <typename Hit>
  void Deliver(Hit& hit, const char* line, size_t length) {
    uint64_t number = 0;
    if (count_lines_) {
      CountTo(line);
      number = lines_ + 1;
    }
    hit(line, length, number);
  }

  // The lines of [text, text + n), which ends at a line end or the file's end.
  template <typename Hit>
  void Lines(const char* text, size_t n, Hit& hit) {
    counted_ = text;
    LinesOf(text, n, hit);
    if (count_lines_) CountTo(text + n);
  }
  template <typename Hit>
  void LinesOf(const char* text, size_t n, Hit& hit) {
    if (!planned_) Plan(text, n);
    if (anchors_ != 0) {
      // Blocks differ (the list is sorted: the H block is full of H): once
      // a block shows more candidates than pay, its rest is folded whole.
      size_t limit = size_t(kWorthIt * double(n) / line_length_) + 16;
      size_t done = AnchoredLines(text, n, hit, limit);
      if (done == n || stop_) return;
      text += done;
      n -= done;
    }
    const char* hay = text;
    size_t length = n;
    if (!options_.Exact) {
      if (folded_size_ < 2 * n) {
        folded_size_ = 2 * n;
        folded_.reset(new char[folded_size_]);
      }
      length = matcher_.FoldBlock(text, n, folded_.get(), expansions_);
      hay = folded_.get();
    }
    const std::string& word = matcher_.FoldedWord();
    size_t from = 0;
    while (!stop_ && from < length) {
      const char* found = static_cast<const char*>(
          memmem(hay + from, length - from, word.data(), word.size()));
      if (!found) break;
      size_t at = size_t(found - hay);
      size_t lineEnd = at;  // in the searched text
      while (lineEnd < length && !IsEnd(hay[lineEnd])) ++lineEnd;
      from = lineEnd;
      if (options_.FromLineStart && at > 0 && !IsEnd(hay[at - 1])) {
        // not at the line start: the line may still begin with the word
        size_t start = at;
        while (start > 0 && !IsEnd(hay[start - 1])) --start;
        if (lineEnd - start < word.size() || memcmp(hay + start, word.data(), word.size()) != 0)
          continue;
        at = start;
      }
      size_t raw = at;
      if (!options_.Exact)
        raw = at - size_t(std::upper_bound(expansions_.begin(), expansions_.end(), uint32_t(at)) -
                          expansions_.begin());
      size_t first = raw, last = raw;
      while (first > 0 && !IsEnd(text[first - 1])) --first;
      while (last < n && !IsEnd(text[last])) ++last;
      Deliver(hit, text + first, last - first);
    }
  }

  // Whether folding the whole text is worth it: when one byte (or one pair
  // of neighbouring bytes) that every matching line holds is rare in the
  // dictionary (a rare word, or one that occurs nowhere), only the lines
  // holding it are folded and tested. The anchor is chosen on the first
  // block; whether it pays is seen anew in every block.
  void Plan(const char* text, size_t n) {
    planned_ = true;
    size_t sample = n < (64u << 10) ? n : (64u << 10);
    uint64_t counts[256] = {0};
    std::vector<uint32_t> bigrams(65536, 0);
    for (size_t i = 0; i < sample; ++i) {
      ++counts[uint8_t(text[i])];
      if (i + 1 < sample) ++bigrams[size_t(uint8_t(text[i])) * 256 + uint8_t(text[i + 1])];
    }
    uint64_t lines = 1 + (counts['\n'] > counts['\r'] ? counts['\n'] : counts['\r']);
    line_length_ = double(sample) / double(lines);
    double share = 1;
    std::vector<uint8_t> anchors = matcher_.AnchorBytes(counts, share);
    double perLine = anchors.empty() ? 1e9 : share * double(sample) / double(lines);
    uint8_t first[2], second[2];
    uint64_t pairs = 0;
    bool pair = matcher_.AnchorPair(bigrams, first, second, pairs);
    double pairPerLine = pair ? double(pairs) / double(lines) : 1e9;
    // Byte for byte, memmem over the raw block is hard to beat unless the
    // anchor is really rare.
    const double bar = options_.Exact ? kWorthIt / 3 : 2 * kWorthIt;
    if (pair && pairPerLine < perLine && pairPerLine <= bar) {
      anchors_ = kPairAnchor;
      anchor_[0] = first[0];
      anchor_[1] = first[1];
      anchor_[2] = second[0];
      anchor_[3] = second[1];
    } else if (!anchors.empty() && perLine <= bar) {
      anchors_ = int(anchors.size());
      for (int k = 0; k < 4; ++k) anchor_[k] = anchors[size_t(k < anchors_ ? k : 0)];
    }
  }

#if defined(__x86_64__)
  // AVX2, 64 bytes a step: the same searches as FindPair and FindAnchor
  // up to where fewer bytes are left; they do the rest.
  __attribute__((target("avx2"))) size_t WideFind(const char* text, size_t p,
                                                  size_t n, bool pair) const {
    const __m256i a0 = _mm256_set1_epi8(char(anchor_[0])), a1 = _mm256_set1_epi8(char(anchor_[1]));
    const __m256i a2 = _mm256_set1_epi8(char(anchor_[2])), a3 = _mm256_set1_epi8(char(anchor_[3]));
    // No lambdas here: they would not be compiled for AVX2.
    for (; p + 65 <= n; p += 64) {
      const __m256i* at = reinterpret_cast<const __m256i*>(text + p);
      __m256i v = _mm256_loadu_si256(at), u = _mm256_loadu_si256(at + 1);
      __m256i x = _mm256_or_si256(_mm256_cmpeq_epi8(v, a0), _mm256_cmpeq_epi8(v, a1));
      __m256i y = _mm256_or_si256(_mm256_cmpeq_epi8(u, a0), _mm256_cmpeq_epi8(u, a1));
      if (pair) {
        const __m256i* next = reinterpret_cast<const __m256i*>(text + p + 1);
        v = _mm256_loadu_si256(next);
        u = _mm256_loadu_si256(next + 1);
        x = _mm256_and_si256(x, _mm256_or_si256(_mm256_cmpeq_epi8(v, a2), _mm256_cmpeq_epi8(v, a3)));
        y = _mm256_and_si256(y, _mm256_or_si256(_mm256_cmpeq_epi8(u, a2), _mm256_cmpeq_epi8(u, a3)));
      } else {
        x = _mm256_or_si256(x, _mm256_or_si256(_mm256_cmpeq_epi8(v, a2), _mm256_cmpeq_epi8(v, a3)));
        y = _mm256_or_si256(y, _mm256_or_si256(_mm256_cmpeq_epi8(u, a2), _mm256_cmpeq_epi8(u, a3)));
      }
      if (_mm256_testz_si256(_mm256_or_si256(x, y), _mm256_or_si256(x, y))) continue;
      uint64_t mask = uint32_t(_mm256_movemask_epi8(x)) |
                      uint64_t(uint32_t(_mm256_movemask_epi8(y))) << 32;
      return p + size_t(__builtin_ctzll(mask));
    }
    return pair ? FindPair(text, p, n, false) : FindAnchor(text, p, n, false);
  }
  const bool wide_ = __builtin_cpu_supports("avx2");
#endif

  // The first byte of the first anchor pair in text[p, n), or n.
  size_t FindPair(const char* text, size_t p, size_t n, bool wide = true) const {
#if defined(__x86_64__)
    if (wide && wide_) return WideFind(text, p, n, true);
#endif
#if defined(__SSE2__)
    const __m128i f0 = _mm_set1_epi8(char(anchor_[0])), f1 = _mm_set1_epi8(char(anchor_[1]));
    const __m128i s0 = _mm_set1_epi8(char(anchor_[2])), s1 = _mm_set1_epi8(char(anchor_[3]));
    for (; p + 17 <= n; p += 16) {
      __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + p));
      __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + p + 1));
      __m128i m = _mm_and_si128(_mm_or_si128(_mm_cmpeq_epi8(v, f0), _mm_cmpeq_epi8(v, f1)),
                                _mm_or_si128(_mm_cmpeq_epi8(w, s0), _mm_cmpeq_epi8(w, s1)));
      if (int mask = _mm_movemask_epi8(m)) return p + size_t(__builtin_ctz(unsigned(mask)));
    }
#endif
    for (; p + 1 < n; ++p) {
      uint8_t a = uint8_t(text[p]), b = uint8_t(text[p + 1]);
      if ((a == anchor_[0] || a == anchor_[1]) && (b == anchor_[2] || b == anchor_[3])) return p;
    }
    return n;
  }

  // The first anchor byte in text[p, n), or n.
  size_t FindAnchor(const char* text, size_t p, size_t n, bool wide = true) const {
#if defined(__x86_64__)
    if (wide && wide_) return WideFind(text, p, n, false);
#endif
#if defined(__SSE2__)
    const __m128i a0 = _mm_set1_epi8(char(anchor_[0])), a1 = _mm_set1_epi8(char(anchor_[1]));
    const __m128i a2 = _mm_set1_epi8(char(anchor_[2])), a3 = _mm_set1_epi8(char(anchor_[3]));
    for (; p + 16 <= n; p += 16) {
      __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + p));
      __m128i m = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, a0), _mm_cmpeq_epi8(v, a1)),
                               _mm_or_si128(_mm_cmpeq_epi8(v, a2), _mm_cmpeq_epi8(v, a3)));
      if (int mask = _mm_movemask_epi8(m)) return p + size_t(__builtin_ctz(unsigned(mask)));
    }
#endif
    for (; p < n; ++p) {
      uint8_t b = uint8_t(text[p]);
      if (b == anchor_[0] || b == anchor_[1] || b == anchor_[2] || b == anchor_[3]) return p;
    }
    return n;
  }

  // Testing a candidate line costs about as much as folding six lines.
  static constexpr double kWorthIt = 0.15;

  // Tests the lines holding an anchor, up to limit of them; returns where
  // it stopped (n when done; else a line end or 0, from where the caller
  // goes on).
  template <typename Hit>
  size_t AnchoredLines(const char* text, size_t n, Hit& hit, size_t limit) {
    size_t p = 0;  // always at a line start or a line end
    for (size_t tested = 0; !stop_; ++tested) {
      if (tested == limit) return p;
      size_t q = anchors_ == kPairAnchor ? FindPair(text, p, n) : FindAnchor(text, p, n);
      if (q == n) return n;
      size_t first = q, last = q;
      while (first > p && !IsEnd(text[first - 1])) --first;
      while (last < n && !IsEnd(text[last])) ++last;
      if (matcher_.Matches(text + first, last - first)) Deliver(hit, text + first, last - first);
      p = last;
    }
    return n;
  }

  int fd_;
  Matcher& matcher_;
  MatchOptions options_;
  bool planned_ = false;
  static constexpr int kPairAnchor = -1;
  int anchors_ = 0;  // 0: fold whole blocks; 1-4 anchor bytes; or a pair
  double line_length_ = 40;  // bytes a line, on average
  uint8_t anchor_[4] = {0, 0, 0, 0};
  std::vector<char> block_;
  std::unique_ptr<char[]> folded_;  // not a string: no clearing per block
  size_t folded_size_ = 0;
  std::vector<uint32_t> expansions_;
  bool stop_ = false;
  bool count_lines_ = false;
  const char* counted_ = nullptr;  // line ends before it are in lines_
  uint64_t lines_ = 0;
  bool after_cr_ = false;
};

// The hits kept for the ranking, in the order of entry::RankKey and then
// of the file: with a limit the best that many; without one, every group
// up to a budget, beyond which a group is found again in a further pass
// over the file (in file order then).
struct Kept {
  entry::RankKey Key;
  uint64_t Seq = 0;
  uint64_t Number = 0;
  std::string Line;
  bool operator<(const Kept& o) const {
    if (Key < o.Key) return true;
    if (o.Key < Key) return false;
    return Seq < o.Seq;
  }
};

class Ranking {
 public:
  static constexpr size_t kBudget = 8u << 20;  // bytes per group

  Ranking(size_t limit, bool seekable) : limit_(limit), seekable_(seekable) {}

  void Add(const entry::RankKey& key, const char* line, size_t length, uint64_t number) {
    ++found_;
    if (key.Rank < best_) best_ = key.Rank;
    int g = int(key.Rank);
    if (limit_ == 0 && overflow_[g]) return;
    Kept kept{key, seq_++, number, std::string(line, length)};
    if (limit_ != 0) {
      if (best_kept_.size() == limit_ && !(kept < best_kept_.top())) return;
      best_kept_.push(std::move(kept));
      if (best_kept_.size() > limit_) best_kept_.pop();
      return;
    }
    kept_bytes_[g] += length;
    if (seekable_ && kept_bytes_[g] > kBudget) {
      overflow_[g] = true;
      std::vector<Kept>().swap(groups_[g]);
      return;
    }
    groups_[g].push_back(std::move(kept));
  }

  uint64_t Found() const { return found_; }
  entry::Group Best() const { return best_; }
  bool Overflowed(int group) const { return overflow_[group]; }
  // The kept hits of a group in order (with a limit: all of them, as group 0).
  std::vector<Kept> Group(int group) {
    std::vector<Kept> out;
    if (limit_ != 0) {
      if (group != 0) return out;
      while (!best_kept_.empty()) {
        out.push_back(best_kept_.top());
        best_kept_.pop();
      }
    } else {
      out.swap(groups_[group]);
    }
    std::sort(out.begin(), out.end());
    return out;
  }

 private:
  size_t limit_;
  bool seekable_;
  uint64_t found_ = 0, seq_ = 0;
  entry::Group best_ = entry::Group::Elsewhere;
  std::priority_queue<Kept> best_kept_;  // the worst on top
  std::vector<Kept> groups_[entry::kGroups];
  size_t kept_bytes_[entry::kGroups] = {};
  bool overflow_[entry::kGroups] = {};
};

// A UTF-8 list read through a converter: a thread reads the list and
// writes its entries into a socket that the search reads like a file.
class ConvertedInput {
 public:
  ~ConvertedInput() { Stop(); }
  // The descriptor to read the entries from, or -1.
  int Start(int fd, listkind::ListKind kind) {
    int pair[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) return -1;
    read_ = pair[0];
    write_ = pair[1];
    thread_ = std::thread([this, fd, kind]() { Run(fd, kind); });
    return read_;
  }
  void Stop() {
    if (read_ >= 0) close(read_);  // a writer still at work gets EPIPE
    read_ = -1;
    if (thread_.joinable()) thread_.join();
  }

 private:
  void Run(int fd, listkind::ListKind kind) {
    std::vector<char> block(1 << 18);
    std::string out;
    size_t kept = 0;
    bool ok = true;
    for (;;) {
      if (kept == block.size()) block.resize(block.size() * 2);
      ssize_t n = read(fd, block.data() + kept, block.size() - kept);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) break;
      size_t filled = kept + size_t(n), complete = filled;
      if (n > 0)
        while (complete > 0 && block[complete - 1] != '\n' && block[complete - 1] != '\r')
          --complete;
      out.clear();
      listkind::Convert(kind, block.data(), complete, out);
      for (size_t done = 0; ok && done < out.size();) {
        ssize_t w = send(write_, out.data() + done, out.size() - done, MSG_NOSIGNAL);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) ok = false;
        else done += size_t(w);
      }
      if (n == 0 || !ok) break;
      kept = filled - complete;
      memmove(block.data(), block.data() + complete, kept);
    }
    close(write_);
  }
  int read_ = -1, write_ = -1;
  std::thread thread_;
};

// The lines of [text, text + n) to the suggester (lines end at LF or CR).
void OfferText(const char* text, size_t n, suggest::Suggester& suggester) {
  const char* end = text + n;
  while (text < end) {
    const char* lf = static_cast<const char*>(memchr(text, '\n', size_t(end - text)));
    const char* stop = lf ? lf : end;
    // CR LF, or lines ended by CR alone
    for (const char* line = text; line < stop;) {
      const char* cr = static_cast<const char*>(memchr(line, '\r', size_t(stop - line)));
      const char* e = cr ? cr : stop;
      if (e > line) suggester.Offer(line, size_t(e - line));
      line = e + 1;
    }
    text = stop + 1;
  }
}

// The lines that begin in [begin, end) of the file to the suggester; the
// part of a line before begin belongs to the range before.
bool OfferRange(int fd, off_t begin, off_t end, suggest::Suggester& suggester) {
  std::vector<char> block(1 << 18);
  size_t kept = 0;
  off_t at = begin;
  bool first = begin > 0;
  for (;;) {
    if (kept == block.size()) kept = 0;  // no entry is this long: dropped
    ssize_t n = pread(fd, block.data() + kept, block.size() - kept, at);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    at += n;
    size_t filled = kept + size_t(n), start = 0;
    if (first) {
      // Skip to the first line that begins in the range.
      while (start < filled && block[start] != '\n' && block[start] != '\r') ++start;
      if (start == filled && n > 0) {
        kept = 0;
        continue;
      }
      first = false;
    }
    // Lines from start up to the last line end in the block; a line that
    // begins at or beyond end is the next range's.
    size_t complete = filled;
    if (n > 0)
      while (complete > start && block[complete - 1] != '\n' && block[complete - 1] != '\r')
        --complete;
    off_t blockStart = at - off_t(filled);
    size_t limit = end - blockStart < off_t(complete) ? size_t(end - blockStart) : complete;
    // The lines beginning before limit, each to its end.
    size_t cut = limit;
    while (cut < complete && block[cut] != '\n' && block[cut] != '\r') ++cut;
    if (cut > start) OfferText(block.data() + start, cut - start, suggester);
    if (n == 0 || cut < complete || blockStart + off_t(complete) >= end) {
      if (n == 0 && filled > complete && blockStart + off_t(complete) < end)
        suggester.Offer(block.data() + complete, filled - complete);
      return true;
    }
    kept = filled - complete;
    memmove(block.data(), block.data() + complete, kept);
  }
}

// Every line of the list to the suggester: a CP437 file in parts read at
// the same time, a UTF-8 list through the converter.
bool OfferLines(int fd, listkind::ListKind kind, suggest::Suggester& suggester,
                const std::string& word) {
  if (kind != listkind::ListKind::Cp437) {
    if (lseek(fd, 0, SEEK_SET) < 0) return false;
    ConvertedInput converted;
    int in = converted.Start(fd, kind);
    if (in < 0) return false;
    std::string text;
    std::vector<char> block(1 << 18);
    for (;;) {
      ssize_t n = read(in, block.data(), block.size());
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return false;
      text.append(block.data(), size_t(n));
      size_t complete = text.size();
      if (n > 0)
        while (complete > 0 && text[complete - 1] != '\n' && text[complete - 1] != '\r') --complete;
      OfferText(text.data(), complete, suggester);
      text.erase(0, complete);
      if (n == 0) return true;
    }
  }
  struct stat st;
  if (fstat(fd, &st) != 0) return false;
  unsigned cores = std::thread::hardware_concurrency();
  size_t parts = cores < 2 ? 1 : cores < 4 ? cores : 4;
  if (st.st_size < (1 << 20)) parts = 1;
  std::vector<suggest::Suggester> each(parts, suggest::Suggester(word));
  std::vector<std::thread> threads;
  std::vector<char> ok(parts, 0);
  off_t step = st.st_size / off_t(parts);
  for (size_t k = 0; k < parts; ++k) {
    off_t begin = off_t(k) * step, end = k + 1 == parts ? st.st_size : begin + step;
    auto run = [&, k, begin, end]() { ok[k] = OfferRange(fd, begin, end, each[k]); };
    if (k + 1 == parts) run();
    else threads.emplace_back(run);
  }
  for (std::thread& t : threads) t.join();
  for (size_t k = 0; k < parts; ++k) {
    if (!ok[k]) return false;
    suggester.Merge(each[k]);
  }
  return true;
}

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
  MatchOptions match;
  std::string dictionary;
  size_t limit = 0;
  enum { kAuto, kAlways, kNever } color = kAuto;
  enum { kExact = 256, kColor, kRaw, kJson };
  bool raw = false, json = false;
  static const struct option kLong[] = {
      {"eng", no_argument, nullptr, 'e'},
      {"exact", no_argument, nullptr, kExact},
      {"dictionary", required_argument, nullptr, 'd'},
      {"color", optional_argument, nullptr, kColor},
      {"colour", optional_argument, nullptr, kColor},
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
      case kRaw: raw = true; break;
      case kJson: json = true; break;
      case 'd': dictionary = optarg; break;
      case 'n': {
        char* end = nullptr;
        errno = 0;
        unsigned long long n = strtoull(optarg, &end, 10);
        if (!*optarg || *end || errno || n == 0 || optarg[0] == '-')
          return Fail(std::string("-n braucht eine positive Zahl, nicht \"") + optarg + "\".");
        limit = size_t(n);
        break;
      }
      case kColor:
        if (!optarg || strcmp(optarg, "auto") == 0) color = kAuto;
        else if (strcmp(optarg, "always") == 0) color = kAlways;
        else if (strcmp(optarg, "never") == 0) color = kNever;
        else return Fail(std::string("--color kennt auto, always und never, nicht \"") + optarg + "\".");
        break;
      case 'h': fputs(kHelp, stdout); return 0;
      case 'V': printf("zem %s\n", ZEM_VERSION); return 0;
      case ':':
        return Fail(std::string("Die Option ") + argv[optind - 1] +
                    " braucht einen Wert. Hilfe: zem --help");
      default:
        return Fail(std::string("Unbekannte Option ") + argv[optind - 1] +
                    ". Hilfe: zem --help");
    }
  }
  std::string typed;
  for (int i = optind; i < argc; ++i) typed += (typed.empty() ? "" : " ") + std::string(argv[i]);
  if (typed.empty()) return Fail("Kein Suchwort. Hilfe: zem --help");
  if (typed.find_first_of("\r\n") != std::string::npos)
    return Fail("Ein Suchwort steht auf einer Zeile: es darf keinen Zeilenwechsel enthalten.");

  std::string message;
  std::string path = dictionary.empty() ? ConfiguredDictionary(message) : dictionary;
  if (path.empty()) return Fail(message);
  // The dictionary of the configuration must be an ordinary file (a FIFO or
  // a device there would block); -d may name anything readable, "-" is
  // standard input.
  int fd = path == "-" ? 0 : open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  struct stat st;
  if (fd > 0 && fstat(fd, &st) == 0 &&
      (S_ISDIR(st.st_mode) || (dictionary.empty() && !S_ISREG(st.st_mode)))) {
    close(fd);
    fd = -1;
    errno = EACCES;
  }
  if (fd > 0) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  if (fd < 0) return Fail("Wörterbuch " + path + ": " + OpenErrorText(errno));
  bool seekable = lseek(fd, 0, SEEK_CUR) >= 0;

  // A UTF-8 list (trans-de-en itself, or English=German in UTF-8) is read
  // through the converter; the kind shows in the list's first bytes.
  listkind::ListKind kind = listkind::ListKind::Cp437;
  if (seekable) {
    std::vector<char> head(1 << 16);
    ssize_t n = pread(fd, head.data(), head.size(), 0);
    if (n > 0) kind = listkind::Detect(head.data(), size_t(n));
  }
  ConvertedInput converted;
  int in = fd;
  if (kind != listkind::ListKind::Cp437) {
    in = converted.Start(fd, kind);
    if (in < 0) return Fail("Wörterbuch " + path + ": " + strerror(errno));
  }

  bool terminal = isatty(1);
  Format format = json ? Format::Json : raw || !terminal ? Format::Raw : Format::Readable;
  bool highlight = format != Format::Json &&
                   (color == kAlways || (color == kAuto && terminal && !getenv("NO_COLOR")));
  std::string word = Utf8ToCp437Word(typed);
  Matcher matcher(word, match);
  entry::Ranker ranker(word, matcher.FoldedWord(), [&matcher](const char* text, size_t n) {
    return matcher.Fold(text, n);
  });
  Presenter out(1, terminal, terminal ? TerminalRows(1) : 0);
  auto print = [&](const char* line, size_t length, uint64_t number, entry::Group group) {
    Hit hit;
    hit.Line = line;
    hit.Length = length;
    hit.Number = number;
    hit.Rank = group;
    if (highlight) hit.Spans = matcher.Spans(line, length);
    std::string& b = out.Buffer();
    switch (format) {
      case Format::Raw: AppendRaw(b, hit, highlight); break;
      case Format::Readable: AppendReadable(b, hit, highlight); break;
      case Format::Json: AppendJson(b, hit); break;
    }
    out.Wrote();
  };
  auto readError = [&]() { return Fail("Lesefehler in " + path + ": " + strerror(errno)); };

  Ranking ranking(limit, seekable && kind == listkind::ListKind::Cp437);
  {
    Scanner scanner(in, matcher, match);
    if (json) scanner.CountLines();
    bool ok = scanner.Run([&](const char* line, size_t length, uint64_t number) {
      ranking.Add(ranker.RankOf(line, length), line, length, number);
    });
    if (!ok) return readError();
  }
  converted.Stop();
  for (int group = 0; group < entry::kGroups && !out.Closed(); ++group) {
    if (ranking.Overflowed(group)) {
      // Too many to keep: this group is found again in its own pass.
      if (lseek(fd, 0, SEEK_SET) < 0) return readError();
      Scanner again(fd, matcher, match);
      if (json) again.CountLines();
      bool ok = again.Run([&](const char* line, size_t length, uint64_t number) {
        entry::RankKey key = ranker.RankOf(line, length);
        if (int(key.Rank) == group) print(line, length, number, key.Rank);
        if (out.Closed()) again.Stop();
      });
      if (!ok) return readError();
      continue;
    }
    for (const Kept& k : ranking.Group(group)) print(k.Line.data(), k.Line.size(), k.Number, k.Key.Rank);
  }
  if (!out.Finish()) return Fail(std::string("Schreibfehler: ") + strerror(errno));
  // Nothing found, or, for a plain word, no entry has it as a term or a
  // form: the nearest terms may be what was meant.
  bool plain = !match.Exact && !match.FromLineStart && typed.find_first_of("=/_") == std::string::npos;
  if (seekable && (ranking.Found() == 0 || (plain && ranking.Best() > entry::Group::Term))) {
    suggest::Suggester suggester(entry::TermOfWord(word));
    if (!OfferLines(fd, kind, suggester, entry::TermOfWord(word))) return readError();
    std::vector<std::string> best = suggester.Best();
    if (!best.empty()) {
      std::string text = "Meinten Sie: ";
      for (size_t i = 0; i < best.size(); ++i) {
        if (i) text += ", ";
        std::string term = best[i];
        for (char& c : term)
          if (c == '_') c = ' ';
        AppendCp437AsUtf8(text, term.data(), term.size());
      }
      fprintf(stderr, "%s?\n", text.c_str());
    }
  }
  if (fd > 0) close(fd);
  return ranking.Found() > 0 ? 0 : 1;
}

}  // namespace oneshot

// The entry from main (platform/posix/main.cpp) when zem has arguments.
int CommandLineMain(int argc, char** argv) { return oneshot::OneShotMain(argc, argv); }

}  // namespace zem
