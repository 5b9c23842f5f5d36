// The help viewer: named topics of the text file "syshelp.Hlp", each shown
// as one screen in window 25.
//
// File format (lines of at most 79 characters; longer lines are cut):
//   #TopicName             header, compared exactly
//   left top right bottom  the help window's outer frame (may span lines)
//   title line
//   footer line
//   0-22 text lines
//   #end
// Lines outside topics are ignored.
#pragma once
#include <stdint.h>
#include "core/types.h"
#include "platform/textfile.h"

namespace zem {

// Opened at start when the help file exists, then open for the whole run.
extern TextFile HelpFile;
// "syshelp.Hlp" until the start step replaces it by the name it opened;
// ShowHelpTopic reopens the file under this name.
extern ShortString<79> HelpFileName;

// True when the name is an ordinary file that can be opened for reading
// (it is closed again); devices and FIFOs are no files here. The empty
// name never names a file.
bool FileExists(StrRef name);
// Opens the help file for reading when it exists. File names on the host
// are case-sensitive while DOS ignores case: when the name as given does
// not exist, its last component in upper and then in lower case is tried,
// and the name found is stored back.
void OpenHelpFile(TextFile& file, ShortString<79>& name);
// Saves window and cursor, full screen, PushScreen. Does not nest.
void BeginHelp();
// Finds the topic and shows it in window 25; false (after an error box)
// when it cannot.
bool ShowHelpTopic(StrRef topic, TextFile& file);
// PopScreen, the saved window and cursor, CurrentColours.
void EndHelp();
// 1 "Hilfesystem nicht initialisiert!", 2 "Falsche Fensterparameter!",
// 3 "Hilfetext nicht gefunden!".
void ShowHelpFailure(uint8_t code);

// The field help of the input-field editor (ALT+H): the topic
// "HilfeEingabefeld" over the screen; only a tone when the heap has no
// room for the two screen images it needs.
void ShowFieldHelp();

// Start step: opens the help file and saves the start screen as the first,
// never removed screen image.
void HelpStart();

}  // namespace zem
