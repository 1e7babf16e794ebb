// The standard scroll bars of a window (SB_VERT, SB_HORZ).
#include "user/WindowManager.h"

#include <windows.h>

using platform::user::WindowManager;

int SetScrollInfo(HWND hwnd, int bar, LPCSCROLLINFO info, BOOL redraw)
{
    if (!info)
        return 0;
    return WindowManager::instance().set_scroll_info(hwnd, bar, *info, redraw != FALSE);
}

BOOL GetScrollInfo(HWND hwnd, int bar, LPSCROLLINFO info)
{
    if (!info)
        return FALSE;
    return WindowManager::instance().get_scroll_info(hwnd, bar, *info) ? TRUE : FALSE;
}

int SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw)
{
    return WindowManager::instance().set_scroll_pos(hwnd, bar, pos, redraw != FALSE);
}

int GetScrollPos(HWND hwnd, int bar)
{
    SCROLLINFO info { sizeof(SCROLLINFO), SIF_POS, 0, 0, 0, 0, 0 };
    return GetScrollInfo(hwnd, bar, &info) ? info.nPos : 0;
}

BOOL SetScrollRange(HWND hwnd, int bar, int min, int max, BOOL redraw)
{
    SCROLLINFO info { sizeof(SCROLLINFO), SIF_RANGE, min, max, 0, 0, 0 };
    SetScrollInfo(hwnd, bar, &info, redraw);
    return IsWindow(hwnd);
}

BOOL GetScrollRange(HWND hwnd, int bar, LPINT min, LPINT max)
{
    SCROLLINFO info { sizeof(SCROLLINFO), SIF_RANGE, 0, 0, 0, 0, 0 };
    BOOL ok = GetScrollInfo(hwnd, bar, &info);
    if (min)
        *min = info.nMin;
    if (max)
        *max = info.nMax;
    return ok;
}
