// The look-up cycle: main screen, search-word prompt with its function
// keys, key reference text, search pass and the question to search again.
// zem runs it as its main program; zemtsr runs it inside the pop-up with
// the differences its profile lists.
#pragma once
#include <stdint.h>
#include "core/types.h"

namespace zem {

struct CycleProfile {
  StrRef InputTitle;      // title of the InputWindow
  StrRef InfoTitle;       // title of the InfoWindow
  uint8_t FieldLength;    // maximum length of the search word
  bool FieldNoAutoExit;   // true: a full field does not start the search
  bool SecondInverse;     // InverseColours again after the indicators
  void (*ChangePath)();   // F2: asks for a new DictionaryPath
  bool SlashHint;         // the reference line about "/"
  StrRef HausHint;        // the reference example line for "Haus/"
};

extern const CycleProfile StandaloneProfile;
// The profile the cycle runs with; the program sets it before the cycle.
extern const CycleProfile* Profile;

// The line naming the maker, on row 25.
extern const char kMakerLine[];

void DrawMainScreen();
void AskSearchWord();
void ShowKeyReference();
// Repeats prompt, search pass and question until the answer is N.
void LookupCycle();

}  // namespace zem
