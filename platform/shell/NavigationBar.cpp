#include "shell/NavigationBar.h"

#include "controls/ControlColors.h"
#include "controls/PaintTools.h"
#include "display/Screen.h"
#include "shell/NotificationArea.h"
#include "shell/ShellMetrics.h"
#include "user/WindowManager.h"

namespace platform::shell {

namespace {

constexpr const char16_t* kClassName = u"HHTaskBar";
// Set on windows whose dialog set-up asked for the "ok" button.
constexpr const char16_t* kAskedDone = u"#ShellDone";
// Posted by the window manager when the foreground window changes.
constexpr UINT kForegroundChanged = WM_USER + 1;

}

NavigationBar& NavigationBar::instance()
{
    static NavigationBar bar;
    return bar;
}

void NavigationBar::ensure_window()
{
    if (m_window && IsWindow(m_window))
        return;
    static bool registered = [] {
        WNDCLASSW wc {};
        wc.lpfnWndProc = WindowProc;
        wc.lpszClassName = kClassName;
        wc.style = CS_GLOBALCLASS;
        return RegisterClassW(&wc) != 0;
    }();
    (void)registered;
    RECT screen = controls::ScreenRect();
    m_window = CreateWindowExW(WS_EX_TOPMOST | WS_EX_NOACTIVATE, kClassName, u"", WS_POPUP, 0, 0, screen.right,
                               NavigationBarHeight(), nullptr, nullptr, nullptr, nullptr);
    if (m_window) {
        user::WindowManager::instance().watch_foreground(m_window, kForegroundChanged);
        ShowWindow(m_window, SW_SHOWNA);
    }
}

void NavigationBar::set_text(std::u16string text)
{
    m_text = std::move(text);
    refresh();
}

void NavigationBar::ask_done(HWND hwnd, bool done)
{
    if (done)
        SetPropW(hwnd, kAskedDone, reinterpret_cast<HANDLE>(1));
    else
        RemovePropW(hwnd, kAskedDone);
    instance().refresh();
}

HWND NavigationBar::done_target()
{
    // A keypad phone has nothing to tap: its dialogs end by their soft keys and Back.
    if (display::KeypadPhone())
        return nullptr;
    HWND foreground = user::WindowManager::instance().active_window();
    return foreground && IsWindow(foreground) && GetPropW(foreground, kAskedDone) ? foreground : nullptr;
}

void NavigationBar::reset()
{
    m_text.clear();
    m_drawn_done = nullptr;
    if (m_window && IsWindow(m_window))
        DestroyWindow(m_window);
    m_window = nullptr;
}

void NavigationBar::refresh()
{
    ensure_window();
    if (m_window)
        InvalidateRect(m_window, nullptr, FALSE);
}

RECT NavigationBar::done_rect() const
{
    RECT screen = controls::ScreenRect();
    int h = NavigationBarHeight();
    return RECT { screen.right - h - Scaled(8), 0, screen.right, h };
}

RECT NavigationBar::icon_rect(int index) const
{
    RECT screen = controls::ScreenRect();
    int h = NavigationBarHeight();
    int right = done_target() ? done_rect().left : screen.right;
    int size = h;
    return RECT { right - (index + 1) * size, 0, right - index * size, h };
}

void NavigationBar::tap(POINT p)
{
    if (HWND target = done_target()) {
        RECT done = done_rect();
        if (p.x >= done.left && p.x < done.right) {
            PostMessageW(target, WM_COMMAND, MAKEWPARAM(IDOK, 0), 0);
            return;
        }
    }
    int count = NotificationArea::instance().tray_count();
    for (int i = 0; i < count; ++i) {
        RECT r = icon_rect(i);
        if (p.x >= r.left && p.x < r.right) {
            NotificationArea::instance().tap_tray(i);
            return;
        }
    }
}

LRESULT CALLBACK NavigationBar::WindowProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam)
{
    NavigationBar& bar = instance();
    switch (message) {
    case WM_PAINT:
        controls::PaintControl(hwnd, wparam, [&bar](HDC dc) { bar.paint(dc); });
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case kForegroundChanged:
        if (done_target() != bar.m_drawn_done)
            InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    case WM_LBUTTONDOWN:
        bar.tap(POINT { GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam) });
        return 0;
    case WM_DESTROY:
        if (bar.m_window == hwnd)
            bar.m_window = nullptr;
        return DefWindowProcW(hwnd, message, wparam, lparam);
    default:
        return DefWindowProcW(hwnd, message, wparam, lparam);
    }
}

void NavigationBar::paint(HDC dc)
{
    using namespace controls;
    RECT client {};
    GetClientRect(m_window, &client);
    HWND done_for = done_target();
    m_drawn_done = done_for;
    FillSolid(dc, client, kBarColor);
    HGDIOBJ old = SelectObject(dc, BoldFont());
    int count = NotificationArea::instance().tray_count();
    int text_right = (count ? icon_rect(count - 1).left : (done_for ? done_rect().left : client.right)) - Scaled(4);
    DrawTextIn(dc, m_text, RECT { Scaled(6), 0, text_right, client.bottom },
               DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS, kBarTextColor);
    for (int i = 0; i < count; ++i)
        NotificationArea::instance().draw_tray(dc, i, icon_rect(i));
    if (done_for) {
        RECT done = done_rect();
        RECT ring { done.left + Scaled(4), Scaled(3), done.right - Scaled(4), client.bottom - Scaled(3) };
        FrameSolid(dc, ring, kBarTextColor);
        DrawTextIn(dc, u"ok", done, DT_CENTER | DT_VCENTER | DT_SINGLELINE, kBarTextColor);
    }
    SelectObject(dc, old);
}

}
