// The hot key of zemtsr on a terminal: its name on the command line or in
// ZEMTSR_KEY, the byte sequences terminals send for it, and a matcher that
// takes the key out of the input stream and passes every other byte on.
#pragma once
#include <stddef.h>

#include <string>
#include <vector>

namespace zem {

// The default: Alt+Tab, which a terminal sends as ESC TAB.
extern const char kDefaultHotKey[];

// Names: M-x or Alt+x (ESC, then x; x may be Tab, Space, Esc or any
// printable character), C-x, Ctrl+x or ^x (the control character of x:
// @, a letter, [, \, ], ^, _ or ?), F1 to F12. Letters after M- keep their
// case; C- takes either. False for any other name. shown, when given,
// gets the key's name as the user reads it: Alt+Tab, Alt+x, Ctrl+], F12.
bool ParseHotKey(const std::string& name, std::vector<std::string>& sequences,
                 std::string* shown = nullptr);

class HotKeyMatcher {
 public:
  explicit HotKeyMatcher(std::vector<std::string> sequences)
      : sequences_(std::move(sequences)) {}

  // Takes a chunk of input. Bytes that cannot begin the hot key go to pass
  // at once; a beginning of it is held back until the next chunk tells.
  // Returns the number of bytes taken: all of them, or up to the end of
  // the hot key when it is complete (hot is then set and the rest of the
  // chunk is not looked at).
  size_t Feed(const char* bytes, size_t count, std::string& pass, bool& hot);
  // A beginning of the hot key is held back.
  bool Pending() const { return !held_.empty(); }
  // No further byte came in time: what is held goes on as it is.
  void Flush(std::string& pass);

 private:
  bool IsPrefix(const std::string& s, bool& complete) const;
  std::vector<std::string> sequences_;
  std::string held_;
};

}  // namespace zem
