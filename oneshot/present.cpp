/*
 * Formats hits as output text and sends standard output through a pager. The raw, readable and
 * JSON forms append to the caller's string and write nothing themselves. They convert CP437 to
 * UTF-8 on the way, so spans and offsets count bytes of hit.Line, not of the output. The raw and
 * readable forms share one range writer, which does the highlighting. The pager swaps descriptor
 * 1: what is written there between Start and Finish goes to a child process.
 */
#include "oneshot/present.h"

#include <errno.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>


namespace zem {
namespace oneshot {

namespace {

void AppendCp437AsUtf8(std::string& out, const char* text, size_t length) {
  // Room for three UTF-8 bytes per CP437 byte, then the unused tail is cut: ten ASCII letters
  // reserve 30 bytes and keep 10.
  size_t at = out.size();
  out.resize(at + 3 * length);
  out.resize(size_t(Cp437ToUtf8(&out[at], text, length) - out.data()));
}

const char kOn[] = "\033[01;31m\033[K", kOff[] = "\033[m\033[K";

// line[begin, end) in UTF-8, "_" as blank when asked, the parts the spans
// cover highlighted.
void AppendRange(std::string& out, const Hit& hit, size_t begin, size_t end, bool highlight,
                 bool blanks) {
  auto plain = [&](size_t from, size_t to) {
    // Blanking starts at the mark, so text appended earlier keeps its underscores.
    size_t mark = out.size();
    AppendCp437AsUtf8(out, hit.Line + from, to - from);
    if (blanks)
      for (size_t i = mark; i < out.size(); ++i)
        if (out[i] == '_') out[i] = ' ';
  };
  size_t at = begin;
  if (highlight) {
    for (const auto& span : hit.Spans) {
      // Clips the span to what is still unprinted, so text is never printed twice. With the range
      // 4 to 10 and the spans 2 to 6 and 5 to 8, the highlighted parts are 4 to 6 and 6 to 8; 8 to
      // 10 follows plain. The spans must come in ascending order.
      size_t first = span.first > at ? span.first : at;
      size_t last = span.second < end ? span.second : end;
      if (first >= last) continue;
      plain(at, first);
      out += kOn;
      plain(first, last);
      out += kOff;
      at = last;
    }
  }
  if (at < end) plain(at, end);
}

void AppendJsonString(std::string& out, const char* text, size_t length) {
  std::string utf8;
  AppendCp437AsUtf8(utf8, text, length);
  out += '"';
  // Going byte by byte is enough: in UTF-8 the bytes of a longer character are all 0x80 or above
  // and never equal a quote, backslash or tab.
  for (char c : utf8) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (c == '\t') {
      out += "\\t";
    } else {
      out += c;
    }
  }
  out += '"';
}

// The labels of a label text one by one: each bracketed annotation whole
// (nested brackets included), other words as they stand.
std::vector<entry::Span> Labels(const char* line, entry::Span labels) {
  std::vector<entry::Span> out;
  size_t i = labels.Begin;
  while (i < labels.End) {
    if (line[i] == ' ') {
      ++i;
      continue;
    }
    size_t j = i;
    char open = line[i];
    char close = open == '{' ? '}' : open == '[' ? ']' : open == '(' ? ')' : 0;
    if (close) {
      // Only brackets of the opening kind count. In "{a {b}} [c]" the depth runs 1, 2, 1, 0, so
      // the first label is "{a {b}}". A bracket left open takes the rest of the range.
      int depth = 0;
      for (; j < labels.End; ++j) {
        if (line[j] == open) ++depth;
        else if (line[j] == close && --depth == 0) break;
      }
      j = j < labels.End ? j + 1 : labels.End;
    } else {
      while (j < labels.End && line[j] != ' ') ++j;
    }
    out.push_back(entry::Span{i, j});
    i = j;
  }
  return out;
}

}  // namespace

const char* GroupName(entry::Group group) {
  switch (group) {
    case entry::Group::FormAsTyped: return "form as typed";
    case entry::Group::TermAsTyped: return "term as typed";
    case entry::Group::Form: return "form";
    case entry::Group::Term: return "term";
    case entry::Group::WholeWord: return "word in term";
    case entry::Group::TermPrefix: return "term begins with word";
    case entry::Group::Elsewhere: break;
  }
  return "elsewhere";
}

void AppendRaw(std::string& out, const Hit& hit, bool highlight) {
  AppendRange(out, hit, 0, hit.Length, highlight, false);
  out += '\n';
}

void AppendReadable(std::string& out, const Hit& hit, bool highlight) {
  entry::EntryParts p = entry::ParseEntry(hit.Line, hit.Length);
  // A line without "=" is printed as it stands, underscores included.
  if (!memchr(hit.Line, '=', hit.Length)) return AppendRaw(out, hit, highlight);
  AppendRange(out, hit, p.English.Begin, p.English.End, highlight, true);
  if (!p.EnglishLabels.Empty()) {
    out += ' ';
    AppendRange(out, hit, p.EnglishLabels.Begin, p.EnglishLabels.End, highlight, false);
  }
  out += " \u2014 ";
  AppendRange(out, hit, p.German.Begin, p.German.End, highlight, false);
  if (!p.GermanLabels.Empty()) {
    out += ' ';
    AppendRange(out, hit, p.GermanLabels.Begin, p.GermanLabels.End, highlight, false);
  }
  out += '\n';
}

void AppendJson(std::string& out, const Hit& hit) {
  entry::EntryParts p = entry::ParseEntry(hit.Line, hit.Length);
  // Writes its own leading comma, so it can't be the object's first member.
  auto field = [&](const char* name, entry::Span s) {
    out += ",\"";
    out += name;
    out += "\":";
    AppendJsonString(out, hit.Line + s.Begin, s.Size());
  };
  auto list = [&](const char* name, const std::vector<entry::Span>& items) {
    out += ",\"";
    out += name;
    out += "\":[";
    for (size_t i = 0; i < items.size(); ++i) {
      if (i) out += ',';
      AppendJsonString(out, hit.Line + items[i].Begin, items[i].Size());
    }
    out += ']';
  };
  out += "{\"line\":" + std::to_string(hit.Number);
  out += ",\"group\":\"";
  out += GroupName(hit.Rank);
  out += '"';
  // The underscores are replaced in a copy, as the raw field below needs the line unchanged.
  std::string english(hit.Line + p.English.Begin, p.English.Size());
  for (char& c : english)
    if (c == '_') c = ' ';
  out += ",\"english\":";
  AppendJsonString(out, english.data(), english.size());
  field("german", p.German);
  list("english_labels", Labels(hit.Line, p.EnglishLabels));
  list("german_labels", Labels(hit.Line, p.GermanLabels));
  std::vector<entry::Span> forms;
  entry::ForEachForm(hit.Line, p, [&](const char* f, size_t n) {
    // Holds only while the callback's pointer points into hit.Line.
    size_t begin = size_t(f - hit.Line);
    forms.push_back(entry::Span{begin, begin + n});
  });
  list("forms", forms);
  field("raw", entry::Span{0, hit.Length});
  out += "}\n";
}

int TerminalRows(int fd) {
  struct winsize ws;
  if (ioctl(fd, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0) return ws.ws_row;
  // Used when fd is no terminal or reports zero rows.
  return 24;
}

// On false, standard output is unchanged and child_ is not set.
bool Pager::Start() {
  const char* command = getenv("PAGER");
  if (!command || !*command) command = "less -FRX";
  int pipes[2];
  if (pipe(pipes) != 0) return false;
  // Keeps the present standard output for Finish to restore.
  terminal_ = dup(1);
  pid_t child = fork();
  if (child < 0) {
    close(pipes[0]);
    close(pipes[1]);
    close(terminal_);
    terminal_ = -1;
    return false;
  }
  if (child == 0) {
    dup2(pipes[0], 0);
    close(pipes[0]);
    close(pipes[1]);
    // Also reaches a less started through PAGER; the user's own LESS wins.
    if (!getenv("LESS")) setenv("LESS", "FRX", 1);
    execl("/bin/sh", "sh", "-c", command, static_cast<char*>(nullptr));
    // Reached only if the shell can't be started; _exit skips the exit handlers and stdio buffers
    // copied from the parent.
    _exit(127);
  }
  // A pager that quits early must not end this program with SIGPIPE.
  signal(SIGPIPE, SIG_IGN);
  dup2(pipes[1], 1);
  close(pipes[0]);
  // Descriptor 1 is now this process's only write end, so replacing it in Finish ends the pager's
  // input.
  close(pipes[1]);
  child_ = child;
  return true;
}

// Buffered output must be flushed before this call, or it misses the pager. Without a running
// pager it does nothing.
void Pager::Finish() {
  if (child_ <= 0) return;
  // The pager's input ends; standard output is the terminal again.
  dup2(terminal_, 1);
  close(terminal_);
  // Ctrl+C in the pager is the pager's: this program waits for it.
  signal(SIGINT, SIG_IGN);
  signal(SIGQUIT, SIG_IGN);
  int status;
  while (waitpid(pid_t(child_), &status, 0) < 0 && errno == EINTR) {
  }
  child_ = -1;
}

}  // namespace oneshot
}  // namespace zem
