// The default handling of messages a window procedure does not take.
#include "shell/BackKey.h"
#include "user/WindowManager.h"

#include <windows.h>

#include <algorithm>

using platform::user::Window;
using platform::user::WindowManager;

namespace {

const char16_t kSmallIconProperty[] = u"#icon-small";
const char16_t kBigIconProperty[] = u"#icon-big";

LRESULT set_text(HWND hwnd, LPCWSTR text)
{
    auto& wm = WindowManager::instance();
    auto guard = wm.lock();
    Window* w = wm.find(hwnd);
    if (!w)
        return FALSE;
    w->text = text ? std::u16string(text) : std::u16string();
    return TRUE;
}

LRESULT get_text(HWND hwnd, WPARAM size, LPWSTR buffer)
{
    auto& wm = WindowManager::instance();
    auto guard = wm.lock();
    Window* w = wm.find(hwnd);
    if (!w || !buffer || size == 0)
        return 0;
    size_t n = std::min(w->text.size(), static_cast<size_t>(size) - 1);
    std::copy_n(w->text.data(), n, buffer);
    buffer[n] = 0;
    return static_cast<LRESULT>(n);
}

LRESULT text_length(HWND hwnd)
{
    auto& wm = WindowManager::instance();
    auto guard = wm.lock();
    Window* w = wm.find(hwnd);
    return w ? static_cast<LRESULT>(w->text.size()) : 0;
}

LRESULT erase_background(HWND hwnd, HDC dc)
{
    HBRUSH brush = nullptr;
    RECT client {};
    {
        auto& wm = WindowManager::instance();
        auto guard = wm.lock();
        Window* w = wm.find(hwnd);
        if (!w || !w->window_class)
            return 0;
        brush = w->window_class->background;
        client = RECT { 0, 0, w->client_width(), w->client_height() };
    }
    if (!brush || !dc)
        return 0;
    return FillRect(dc, &client, brush) ? 1 : 0;
}

LRESULT control_colours(HDC dc)
{
    if (dc) {
        SetTextColor(dc, RGB(0, 0, 0));
        SetBkColor(dc, RGB(255, 255, 255));
    }
    return reinterpret_cast<LRESULT>(GetStockObject(WHITE_BRUSH));
}

LRESULT swap_icon(HWND hwnd, WPARAM which, HICON icon)
{
    LPCWSTR name = which ? kBigIconProperty : kSmallIconProperty;
    HANDLE previous = GetPropW(hwnd, name);
    SetPropW(hwnd, name, icon);
    return reinterpret_cast<LRESULT>(previous);
}

}

LRESULT DefWindowProcW(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam)
{
    auto& wm = WindowManager::instance();
    switch (message) {
    case WM_SETTEXT:
        return set_text(hwnd, reinterpret_cast<LPCWSTR>(lparam));
    case WM_GETTEXT:
        return get_text(hwnd, wparam, reinterpret_cast<LPWSTR>(lparam));
    case WM_GETTEXTLENGTH:
        return text_length(hwnd);
    case WM_CLOSE:
        DestroyWindow(hwnd);
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT paint;
        BeginPaint(hwnd, &paint);
        EndPaint(hwnd, &paint);
        return 0;
    }
    case WM_ERASEBKGND:
        return erase_background(hwnd, reinterpret_cast<HDC>(wparam));
    case WM_WINDOWPOSCHANGED:
        if (lparam)
            wm.position_changed(hwnd, *reinterpret_cast<const WINDOWPOS*>(lparam));
        return 0;
    case WM_ACTIVATE:
        if (LOWORD(wparam) != WA_INACTIVE && wm.active_window() == hwnd) {
            HWND focus = wm.focus_window();
            if (!focus || !wm.is_descendant(hwnd, focus))
                SetFocus(wm.focus_on_activation(hwnd));
        }
        return 0;
    case WM_NCLBUTTONDOWN:
    case WM_NCMOUSEMOVE:
    case WM_NCLBUTTONUP:
        wm.track_bar(hwnd, message, static_cast<int>(wparam), POINT { GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam) });
        return 0;
    case WM_CONTEXTMENU: {
        HWND parent = nullptr;
        {
            auto guard = wm.lock();
            Window* w = wm.find(hwnd);
            if (w && w->is_child())
                parent = w->parent->handle();
        }
        return parent ? wm.send(parent, WM_CONTEXTMENU, wparam, lparam) : 0;
    }
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
        return control_colours(reinterpret_cast<HDC>(wparam));
    case WM_SETICON:
        return swap_icon(hwnd, wparam, reinterpret_cast<HICON>(lparam));
    case WM_GETICON:
        return reinterpret_cast<LRESULT>(GetPropW(hwnd, wparam ? kBigIconProperty : kSmallIconProperty));
    case WM_QUERYENDSESSION:
        return TRUE;
    case WM_HOTKEY:
        // Back that reached a window which does not take it.
        if (HIWORD(lparam) == VK_TBACK && !(LOWORD(lparam) & MOD_KEYUP))
            platform::shell::GoBack(hwnd);
        return 0;
    case WM_NCHITTEST:
        return HTCLIENT;
    default:
        // WM_NEXTDLGCTL, WM_GETDLGCODE, WM_SETFONT and the rest: nothing to do for a plain window.
        return 0;
    }
}
