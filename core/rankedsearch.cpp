// The screens' ranked pass on the host: the searcher over the whole file,
// the best hits kept, then handed to the screen's sink.
#include "core/entry.h"
#include "core/listkind.h"
#include "core/ranking.h"
#include "core/search.h"
#include "core/searcher.h"
#include "core/suggest.h"

#include <errno.h>
#include <string.h>

#include <string>

namespace zem {

namespace {

class KeepBest : public LineSink {
 public:
  KeepBest(Matcher& matcher, RankedHits& hits) : matcher_(matcher), hits_(hits) {}
  bool Hit(const char* line, size_t length, uint64_t) override {
    return hits_.Add(RankKey(matcher_.RankOf(line, length)), line, length);
  }

 private:
  Matcher& matcher_;
  RankedHits& hits_;
};

class ToScreen : public RankedHits::Out {
 public:
  ToScreen(HitSink& sink, uint32_t& count) : sink_(sink), count_(count) {}
  bool Line(const char* line, size_t length) override {
    sink_.Hit(StrRef(line, length > 80 ? 80 : length));
    ++count_;
    return true;
  }

 private:
  HitSink& sink_;
  uint32_t& count_;
};

// A read error as the DOS code the screen shows.
Status ReadErrorCode(int e) {
  switch (e) {
    case EBADF: return kInvalidHandle;
    case EACCES: case EPERM: return kAccessDenied;
  }
  return kReadFailed;
}

}  // namespace

SearchResult SearchDictionaryRanked(const SearchRequest& request, HitSink& sink) {
  SearchResult result = {0, 0, false, 0, 0};
  char name[256];
  request.Dictionary.CopyZ(name);
  uint16_t handle = 0;
  result.OpenStatus = FileOpenOrdinary(name, handle);
  if (!sink.Begin(result.OpenStatus)) {
    result.Refused = true;
    if (result.OpenStatus == 0) FileClose(handle);
    return result;
  }
  if (result.OpenStatus != 0) return result;
  MatchOptions options;
  options.FromLineStart = request.FromLineStart;
  Matcher matcher(std::string(request.Word.Ptr, request.Word.Len), options);
  RankedHits best(kRanks, request.HitLimit);
  KeepBest keep(matcher, best);
  Searcher searcher(matcher);
  searcher.CountLines(true);
  // A UTF-8 list is read through the converter.
  listkind::ListInput converted;
  int in = converted.Start(handle, listkind::DetectFile(handle));
  const SearchSummary summary = searcher.Run(in < 0 ? handle : in, keep);
  converted.Stop();
  FileClose(handle);
  result.Entries = uint32_t(summary.Lines);
  result.EndStatus = summary.Error != 0 ? ReadErrorCode(summary.Error) : summary.Stopped ? 0 : -1;
  ToScreen out(sink, result.Hits);
  best.ForEach(out);
  return result;
}

void SuggestionText(const SearchRequest& request, char* out, uint8_t& length, uint8_t width) {
  length = 0;
  char name[256];
  request.Dictionary.CopyZ(name);
  uint16_t handle = 0;
  if (FileOpenOrdinary(name, handle) != 0) return;
  const std::string term = entry::TermOfWord(std::string(request.Word.Ptr, request.Word.Len));
  suggest::Suggester suggester(term);
  const bool ok = suggest::OfferFile(handle, listkind::DetectFile(handle), term, suggester);
  FileClose(handle);
  if (!ok) return;
  std::string text = "Meinten Sie: ";
  size_t names = 0;
  for (std::string shown : suggester.Best()) {
    for (char& c : shown)
      if (c == '_') c = ' ';
    std::string longer = text + (names ? ", " : "") + shown;
    if (longer.size() + 1 > width) break;
    text = longer;
    ++names;
  }
  if (names == 0) return;
  text += '?';
  memcpy(out, text.data(), text.size());
  length = uint8_t(text.size());
}

}  // namespace zem
