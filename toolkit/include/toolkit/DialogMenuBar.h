// The set-up the program's dialog forms share on their first Show: a full-screen shell dialog
// (sized to the keypad phone's screen there) with the program's "ok" and "cancel" soft keys and
// the Back key handed to the form.
#pragma once

#include <windows.h>

// The program's menu bar of the two dialog soft keys: "ok" sends command 1, "cancel" command 2.
inline constexpr UINT kDialogMenuBarResource = 103;
// The program's menu bar of forms that only show something: "ok" alone, command 1.
inline constexpr UINT kOkMenuBarResource = 104;

// Returns the form's menu bar (null when none could be made); the form shortens to end above it.
HWND InitDialogMenuBar(HWND form, UINT resource = kDialogMenuBarResource);

// The same set-up sized the other way round, full screen on the keypad phone only, as the
// plug-ins' forms and the map's forms are: a shell dialog with menu bar `resource` of `module`,
// its texts translated; with `overrideBack` the Back key comes to the form as WM_HOTKEY.
// Returns the menu bar, or null.
HWND InitModuleDialogMenuBar(HWND form, HINSTANCE module, UINT resource, bool overrideBack);
