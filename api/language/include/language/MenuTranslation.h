#pragma once

#include <windows.h>

// Puts every text item of a menu, its submenus' included, through phrase translation.
void TranslateMenu(HMENU menu);
// Puts the texts of a menu bar's two soft keys through phrase translation.
void TranslateMenuBar(HWND menuBar);
// Translates the menu that the menu bar's button of `command` opens (its lParam), when it has one.
void TranslateMenuBarMenu(HWND menuBar, UINT command);
