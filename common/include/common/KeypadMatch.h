#pragma once

#include <windows.h>

// True when the typed pattern occurs in the text, a digit standing for its letters on a phone
// keypad (2 for a, b or c; 0 for the plus sign), letters compared without regard to case.
bool KeypadMatch(const WCHAR* pattern, const WCHAR* text);
