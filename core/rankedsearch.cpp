// The screens' ranked pass on the host: the searcher over the whole file
// (an ordinary CP437 file of some size in ranges read at the same time),
// the best hits kept, then handed to the screen's sink; on the way, while
// nothing is found, the nearest terms for the suggestions.
#include "core/rankedsearch.h"

#include "core/entry.h"
#include "core/listkind.h"
#include "core/rangesearch.h"
#include "core/ranking.h"
#include "core/search.h"
#include "core/searcher.h"
#include "core/suggest.h"

#include <errno.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

namespace zem {

namespace {

// Ranks the hits; offers every block to suggester (when there is one)
// until the first hit.
class KeepBest : public LineSink {
 public:
  KeepBest(Matcher& matcher, RankedHits& hits, suggest::Suggester* suggester)
      : matcher_(matcher), hits_(hits), suggester_(suggester) {}
  bool Hit(const char* line, size_t length, uint64_t) override {
    ++found_;
    return hits_.Add(RankKey(matcher_.RankOf(line, length)), line, length);
  }
  void Block(const char* text, size_t n) override {
    if (suggester_ && found_ == 0) suggester_->OfferLines(text, n);
  }
  uint64_t Found() const { return found_; }

 private:
  Matcher& matcher_;
  RankedHits& hits_;
  suggest::Suggester* suggester_;
  uint64_t found_ = 0;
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

SearchResult SearchDictionaryRanked(const SearchRequest& request, HitSink& sink,
                                    NearestTerms* nearest) {
  return SearchDictionaryRankedIn(request, sink, nearest, 0);
}

SearchResult SearchDictionaryRankedIn(const SearchRequest& request, HitSink& sink,
                                      NearestTerms* nearest, size_t parts) {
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
  const std::string word(request.Word.Ptr, request.Word.Len);
  MatchOptions options;
  options.FromLineStart = request.FromLineStart;
  Matcher matcher(word, options);
  const std::string term = entry::TermOfWord(word);
  std::unique_ptr<suggest::Suggester> suggester;
  if (nearest) suggester.reset(new suggest::Suggester(term));
  const bool suggesting = suggester && suggester->Suggests();
  ToScreen out(sink, result.Hits);
  const listkind::ListKind kind = listkind::DetectFile(handle);
  struct stat st;
  if (kind != listkind::ListKind::Cp437 || fstat(handle, &st) != 0 || !S_ISREG(st.st_mode))
    parts = 1;
  else if (parts == 0)
    parts = rangesearch::PartsFor(uint64_t(st.st_size));
  if (parts > 1) {
    rangesearch::Request ask;
    ask.Limit = request.HitLimit;
    ask.CountLines = true;
    ask.Suggest = suggesting;
    ask.SuggestWord = term;
    rangesearch::RangeSearch ranged(matcher, ask);
    const std::vector<uint64_t> bounds = rangesearch::Split(handle, uint64_t(st.st_size), parts);
    // One pass instead where it would have ended early (the limit filled
    // by the best rank, a scratch file failed: its count of lines is where
    // it stopped), on a read error (its count up to the error) and when
    // memory ran out: it gives what it gives.
    if (!bounds.empty() && ranged.Run(handle, bounds) && !ranged.Failed() &&
        (request.HitLimit == 0 || ranged.Count(0) < request.HitLimit)) {
      FileClose(handle);
      result.Entries = uint32_t(ranged.Lines());
      result.EndStatus = -1;
      if (nearest && ranged.Found() == 0) {
        nearest->Gathered = true;
        if (ranged.Suggestions()) nearest->Terms = ranged.Suggestions()->Best();
      }
      std::vector<RankedHits::Out*> outs(ranged.Parts(), &out);
      ranged.ForEach(outs.data());
      return result;
    }
  }
  if (parts > 1 && lseek(handle, 0, SEEK_SET) != 0) {
    result.EndStatus = ReadErrorCode(errno);
    FileClose(handle);
    return result;
  }
  RankedHits best(kRanks, request.HitLimit);
  KeepBest keep(matcher, best, suggesting ? suggester.get() : nullptr);
  Searcher searcher(matcher);
  searcher.CountLines(true);
  // A UTF-8 list is read through the converter.
  listkind::ListInput converted;
  int in = converted.Start(handle, kind);
  const SearchSummary summary = searcher.Run(in < 0 ? handle : in, keep);
  converted.Stop();
  FileClose(handle);
  result.Entries = uint32_t(summary.Lines);
  result.EndStatus = summary.Error != 0 ? ReadErrorCode(summary.Error) : summary.Stopped ? 0 : -1;
  if (nearest && summary.Error == 0 && keep.Found() == 0) {
    nearest->Gathered = true;
    if (suggesting) nearest->Terms = suggester->Best();
  }
  best.ForEach(out);
  return result;
}

void SuggestionText(const SearchRequest& request, char* out, uint8_t& length, uint8_t width,
                    const NearestTerms* nearest) {
  length = 0;
  std::vector<std::string> terms;
  if (nearest && nearest->Gathered) {
    terms = nearest->Terms;
  } else {
    char name[256];
    request.Dictionary.CopyZ(name);
    uint16_t handle = 0;
    if (FileOpenOrdinary(name, handle) != 0) return;
    const std::string term = entry::TermOfWord(std::string(request.Word.Ptr, request.Word.Len));
    suggest::Suggester suggester(term);
    const bool ok = suggest::OfferFile(handle, listkind::DetectFile(handle), term, suggester);
    FileClose(handle);
    if (!ok) return;
    terms = suggester.Best();
  }
  std::string text = "Meinten Sie: ";
  size_t names = 0;
  for (std::string shown : terms) {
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
