// What differs between the two programs' look-up: one record that each
// front end fills and hands to UseProfile at start.
#pragma once
#include <stdint.h>
#include "core/types.h"

namespace zem {

struct LookupProfile {
  StrRef InputTitle;      // title of the InputWindow
  StrRef InfoTitle;       // title of the InfoWindow
  uint8_t FieldLength;    // maximum length of the search word
  bool FieldNoAutoExit;   // true: a full field does not start the search
  bool SecondInverse;     // InverseColours again after the indicators
  void (*ChangePath)();   // F2: asks for a new DictionaryPath
  bool SlashHint;         // the reference line about "/"
  StrRef HausHint;        // the reference example line for "Haus/"
  bool HitFileBoxPadded;  // the "cannot write" box lines end in a blank
  // ALT+H in an input field; null: the field help is not offered (a tone).
  void (*FieldHelp)();
  // Files the program uses besides the dictionary, ZEM.CFG, the help file
  // and its own file (the swap files): never a hit file.
  const char* const* FilesInUse;
  uint8_t FilesInUseCount;
  // The framed message when ZEM.CFG cannot be read.
  const char* const* MissingConfiguration;
  uint8_t MissingConfigurationLines;
};

// The profile the look-up runs with; set by UseProfile.
extern const LookupProfile* Profile;

// Makes p the program's profile (and its field help the editor's ALT+H).
void UseProfile(const LookupProfile& p);

// Clears the active window and writes the profile's message for a missing
// ZEM.CFG, each line followed by a line end; the front end then ends.
void ShowMissingConfiguration();

// What every front end does first: the search's reader, then p as the
// profile.
void BeginLookup(const LookupProfile& p);
// ZEM.CFG's dictionary path becomes the default; without a readable
// ZEM.CFG the profile's message (on the whole screen with wholeScreen,
// else in the current window) ends the program with exit code 0.
void ReadConfigurationOrEnd(bool wholeScreen = false);

}  // namespace zem
