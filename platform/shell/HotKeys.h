// Keys taken from the focus window for the shell: the soft keys and the keys a menu bar
// overrides (Back, volume). The input path asks here first; a claimed key becomes WM_HOTKEY
// (wParam the identifier, lParam MAKELPARAM(modifiers | MOD_KEYUP on release, key)) posted to
// the window that registered it, the latest visible registration winning.
#pragma once

#include <windows.h>

namespace platform::shell {

// True when the key went to a registered window instead of the focus.
bool DeliverHotKey(UINT virtual_key, bool down);

}

PLATFORM_API BOOL RegisterHotKey(HWND hwnd, int id, UINT modifiers, UINT virtual_key);
PLATFORM_API BOOL UnregisterHotKey(HWND hwnd, int id);
