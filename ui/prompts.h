// Small dialogues: the J/N question, the "any key" line and ShowError.
#pragma once
#include <stdint.h>
#include "core/types.h"

namespace zem {

// " Mit beliebiger Taste weiter... " inverse on row 25, any key, then the
// status line cleared.
void PressAnyKey();
// Writes the prompt, reads characters straight from the console until one
// of J, N, j, n arrives, blanks the prompt; true for J.
bool AskYesNo(uint8_t column, uint8_t row, StrRef prompt);
// The error box over the current screen; after ESC the screen, window and
// cursor are as before and CurrentColours is the active attribute.
void ShowError(StrRef message);

}  // namespace zem
