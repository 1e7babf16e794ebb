// The "STATIC" label: its window text, word-wrapped (SS_LEFT) or on one line
// (SS_LEFTNOWORDWRAP), aligned by SS_CENTER/SS_RIGHT, in the colours the parent answers to
// WM_CTLCOLORSTATIC. SS_NOTIFY makes taps reach the parent as STN_CLICKED.
#pragma once

#include <windows.h>

namespace platform::controls {

class StaticControl {
public:
    static void Register();
    static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
};

}
