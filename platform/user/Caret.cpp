// The caret. Its owner draws it (the edit control paints the bar at its insertion point); here
// is whose it is and whether it shows.
#include "user/Caret.h"

#include <windows.h>
#include <win/errors.h>

namespace platform::user {

namespace {

struct Caret {
    HWND owner { nullptr };
    int hidden { 0 }; // HideCaret calls not yet undone; made hidden
};

thread_local Caret t_caret;

bool owns(HWND hwnd)
{
    return t_caret.owner && (!hwnd || hwnd == t_caret.owner);
}

}

HWND CaretOwner()
{
    return t_caret.owner;
}

bool CaretShownIn(HWND hwnd)
{
    return hwnd && t_caret.owner == hwnd && t_caret.hidden == 0;
}

}

using platform::user::t_caret;

BOOL CreateCaret(HWND hwnd, HBITMAP, int, int)
{
    if (!IsWindow(hwnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    DestroyCaret();
    t_caret.owner = hwnd;
    t_caret.hidden = 1;
    return TRUE;
}

BOOL DestroyCaret(void)
{
    HWND owner = t_caret.owner;
    if (!owner)
        return FALSE;
    bool shown = t_caret.hidden == 0;
    t_caret = {};
    if (shown && IsWindow(owner))
        InvalidateRect(owner, nullptr, FALSE);
    return TRUE;
}

BOOL ShowCaret(HWND hwnd)
{
    if (!platform::user::owns(hwnd) || t_caret.hidden == 0)
        return FALSE;
    if (--t_caret.hidden == 0)
        InvalidateRect(t_caret.owner, nullptr, FALSE);
    return TRUE;
}

BOOL HideCaret(HWND hwnd)
{
    if (!platform::user::owns(hwnd))
        return FALSE;
    if (t_caret.hidden++ == 0)
        InvalidateRect(t_caret.owner, nullptr, FALSE);
    return TRUE;
}
