#include "shell/BackKey.h"

#include "display/Screen.h"

namespace platform::shell {

bool ShellTakesBack(UINT virtual_key)
{
    return display::KeypadPhone() && (virtual_key & 0xFF) == VK_TBACK;
}

void GoBack(HWND window)
{
    HWND top = window;
    while (top && (GetWindowLongW(top, GWL_STYLE) & WS_CHILD))
        top = GetParent(top);
    // Posted: the key may be in the middle of a chain of sent messages to the window's controls.
    if (top)
        PostMessageW(top, WM_CLOSE, 0, 0);
}

}
