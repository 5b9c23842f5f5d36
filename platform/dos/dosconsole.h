#pragma once
namespace zem {
// Installs the BIOS/video-memory console as the program's console.
void DosConsoleStart();
// Moves the BIOS cursor to the console's cursor (before DOS output).
void DosSyncCursor();
}
