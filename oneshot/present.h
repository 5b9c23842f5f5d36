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
#include "core/cp437text.h"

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

// $PAGER ("less -FRX" when unset or empty) on standard output: Start
// makes descriptor 1 the pager's input; Finish closes it and waits for the
// pager. A pager that ends early (the user quit it) makes writes fail with
// EPIPE, which is no failure then.
class Pager {
 public:
  ~Pager() { Finish(); }
  bool Start();
  void Finish();
  bool Running() const { return child_ > 0; }

 private:
  long child_ = -1;
  int terminal_ = -1;  // the terminal, for after the pager
};

// The rows of the terminal on fd, or 24.
int TerminalRows(int fd);

}  // namespace oneshot
}  // namespace zem
