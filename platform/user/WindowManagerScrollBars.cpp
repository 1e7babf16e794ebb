// Scroll bars in a window's frame: their state, and the stylus on them.
#include "user/WindowManager.h"

namespace platform::user {

int WindowManager::set_scroll_info(HWND hwnd, int bar, const SCROLLINFO& info, bool redraw)
{
    bool frame_change = false;
    int pos = 0;
    {
        auto guard = lock();
        Window* w = find(hwnd);
        if (!w || (bar != SB_VERT && bar != SB_HORZ))
            return 0;
        ScrollBar& sb = bar == SB_VERT ? w->vertical_bar : w->horizontal_bar;
        sb.set_info(info);
        pos = sb.position();
        DWORD flag = bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL;
        bool want = sb.needed() || ((info.fMask & SIF_DISABLENOSCROLL) && (w->style & flag));
        bool has = (w->style & flag) != 0;
        if (want != has) {
            w->style ^= flag;
            frame_change = true;
        } else if (redraw && has) {
            draw_frame_locked(w);
        }
    }
    if (frame_change)
        set_window_pos(hwnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    return pos;
}

bool WindowManager::get_scroll_info(HWND hwnd, int bar, SCROLLINFO& info) const
{
    auto guard = lock();
    Window* w = find(hwnd);
    if (!w || (bar != SB_VERT && bar != SB_HORZ))
        return false;
    (bar == SB_VERT ? w->vertical_bar : w->horizontal_bar).get_info(info);
    return true;
}

int WindowManager::set_scroll_pos(HWND hwnd, int bar, int pos, bool redraw)
{
    auto guard = lock();
    Window* w = find(hwnd);
    if (!w || (bar != SB_VERT && bar != SB_HORZ))
        return 0;
    ScrollBar& sb = bar == SB_VERT ? w->vertical_bar : w->horizontal_bar;
    int previous = sb.set_position(pos);
    if (redraw && (w->style & (bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL)))
        draw_frame_locked(w);
    return previous;
}

void WindowManager::track_bar(HWND hwnd, UINT message, int hit, POINT screen)
{
    bool vertical = hit == HTVSCROLL;
    if (!vertical && hit != HTHSCROLL)
        return;
    std::vector<ScrollBar::Code> codes;
    {
        auto guard = lock();
        Window* w = find(hwnd);
        RECT bar;
        if (!w || !bar_screen_rect(hwnd, vertical, bar))
            return;
        ScrollBar& sb = vertical ? w->vertical_bar : w->horizontal_bar;
        int along = vertical ? screen.y - bar.top : screen.x - bar.left;
        int length = vertical ? bar.bottom - bar.top : bar.right - bar.left;
        int width = vertical ? bar.right - bar.left : bar.bottom - bar.top;
        if (message == WM_NCLBUTTONDOWN)
            codes = sb.press(along, length, width);
        else if (message == WM_NCMOUSEMOVE)
            codes = sb.drag(along, length, width);
        else if (message == WM_NCLBUTTONUP)
            codes = sb.release(along, length, width);
        draw_frame_locked(w);
    }
    UINT scroll = vertical ? WM_VSCROLL : WM_HSCROLL;
    for (const auto& code : codes)
        send(hwnd, scroll, MAKEWPARAM(code.code, code.pos), 0);
    redraw_frame(hwnd);
}

}
