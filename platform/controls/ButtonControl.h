// The "BUTTON" control: push buttons, check boxes and radio buttons (the auto kinds toggle
// themselves), drawn in the colours the parent answers to WM_CTLCOLORBTN; a tap, Space or
// Enter sends BN_CLICKED to the parent.
#pragma once

#include <windows.h>

namespace platform::controls {

class ButtonControl {
public:
    static void Register();
    static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
};

}
