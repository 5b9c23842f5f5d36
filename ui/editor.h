// The single-line input field: a label, an overwrite-style field, typed
// content checks, and the field help on ALT+H.
#pragma once
#include <stdint.h>
#include "core/types.h"
#include "ui/keys.h"

namespace zem {

// FieldKind values; any other value edits text.
constexpr uint8_t kFieldText = 0;
constexpr uint8_t kFieldReal = 1;
constexpr uint8_t kFieldWhole = 2;
constexpr uint8_t kFieldDate = 3;   // DD.MM.YYYY, length 10
constexpr uint8_t kFieldTime = 4;   // HH:MM:SS, length 8
constexpr uint8_t kFieldYesNo = 5;  // J or N, length 1

constexpr uint8_t kHintColour = 14;

// Edits a field whose label starts at (column, row) of the current window;
// the field itself starts one column after the label. Returns the text and
// stores the key that ended editing in exit_key (Enter, ESC, function and
// cursor keys, ALT combinations ...); typed fields are left only with a
// valid content. Typing the last character of the field ends it like Enter
// unless no_auto_exit is set. An initial text longer than the field is cut
// to the field. Every character typed from code 32 on is text, also one
// that shares its code with a special key (n-tilde and ESC); the control
// characters other than Backspace, Enter, Ctrl+T and Ctrl+Y are not taken.
// Pasted text fills the field as far as it reaches and never ends it.
//
// ALT+H shows the help topic "HilfeEingabefeld" over the screen. It needs
// room on the heap for two screen images (the help screen and a possible
// error box); where there is none, as inside a resident pop-up, the key
// only sounds a tone.
// What ALT+H in a field shows (the help viewer's ShowFieldHelp, chosen by
// the program); without one ALT+H only beeps.
void SetFieldHelp(void (*show)());

ShortString<79> EditField(uint8_t column, uint8_t row, uint8_t max_length,
                          uint8_t kind, bool cursor_at_start, bool inverse,
                          bool no_auto_exit, StrRef label, StrRef initial,
                          StrRef hint, KeyCode& exit_key);

}  // namespace zem
