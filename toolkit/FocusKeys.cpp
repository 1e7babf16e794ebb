#include "toolkit/FocusKeys.h"

bool IsKeyHeld(int key)
{
    return (GetKeyState(key) & 0x8000) != 0;
}

void PostTabToParent(HWND control, LPARAM keyData)
{
    HWND parent = GetParent(control);
    if (IsKeyHeld(VK_CONTROL))
        PostMessageW(parent, WM_KEYDOWN, VK_TAB, keyData);
    else
        PostMessageW(parent, WM_NEXTDLGCTL, IsKeyHeld(VK_SHIFT) ? 1 : 0, 0);
}

bool PostFocusMoveForKey(HWND control, UINT key, LPARAM keyData)
{
    switch (key) {
    case VK_TAB:
        PostTabToParent(control, keyData);
        return true;
    case VK_LEFT:
    case VK_UP:
        PostMessageW(GetParent(control), WM_NEXTDLGCTL, 1, 0);
        return true;
    case VK_RIGHT:
    case VK_DOWN:
        PostMessageW(GetParent(control), WM_NEXTDLGCTL, 0, 0);
        return true;
    default:
        return false;
    }
}
