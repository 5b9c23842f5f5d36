/*
 * Tells the kind of a word list from its first bytes and turns UTF-8 lists into CP437 entries
 * while they are read. Start either returns the caller's descriptor or launches a thread in which
 * Run reads the list, passes whole lines to Convert and sends the result through a socket pair.
 * Stop closes the reading end and joins the thread.
 */
#include "core/listkind.h"

#include <errno.h>
#include <stdint.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "core/convert.h"

namespace zem {
namespace listkind {

namespace {

// 1: valid UTF-8 with at least one sequence above ASCII; 0: plain ASCII;
// -1: a byte that is no UTF-8.
int Utf8State(const uint8_t* p, size_t n) {
  bool multi = false;
  size_t i = 0;
  while (i < n) {
    uint8_t b = p[i];
    if (b < 0x80) {
      ++i;
      continue;
    }
    size_t len = (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 0;
    // C0 and C1 could only start overlong forms of ASCII characters, which UTF-8 forbids.
    if (len == 0 || b == 0xC0 || b == 0xC1) return -1;
    for (size_t k = 1; k < len; ++k) {
      if (i + k == n) return 1;  // cut off by the block's end
      if ((p[i + k] & 0xC0) != 0x80) return -1;
    }
    multi = true;
    i += len;
  }
  return multi ? 1 : 0;
}

}  // namespace

ListKind Detect(const char* head, size_t length) {
  const uint8_t* p = reinterpret_cast<const uint8_t*>(head);
  bool bom = length >= 3 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF;
  int utf8 = Utf8State(p, length);
  // With a byte order mark, broken sequences further on do not make the list CP437.
  if (!bom && utf8 < 0) return ListKind::Cp437;
  size_t lines = 0, trans = 0;
  size_t i = bom ? 3 : 0;
  while (i < length) {
    size_t end = i;
    while (end < length && head[end] != '\n' && head[end] != '\r') ++end;
    if (end > i && head[i] != '#') {
      ++lines;
      std::string line(head + i, end - i);
      if (line.find(" :: ") != std::string::npos) ++trans;
    }
    i = end + 1;
  }
  if (lines > 0 && 2 * trans > lines) return ListKind::TransDeEn;
  if (bom || utf8 > 0) return ListKind::Utf8Entries;
  return ListKind::Cp437;
}

const char* Name(ListKind kind) {
  switch (kind) {
    case ListKind::Cp437: return "CP437";
    case ListKind::Utf8Entries: return "UTF-8";
    case ListKind::TransDeEn: return "trans-de-en";
  }
  return "";
}

void Convert(ListKind kind, const char* text, size_t length, std::string& out) {
  size_t i = 0;
  if (length >= 3 && memcmp(text, "\xEF\xBB\xBF", 3) == 0) i = 3;  // a BOM is no text
  while (i < length) {
    size_t end = i;
    while (end < length && text[end] != '\n' && text[end] != '\r') ++end;
    std::string line(text + i, end - i);
    // Steps over one line end character; the LF of a CR LF then yields an empty line, which is
    // skipped.
    i = end + 1;
    if (line.empty()) continue;
    if (kind == ListKind::TransDeEn) {
      for (const std::string& entry : convert::ConvertLine(line)) {
        out += entry;
        out += "\r\n";
      }
    } else if (kind == ListKind::Utf8Entries) {
      out += convert::Utf8ToCp437(line);
      out += "\r\n";
    } else {
      out += line;
      out += "\r\n";
    }
  }
}

ListKind DetectFile(int fd) {
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return ListKind::Cp437;
  std::vector<char> head(1 << 16);
  ssize_t n = pread(fd, head.data(), head.size(), 0);
  return n > 0 ? Detect(head.data(), size_t(n)) : ListKind::Cp437;
}

int ListInput::Start(int fd, ListKind kind) {
  // No thread and no socket here: read_ stays -1, so Stop leaves the caller's descriptor open.
  if (kind == ListKind::Cp437) return fd;
  int pair[2];
  // Sockets rather than a pipe, because send takes MSG_NOSIGNAL: a closed reading end then gives
  // an error instead of SIGPIPE.
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) return -1;
  read_ = pair[0];
  write_ = pair[1];
  thread_ = std::thread([this, fd, kind]() { Run(fd, kind); });
  return read_;
}

void ListInput::Stop() {
  // Must come before the join: a thread blocked in send on a full socket wakes up only when this
  // end is closed.
  if (read_ >= 0) close(read_);
  read_ = -1;
  if (thread_.joinable()) thread_.join();
}

void ListInput::Run(int fd, ListKind kind) {
  std::vector<char> block(1 << 18);
  std::string out;
  size_t kept = 0;
  bool ok = true;
  for (;;) {
    // A full block without a line end: the line is longer than the buffer, so it doubles, first
    // from 256 KB to 512 KB.
    if (kept == block.size()) block.resize(block.size() * 2);
    ssize_t n = read(fd, block.data() + kept, block.size() - kept);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;
    size_t filled = kept + size_t(n), complete = filled;
    // Cuts back to the last line end, so Convert gets no partial line or split UTF-8 sequence. At
    // the end of the list (n is 0) the rest is converted as it stands.
    if (n > 0)
      while (complete > 0 && block[complete - 1] != '\n' && block[complete - 1] != '\r')
        --complete;
    out.clear();
    Convert(kind, block.data(), complete, out);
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
  // The reader sees the end of its input once this end is closed.
  close(write_);
}

}  // namespace listkind
}  // namespace zem
