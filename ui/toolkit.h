// The whole text-mode toolkit, and its start steps in their fixed order.
#pragma once
#include "ui/console.h"
#include "ui/editor.h"
#include "ui/errorbox.h"
#include "ui/format.h"
#include "ui/help.h"
#include "ui/keys.h"
#include "ui/pathprompt.h"
#include "ui/prompts.h"
#include "ui/screen.h"
#include "ui/windows.h"

namespace zem {

// ColoursStart, WindowsStart, HelpStart, CursorStart: white on black and
// a cleared screen, no numbered windows, the help file opened and the start
// screen saved as the first screen image, the cursor shape found at start
// remembered and shown. Runs before anything else is drawn.
void ToolkitStart();

}  // namespace zem
