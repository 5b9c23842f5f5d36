#include "lookup/searchpass.h"

#include "core/search.h"
#include "lookup/layout.h"
#include "lookup/profile.h"
#include "lookup/state.h"
#include "platform/textfile.h"
#include "ui/console.h"
#include "ui/errorbox.h"
#include "ui/format.h"
#include "ui/keys.h"
#include "ui/windows.h"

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
#ifdef ZEM_DOS
  if (ReaderBuffer == 0) {
    EnsureHeap(ReaderBufferSize);
    ReaderBuffer = AllocateReaderMemory(ReaderBufferSize);
  }
#endif
}

namespace {

TextFile HitFile;
uint32_t PassStartTime;  // hundredths of a second since midnight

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

// Hits into the output window; after the 14th and the 28th the pass waits
// for a key.
class WindowSink : public HitSink {
 public:
  bool Begin(Status open_status) override {
    if (open_status != 0) ShowIoErrorText(open_status);
    SelectWindow(OutputWindowNumber, false);
    PassStartTime = TimeNow();
    return true;
  }
  void Hit(StrRef line) override {
    Write(line);
    Console().LineEnd();
    ++hits_;
    if (hits_ == 14 || hits_ == 28) {
      Write("<Taste dr\x81" "cken>");
      Console().LineEnd();
      WaitAnyKey();
    }
  }

 private:
  uint8_t hits_ = 0;
};

// Hits into the hit file, named after the first 8 characters of the word.
class FileSink : public WindowSink {
 public:
  bool Begin(Status open_status) override {
    WindowSink::Begin(open_status);
    char name[9];
    StrRef n8 = Lookup.SearchWord.Ref().Left(8);
    for (uint8_t i = 0; i < n8.Len; ++i) name[i] = n8.Ptr[i];
    name[n8.Len] = 0;
    return HitFile.Rewrite(name) == 0;
  }
  void Hit(StrRef line) override { HitFile.WriteLine(line.Ptr, line.Len); }
};

[[noreturn]] void HitFileFailed() {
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
  Halt(0);
}

}  // namespace

void ShowIoErrorText(Status code) {
  SelectWindow(InfoWindowNumber, false);
  Write("  ");
  const char* text = nullptr;
  switch (code) {
    case 0: text = ""; break;
    case 2: text = "Datei nicht gefunden."; break;
    case 3: text = "Suchweg nicht gefunden."; break;
    case 4: text = "Zuviele Dateien ge\x94" "ffnet."; break;
    case 5: text = "Dateizugriff verweigert."; break;
    case 6: text = "Unzul\x84ssige Dateibehandlung."; break;
    case 100: text = "Leseversuch vor dem Dateiende."; break;
    case 101: text = "Disketten- oder Festplattenschreibfehler."; break;
    case 102: text = "Datei nicht zugewiesen."; break;
    case 103: text = "Datei nicht ge\x94" "ffnet."; break;
    case 104: text = "Datei nicht ge\x94" "ffnet f\x81r Eingabe."; break;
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
  if (now < PassStartTime) now += 24ul * 60 * 60 * 100;  // past midnight
  uint32_t elapsed = now - PassStartTime;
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
  FileSink file;
  HitSink& sink = toFile ? static_cast<HitSink&>(file) : window;
  const SearchResult result = SearchDictionary(
      request, LookupReader, ReaderBuffer, ReaderBufferSize, sink);
  if (result.Refused) HitFileFailed();

  if (toFile) HitFile.Close();
  SelectWindow(InfoWindowNumber, false);
  if (result.Hits > 0) {
    Console().GotoXY(40, 1);
    WriteNumber(result.Entries);
    Write(" Begriffe wurden durchsucht.");
  } else {
    Console().GotoXY(42, 1);
    Write("Keine \x9A" "bereinstimmung gefunden !");
  }
  if (toFile) {
    Console().GotoXY(1, 1);
    Write("         Die gefundenen Begriffe wurden in eine Datei "
          "geschrieben !!        ");
  }
}

}  // namespace zem
