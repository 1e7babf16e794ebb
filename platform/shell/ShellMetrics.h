// Sizes of the shell's own parts of the screen, scaled with the display's pixel density.
#pragma once

#include <windows.h>

namespace platform::shell {

int Scaled(int pixels_at_96_dpi);
int NavigationBarHeight();
int MenuBarHeight();
// The screen below the navigation bar, above the menu bar (and above the input panel while it
// shows) when `leave_menu_bar`.
RECT WorkArea(bool leave_menu_bar);

}
