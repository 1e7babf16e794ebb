// The Back key of a keypad phone. A window may take it over on its menu bar (SHCMBM_OVERRIDEKEY)
// and hear it as WM_HOTKEY; otherwise the shell hands it the same way to the control with the
// focus. A text field erases with it; what no control takes goes back a step: the top-level
// window is asked to close, so a dialog ends as cancelled and any other screen closes.
#pragma once

#include <windows.h>

namespace platform::shell {

// True for the key the shell handles as Back when no menu bar took it over.
bool ShellTakesBack(UINT virtual_key);
// One step back from `window`.
void GoBack(HWND window);

}
