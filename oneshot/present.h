// How the one-shot look-up writes its hits: the dictionary's own lines
// (--raw, and whenever standard output is no terminal, so scripts keep
// working), one readable entry a line on a terminal ("house — Haus {n}"),
// or one JSON object a line (--json); on a terminal through a pager when
// the hits fill more than the screen.
#pragma once
#include <stddef.h>
#include <stdint.h>

#include <string>
#include <utility>
#include <vector>

#include "core/entry.h"

namespace zem {
namespace oneshot {

enum class Format : uint8_t { Raw, Readable, Json };

struct Hit {
  const char* Line = nullptr;  // CP437, without line end
  size_t Length = 0;
  uint64_t Number = 0;  // line number in the dictionary, from 1; 0 unknown
  entry::Group Rank = entry::Group::Elsewhere;
  // Byte ranges of the line to highlight, in order, not overlapping.
  std::vector<std::pair<size_t, size_t>> Spans;
};

// One hit as a line of output (UTF-8, ending in "\n"). highlight: the spans
// in the colours of grep.
void AppendRaw(std::string& out, const Hit& hit, bool highlight);
void AppendReadable(std::string& out, const Hit& hit, bool highlight);
void AppendJson(std::string& out, const Hit& hit);

// The name of a ranking group in the JSON output ("term", "form", ...).
const char* GroupName(entry::Group group);

// Standard output, through $PAGER ("less -FRX" when unset or empty) once
// the text runs longer than the terminal's rows. Remembers a failed write;
// a pager that ends early (the user quit it) is no failure.
class Presenter {
 public:
  // fd: where the text goes; page: whether a pager may be started (a
  // terminal); rows: the terminal's height.
  Presenter(int fd, bool page, int rows);
  ~Presenter();
  std::string& Buffer() { return buf_; }
  // Call after appending a line or more.
  void Wrote();
  // Writes the rest and waits for the pager; false on a write failure
  // (errno set).
  bool Finish();
  // The pager ended: nothing more needs to be looked up.
  bool Closed() const { return closed_; }

 private:
  void StartPager();
  void Flush();
  int fd_;
  bool page_;
  size_t rows_;
  size_t lines_ = 0;
  std::string buf_;
  bool failed_ = false, closed_ = false, finished_ = false;
  int pager_ = -1;  // the pager's pipe
  long child_ = -1;
  int saved_errno_ = 0;
};

// The rows of the terminal on fd, or 24.
int TerminalRows(int fd);

}  // namespace oneshot
}  // namespace zem
