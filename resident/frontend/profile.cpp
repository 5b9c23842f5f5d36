#include "resident/frontend/profile.h"

#include "lookup/boxtext.h"
#include "lookup/state.h"
#include "ui/editor.h"

namespace zem {

namespace {

// F2 edits the path in the input window itself; whatever key ends that
// field, its text becomes the path, and the prompt simply comes again.
void AskPathInField() {
  KeyCode ignored = 0;
  ShortString<79> path =
      EditField(3, 1, 40, kFieldText, true, true, true, " Datei    : ",
                Lookup.DictionaryPath, "", ignored);
  Lookup.DictionaryPath.Assign(path);
}

const char* const kMissingConfiguration[] = {
    BOX_TL BOX_H52 BOX_TR,
    BOX_V "  Die Datei ZEM.CFG konnte nicht gefunden und somit " BOX_V,
    BOX_V "      das Programm nicht initialisiert werden.      " BOX_V,
    BOX_V "          Tip : Schauen Sie ins Handbuch!           " BOX_V,
    BOX_BL BOX_H52 BOX_BR,
};

const char* const kSwapFiles[] = {kSwapFileName, kSwapTempName};

}  // namespace

const char kSwapFileName[] = "C:\\ZEMTSR1.$$$";
const char kSwapTempName[] = "C:\\ZEMTSR2.$$$";

// The field help is not offered: inside the pop-up the heap has no room
// for the screen it would need.
const LookupProfile ResidentProfile = {
    .InputTitle = " [ ZEM TSR 5.0a ] ",
    .InfoTitle = "[ Hinweise/Information ]",
    .FieldLength = 40,
    .FieldNoAutoExit = true,
    .SecondInverse = false,
    .ChangePath = AskPathInField,
    .SlashHint = false,
    .HausHint = "                   Haus/     : Findet garantiert den dt. Einzelbegriff Haus",
    .HitFileBoxPadded = true,
    .FieldHelp = nullptr,
    .FilesInUse = kSwapFiles,
    .FilesInUseCount = 2,
    .MissingConfiguration = kMissingConfiguration,
    .MissingConfigurationLines = 5,
};

}  // namespace zem
