// The Back key of a keypad phone. A window may take it over on its menu bar (SHCMBM_OVERRIDEKEY)
// and hear it as WM_HOTKEY; otherwise the shell hands it the same way to the control with the
// focus. A text field erases with it; what no control takes goes back a step: a dialog ends as
// cancelled, a screen opened over another (one it is owned by, or one in front when it was made)
// closes, and a program's first screen goes behind, left running.
#pragma once

#include <windows.h>

namespace platform::shell {

// True for the key the shell handles as Back when no menu bar took it over.
bool ShellTakesBack(UINT virtual_key);
// One step back from `window`.
void GoBack(HWND window);

}
