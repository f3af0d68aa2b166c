#pragma once
// "About Vantle": a message box in the user's language that says what Vantle is, what it
// is doing, and what came of the last presses of the shortcut (PressLog).
#include "AboutText.h"

#include <windows.h>

namespace MainUI::About {

// Shows the box with the state the main window passes, owned by owner, until it is
// closed or the program ends (a quit message ends its loop). Exit, --exit and a settings
// change are served meanwhile, by its loop.
void Show(HWND owner, AboutFacts facts);

} // namespace MainUI::About
