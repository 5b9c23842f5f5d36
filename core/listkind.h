// The kinds of word list the native programs read: the ZEM dictionary
// (English=German, CP437, what the DOS programs read), the same format in
// UTF-8, and trans-de-en's own "German :: English" lines (UTF-8, with "|"
// and ";" groups). The two UTF-8 kinds are turned into ZEM entries as they
// are read, so the search sees the one format. Host-only.
#pragma once
#include <stddef.h>

#include <string>
#include <thread>

namespace zem {
namespace listkind {

enum class ListKind { Cp437, Utf8Entries, TransDeEn };

// The kind of a list from its first bytes (a block of 64 KB is plenty): a
// list is UTF-8 when it has a byte order mark, or bytes above 7Fh that all
// form UTF-8 sequences (a sequence cut off at the end of the block
// counts); it is trans-de-en when most of its lines that are no comment
// hold " :: ". Anything else is CP437: a CP437 umlaut is no UTF-8 sequence.
ListKind Detect(const char* head, size_t length);

const char* Name(ListKind kind);

// Turns complete lines of a UTF-8 list (text ends at a line end or the
// list's end) into ZEM entries, CP437, each ending in CR LF, appended to
// out. A line of trans-de-en gives as many entries as the converter
// writes for it (without dropping repeats across lines); a UTF-8 entry is
// converted character by character.
void Convert(ListKind kind, const char* text, size_t length, std::string& out);

// The kind of the list open on fd, read from its first 64 KB without
// moving its position; CP437 when fd is no ordinary file (a pipe cannot be
// read twice).
ListKind DetectFile(int fd);

// A UTF-8 list read through the converter: a thread reads the list and
// writes its entries into a socket that the search reads like a file.
class ListInput {
 public:
  ~ListInput() { Stop(); }
  // The descriptor to read the entries from (fd itself for CP437), or -1.
  int Start(int fd, ListKind kind);
  // Ends the conversion (a writer still at work gets EPIPE).
  void Stop();

 private:
  void Run(int fd, ListKind kind);
  int read_ = -1, write_ = -1;
  std::thread thread_;
};

}  // namespace listkind
}  // namespace zem
