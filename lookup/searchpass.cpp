#include "lookup/searchpass.h"

#include "core/search.h"
#include "lookup/hitfile.h"
#include "lookup/layout.h"
#include "lookup/profile.h"
#include "lookup/state.h"
#include "platform/textfile.h"
#include "ui/console.h"
#include "ui/errorbox.h"
#include "ui/format.h"
#include "ui/keys.h"
#include "ui/windows.h"
#ifndef ZEM_DOS
#include <stdlib.h>
#include <string.h>
#endif

namespace zem {

LineReader LookupReader;
#ifdef ZEM_DOS
ReaderMemory ReaderBuffer = 0;
#else
// Aligned: the kernel's copy into a misaligned buffer is four times slower.
alignas(64) static uint8_t HostReaderBuffer[ReaderBufferSize];
ReaderMemory ReaderBuffer = HostReaderBuffer;
#endif

void SearchStart() {
  LookupReader.Init();
#ifndef ZEM_DOS
  const char* order = getenv("ZEM_FILE_ORDER");
  if (order && *order && strcmp(order, "0") != 0) Lookup.FileOrder = true;
#endif
#ifdef ZEM_DOS
  if (ReaderBuffer == 0) {
    EnsureHeap(ReaderBufferSize);
    ReaderBuffer = AllocateReaderMemory(ReaderBufferSize);
  }
#endif
}

namespace {

void Write(StrRef s) { Console().WriteText(s.Ptr, s.Len); }

void WriteNumber(uint32_t n) {
  char digits[10];
  uint8_t len = 0;
  do {
    digits[9 - len++] = char('0' + n % 10);
    n /= 10;
  } while (n != 0);
  Console().WriteText(digits + 10 - len, len);
}

uint32_t TimeNow() {
  uint8_t h, m, s, hs;
  Console().TimeOfDay(h, m, s, hs);
  return ((uint32_t(h) * 60 + m) * 60 + s) * 100 + hs;
}

// Hits into the output window. The window scrolls; before a row that the
// user has not seen yet would scroll out of it, the pass writes the pause
// line and waits for a key. With hits of one row each that is after the
// 14th and the 28th hit: the window then shows 14 hits and the pause line.
class WindowSink : public HitSink {
 public:
  bool Begin(Status open_status) override {
    if (open_status != 0) ShowIoErrorText(open_status);
    SelectWindow(OutputWindowNumber, false);
    Lookup.PassStartTime = TimeNow();
    row_ = Console().WhereY();
    return true;
  }
  void Hit(StrRef line) override {
    ++hits_;
    const bool last = hits_ == HitLimit + 1;
    // This hit, and the pause line that may have to follow it.
    if (!Fits(Advances(line.Len) + (last ? 0 : 1))) Pause();
    if (unseen_ == 0) unseen_ = row_;
    Write(line);
    Console().LineEnd();
    Advance(Advances(line.Len));
    // The next hit, if it takes one row, and the pause line after it
    // unless that hit is the last one.
    if (!last && !Fits(hits_ + 1 == HitLimit + 1 ? 1 : 2)) Pause();
  }

 private:
  // Rows the cursor moves down for a line of length n and its line end:
  // the console goes on to the next row after the last column, so a line
  // of exactly 78 characters is followed by an empty row.
  static uint8_t Advances(uint8_t n) { return uint8_t(n / OutputColumns + 1); }
  // The cursor can move down n rows without pushing the oldest unseen row
  // out of the window.
  bool Fits(uint8_t n) const {
    return unseen_ == 0 || n <= (unseen_ - 1) + (OutputRows - row_);
  }
  void Advance(uint8_t n) {
    for (; n; --n) {
      if (row_ < OutputRows)
        ++row_;
      else if (unseen_ > 1)
        --unseen_;  // scrolled up
    }
  }
  void Pause() {
    Write("<Taste dr\x81" "cken>");
    Console().LineEnd();
    Advance(1);
    WaitAnyKey();
    unseen_ = 0;
  }

  uint32_t hits_ = 0;
  uint8_t row_ = 1;     // cursor row in the window
  uint8_t unseen_ = 0;  // row of the oldest hit not yet seen, 0 for none
};

[[noreturn]] void HitFileWriteFailed();

// Hits into the hit file.
class FileSink : public WindowSink {
 public:
  explicit FileSink(const SearchRequest& request)
      : word_(request.Word), dictionary_(request.Dictionary) {}
  bool Begin(Status open_status) override {
    WindowSink::Begin(open_status);
    return CreateHitFile(file_, word_, dictionary_, HitFileWriteFailed) == 0;
  }
  void Hit(StrRef line) override { file_.WriteLine(line.Ptr, line.Len); }
  void Finish() { file_.Close(); }

 private:
  StrRef word_, dictionary_;
  TextFile file_;
};

[[noreturn]] void HitFileFailed(uint8_t exit_code = 0) {
  Console().ClearWindow();
  char rule[49];
  for (uint8_t i = 1; i <= 46; ++i) rule[i] = '\xCD';
  rule[48] = ' ';
  const bool padded = Profile->HitFileBoxPadded;
  const uint16_t width = padded ? 49 : 48;
  rule[0] = '\xC9';
  rule[47] = '\xBB';
  Console().WriteText(rule, width);
  Console().LineEnd();
  Write(padded ? StrRef("\xBA Die Datei konnte nicht geschrieben werden !! \xBA ")
               : StrRef("\xBA Die Datei konnte nicht geschrieben werden !! \xBA"));
  Console().LineEnd();
  rule[0] = '\xC8';
  rule[47] = '\xBC';
  Console().WriteText(rule, width);
  Console().LineEnd();
  Halt(exit_code);
}

// Natively a write into the hit file that failed (the file is gone
// again): the same box, with the exit code of the write error.
[[noreturn]] void HitFileWriteFailed() { HitFileFailed(kWriteFailed); }

}  // namespace

void ShowIoErrorText(Status code) {
  SelectWindow(InfoWindowNumber, false);
  Write("  ");
  const char* text = nullptr;
  switch (code) {
    case 0: text = ""; break;
    case kFileNotFound: text = "Datei nicht gefunden."; break;
    case kPathNotFound: text = "Suchweg nicht gefunden."; break;
    case kTooManyOpenFiles: text = "Zuviele Dateien ge\x94" "ffnet."; break;
    case kAccessDenied: text = "Dateizugriff verweigert."; break;
    case kInvalidHandle: text = "Unzul\x84ssige Dateibehandlung."; break;
    case kReadFailed: text = "Leseversuch vor dem Dateiende."; break;
    case kWriteFailed: text = "Disketten- oder Festplattenschreibfehler."; break;
    case kFileNotAssigned: text = "Datei nicht zugewiesen."; break;
    case kFileNotOpen: text = "Datei nicht ge\x94" "ffnet."; break;
    case kNotOpenForInput: text = "Datei nicht ge\x94" "ffnet f\x81r Eingabe."; break;
    case -1: text = "Dateiende."; break;
  }
  if (text) {
    Write(text);
    return;
  }
  Write("IOerror ");
  if (code < 0) Write("-");
  WriteNumber(code < 0 ? uint32_t(-int32_t(code)) : uint32_t(code));
}

void ShowSearchTime() {
  uint32_t now = TimeNow();
  const uint32_t start = Lookup.PassStartTime;
  if (now < start) now += 24ul * 60 * 60 * 100;  // past midnight
  uint32_t elapsed = now - start;
  if (elapsed == 0) return;
  Write("Suchzeit: ");
  Write(RealToText(Real::FromScaled(int32_t(elapsed), 2), 6, 2));
  Write("s ");
}

void SearchPass(StrRef path) {
  const bool toFile = Lookup.HitsToFile;
  const SearchRequest request = {Lookup.SearchWord, Lookup.MatchFromLineStart,
                                 path, HitLimit + 1};
  WindowSink window;
  FileSink file(request);
  HitSink& sink = toFile ? static_cast<HitSink&>(file) : window;
#ifdef ZEM_DOS
  const SearchResult result = SearchDictionary(
      request, LookupReader, ReaderBuffer, ReaderBufferSize, sink);
#else
  // The window's suggestions on a miss come from the pass itself.
  NearestTerms nearest;
  const SearchResult result =
      Lookup.FileOrder ? SearchDictionary(request, LookupReader, ReaderBuffer,
                                          ReaderBufferSize, sink)
                       : SearchDictionaryRanked(request, sink, toFile ? nullptr : &nearest);
#endif
  if (result.Refused) HitFileFailed();

  if (toFile) file.Finish();
  SelectWindow(InfoWindowNumber, false);
  if (result.Hits > 0) {
    Console().GotoXY(40, 1);
    WriteNumber(result.Entries);
    Write(" Begriffe wurden durchsucht.");
  } else {
    Console().GotoXY(42, 1);
    Write("Keine \x9A" "bereinstimmung gefunden !");
#ifndef ZEM_DOS
    // The nearest terms, where the row has room before the message.
    char hint[40];
    uint8_t length = 0;
    if (!Lookup.FileOrder && !toFile) SuggestionText(request, hint, length, sizeof hint, &nearest);
    if (length > 0) {
      Console().GotoXY(1, 1);
      Write(StrRef(hint, length));
    }
#endif
  }
  if (toFile) {
    Console().GotoXY(1, 1);
    Write("         Die gefundenen Begriffe wurden in eine Datei "
          "geschrieben !!        ");
  }
}

}  // namespace zem
