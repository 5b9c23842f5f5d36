/*
 * Supplies the standalone program's settings for the shared look-up code: its titles, field
 * behaviour, path prompt and missing-configuration box.
 */
#include "standalone/profile.h"

#include "lookup/boxtext.h"
#include "lookup/state.h"
#include "ui/toolkit.h"

namespace zem {

namespace {

// zem asks for the path in a window of its own.
void AskPathInWindow() {
  // The byte \x94 is ö in code page 437; the escape ends there because the following r is no hex
  // digit.
  ShortString<79> path = AskFilePath(20, 6, 40, kFieldText,
                                     "[ W\x94rterbuchpfad/Datei ]",
                                     Lookup.DictionaryPath);
  Lookup.DictionaryPath.Assign(path);
}

// The row count is repeated by hand as MissingConfigurationLines below, so adding or removing a
// row means changing both.
const char* const kMissingConfiguration[] = {
    BOX_TL BOX_H51 BOX_TR,
    BOX_V " Die Datei ZEM.CFG konnte nicht gefunden werden !! " BOX_V,
    BOX_V "      Tip : Schauen Sie in HANDBUCH.TXT nach !     " BOX_V,
    BOX_BL BOX_H51 BOX_BR,
};

}  // namespace

// Designated initialisers must stay in the order in which the struct declares its fields.
const LookupProfile StandaloneProfile = {
    .InputTitle = "[ ZEM TSR 5.0a ]",
    .InfoTitle = "[ Hinweise / Informationen ]",
    .FieldLength = 50,
    .FieldNoAutoExit = false,
    .SecondInverse = true,
    .ChangePath = AskPathInWindow,
    .SlashHint = true,
    .HausHint = "                   Haus/     : Findet garantiert das dt. Einzelwort Haus  ",
    .HitFileBoxPadded = false,
    .FieldHelp = ShowFieldHelp,
    .FilesInUse = nullptr,
    .FilesInUseCount = 0,
    .MissingConfiguration = kMissingConfiguration,
    .MissingConfigurationLines = 4,
};

}  // namespace zem
