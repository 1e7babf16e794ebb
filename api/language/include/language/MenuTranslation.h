#pragma once

#include <windows.h>

// Puts every text item of a menu, its submenus' included, through phrase translation.
void TranslateMenu(HMENU menu);
// Puts the texts of a menu bar's two soft keys through phrase translation.
void TranslateMenuBar(HWND menuBar);
