#include "shell/BackKey.h"

#include "display/Screen.h"
#include "user/WindowManager.h"

#include <string>

namespace platform::shell {

namespace {

bool IsDialog(HWND window)
{
    WCHAR name[16] {};
    return GetClassNameW(window, name, 16) > 0 && std::u16string(name) == u"#32770";
}

}

bool ShellTakesBack(UINT virtual_key)
{
    return display::KeypadPhone() && (virtual_key & 0xFF) == VK_TBACK;
}

void GoBack(HWND window)
{
    HWND top = window;
    while (top && (GetWindowLongW(top, GWL_STYLE) & WS_CHILD))
        top = GetParent(top);
    if (!top)
        return;
    auto& windows = user::WindowManager::instance();
    // A dialog ends as cancelled, and a screen opened over another one closes, which brings that
    // one back. Posted: the key may be in the middle of a chain of sent messages to the window's
    // controls.
    if (IsDialog(top) || GetWindow(top, GW_OWNER) || windows.opened_over(top)) {
        PostMessageW(top, WM_CLOSE, 0, 0);
        return;
    }
    // A program's first screen is never closed by Back: the phone goes back to what was in front
    // before the program, which stays running behind it.
    windows.send_to_back(top);
}

}
