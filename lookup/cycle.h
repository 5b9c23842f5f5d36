// The look-up cycle: main screen, search-word prompt with its function
// keys, key reference text, search pass and the question to search again.
// zem runs it as its main program; zemtsr runs it inside the pop-up with
// the differences its profile lists (lookup/profile.h).
#pragma once

namespace zem {

// The line naming the maker, on row 25.
extern const char kMakerLine[];

void DrawMainScreen();
void AskSearchWord();
void ShowKeyReference();
// Repeats prompt, search pass and question until the answer is N.
void LookupCycle();

}  // namespace zem
