// The keys that move the focus out of a toolkit control to its neighbours on the form.
#pragma once

#include <windows.h>

// Tab asks the parent for the next control (the previous one with Shift); Ctrl+Tab is handed to
// the parent as it came, for tabbed forms to switch pages.
void PostTabToParent(HWND control, LPARAM keyData);

// Tab as above; Left and Up ask for the previous control, Right and Down for the next. False
// for every other key.
bool PostFocusMoveForKey(HWND control, UINT key, LPARAM keyData);

bool IsKeyHeld(int key);
