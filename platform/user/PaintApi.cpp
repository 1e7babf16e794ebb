// Update regions and device contexts of windows.
#include "user/BroadcastChannel.h"
#include "user/WindowManager.h"

#include <windows.h>

using platform::gdi::Region;
using platform::user::BroadcastChannel;
using platform::user::WindowManager;

HDC BeginPaint(HWND hwnd, LPPAINTSTRUCT paint)
{
    if (!paint)
        return nullptr;
    return WindowManager::instance().begin_paint(hwnd, *paint);
}

BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* paint)
{
    if (paint)
        WindowManager::instance().end_paint(hwnd, *paint);
    return TRUE;
}

HDC GetDC(HWND hwnd)
{
    return WindowManager::instance().get_dc(hwnd, false);
}

HDC GetWindowDC(HWND hwnd)
{
    return WindowManager::instance().get_dc(hwnd, true);
}

int ReleaseDC(HWND, HDC dc)
{
    return WindowManager::instance().release_dc(dc) ? 1 : 0;
}

BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase)
{
    auto& wm = WindowManager::instance();
    if (hwnd && !IsWindow(hwnd)) // another process's window, else none
        return BroadcastChannel::instance().invalidate(hwnd, rect, erase != FALSE) ? TRUE : FALSE;
    if (rect) {
        Region area(*rect);
        wm.invalidate(hwnd, &area, erase, false, false);
    } else {
        wm.invalidate(hwnd, nullptr, erase, false, false);
    }
    return TRUE;
}

BOOL ValidateRect(HWND hwnd, const RECT* rect)
{
    if (!IsWindow(hwnd))
        return FALSE;
    if (rect) {
        Region area(*rect);
        WindowManager::instance().validate(hwnd, &area, false, false);
    } else {
        WindowManager::instance().validate(hwnd, nullptr, false, false);
    }
    return TRUE;
}

BOOL RedrawWindow(HWND hwnd, const RECT* rect, HRGN, UINT flags)
{
    auto& wm = WindowManager::instance();
    if (hwnd && !IsWindow(hwnd))
        return FALSE;
    bool all_children = flags & RDW_ALLCHILDREN;
    bool no_children = flags & RDW_NOCHILDREN;
    Region area = rect ? Region(*rect) : Region();
    if (flags & RDW_INVALIDATE)
        wm.invalidate(hwnd, rect ? &area : nullptr, (flags & RDW_ERASE) != 0, all_children, no_children);
    if (flags & RDW_FRAME)
        wm.redraw_frame(hwnd);
    if (flags & RDW_VALIDATE)
        wm.validate(hwnd, rect ? &area : nullptr, all_children, no_children);
    if (flags & (RDW_UPDATENOW | RDW_ERASENOW))
        wm.update_now(hwnd ? hwnd : wm.desktop_handle(), !no_children);
    return TRUE;
}

BOOL UpdateWindow(HWND hwnd)
{
    if (!IsWindow(hwnd))
        return FALSE;
    WindowManager::instance().update_now(hwnd, true);
    return TRUE;
}

BOOL GetUpdateRect(HWND hwnd, LPRECT rect, BOOL)
{
    RECT bounds {};
    bool any = WindowManager::instance().has_update(hwnd, &bounds);
    if (rect)
        *rect = any ? bounds : RECT {};
    return any ? TRUE : FALSE;
}
