// The window tree: geometry, hit testing, z-order, position and visibility.
#include "user/WindowManager.h"

#include "user/SystemMetrics.h"

#include <win/errors.h>

#include <algorithm>

namespace platform::user {

namespace {

bool contains(const RECT& r, POINT p)
{
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

// WINDOWPOS flags the manager adds for DefWindowProcW: the client area kept its size / place.
constexpr UINT kNoClientSize = 0x0800;
constexpr UINT kNoClientMove = 0x1000;

int border_width(DWORD style)
{
    if ((style & WS_CAPTION) == WS_CAPTION)
        return 0; // the shell shows a top-level window's title; no caption band here
    return (style & (WS_BORDER | WS_DLGFRAME)) ? 1 : 0;
}

}

// ---------------------------------------------------------------------------------------------
// Geometry

void WindowManager::compute_client(Window* w) const
{
    int width = w->rect.right - w->rect.left;
    int height = w->rect.bottom - w->rect.top;
    int border = border_width(w->style);
    RECT c { border, border, width - border, height - border };
    if (w->style & WS_VSCROLL)
        c.right -= SystemMetrics::get(SM_CXVSCROLL);
    if (w->style & WS_HSCROLL)
        c.bottom -= SystemMetrics::get(SM_CYHSCROLL);
    c.right = std::max(c.right, c.left);
    c.bottom = std::max(c.bottom, c.top);
    w->client = c;
}

POINT WindowManager::window_origin(const Window* w) const
{
    if (w == m_desktop)
        return POINT { 0, 0 };
    POINT base = client_origin(w->parent);
    return POINT { base.x + w->rect.left, base.y + w->rect.top };
}

POINT WindowManager::client_origin(const Window* w) const
{
    if (w == m_desktop)
        return POINT { 0, 0 };
    POINT origin = window_origin(w);
    return POINT { origin.x + w->client.left, origin.y + w->client.top };
}

RECT WindowManager::window_rect_on_screen(const Window* w) const
{
    POINT o = window_origin(w);
    return RECT { o.x, o.y, o.x + (w->rect.right - w->rect.left), o.y + (w->rect.bottom - w->rect.top) };
}

RECT WindowManager::client_rect_on_screen(const Window* w) const
{
    POINT o = client_origin(w);
    return RECT { o.x, o.y, o.x + w->client_width(), o.y + w->client_height() };
}

bool WindowManager::window_screen_rect(HWND hwnd, RECT& rect) const
{
    auto guard = lock();
    Window* w = find(hwnd);
    if (!w)
        return false;
    rect = window_rect_on_screen(w);
    return true;
}

bool WindowManager::client_screen_rect(HWND hwnd, RECT& rect) const
{
    auto guard = lock();
    Window* w = find(hwnd);
    if (!w)
        return false;
    rect = client_rect_on_screen(w);
    return true;
}

bool WindowManager::visible_chain(const Window* w) const
{
    for (; w && w != m_desktop; w = w->parent)
        if (!w->is_visible_flag())
            return false;
    return w == m_desktop;
}

bool WindowManager::really_visible(HWND hwnd) const
{
    auto guard = lock();
    Window* w = find(hwnd);
    return w && visible_chain(w);
}

HWND WindowManager::top_level(HWND hwnd) const
{
    auto guard = lock();
    Window* w = find(hwnd);
    if (!w || w == m_desktop)
        return nullptr;
    while (w->parent != m_desktop)
        w = w->parent;
    return w->handle();
}

bool WindowManager::is_descendant(HWND ancestor, HWND hwnd) const
{
    auto guard = lock();
    Window* a = find(ancestor);
    Window* w = find(hwnd);
    if (!a || !w)
        return false;
    for (; w; w = w->parent)
        if (w == a)
            return true;
    return false;
}

std::vector<HWND> WindowManager::top_level_windows() const
{
    auto guard = lock();
    std::vector<HWND> result;
    for (Window* w : desktop()->children)
        result.push_back(w->handle());
    return result;
}

gdi::Region WindowManager::visible_region_of(const Window* w, bool client_only) const
{
    if (!visible_chain(w))
        return {};
    gdi::Region region(client_only ? client_rect_on_screen(w) : window_rect_on_screen(w));
    region.intersect(desktop()->rect);
    for (const Window* c = w; c != m_desktop; c = c->parent) {
        const Window* p = c->parent;
        if (p != m_desktop)
            region.intersect(client_rect_on_screen(p));
        for (const Window* sibling : p->children) {
            if (sibling == c)
                break;
            if (sibling->is_visible_flag())
                region.subtract(window_rect_on_screen(sibling));
        }
    }
    if (w->style & WS_CLIPCHILDREN)
        for (const Window* child : w->children)
            if (child->is_visible_flag())
                region.subtract(window_rect_on_screen(child));
    return region;
}

gdi::Region WindowManager::visible_region(HWND hwnd, bool client_only) const
{
    auto guard = lock();
    Window* w = find(hwnd);
    return w ? visible_region_of(w, client_only) : gdi::Region {};
}

WindowManager::Hit WindowManager::hit_test(POINT screen) const
{
    auto guard = lock();
    Hit hit;
    const Window* level = desktop();
    const Window* found = nullptr;
    while (true) {
        const Window* next = nullptr;
        for (const Window* child : level->children) {
            if (!child->is_visible_flag() || !contains(window_rect_on_screen(child), screen))
                continue;
            if (level != m_desktop && !contains(client_rect_on_screen(level), screen))
                break;
            if (!child->is_enabled_flag()) {
                if (level == m_desktop) {
                    hit.blocked = true;
                    hit.hwnd = child->handle();
                    return hit;
                }
                break; // a disabled child's input goes to its parent
            }
            next = child;
            break;
        }
        if (!next)
            break;
        found = next;
        level = next;
        if (!contains(client_rect_on_screen(next), screen))
            break;
    }
    if (!found)
        return hit;
    hit.hwnd = found->handle();
    RECT client = client_rect_on_screen(found);
    if (contains(client, screen)) {
        hit.part = Part::Client;
    } else {
        RECT bar;
        if (bar_screen_rect(found->handle(), true, bar) && contains(bar, screen))
            hit.part = Part::VerticalBar;
        else if (bar_screen_rect(found->handle(), false, bar) && contains(bar, screen))
            hit.part = Part::HorizontalBar;
        else
            hit.part = Part::Frame;
    }
    return hit;
}

HWND WindowManager::pointer_target(POINT screen, POINT& client) const
{
    auto guard = lock();
    HWND target = m_capture;
    if (!target || !find(target)) {
        Hit hit = hit_test(screen);
        if (!hit.hwnd || hit.blocked || hit.part != Part::Client)
            return nullptr;
        target = hit.hwnd;
    }
    RECT r = client_rect_on_screen(find(target));
    client = POINT { screen.x - r.left, screen.y - r.top };
    return target;
}

bool WindowManager::bar_screen_rect(HWND hwnd, bool vertical, RECT& rect) const
{
    auto guard = lock();
    Window* w = find(hwnd);
    if (!w || !(w->style & (vertical ? WS_VSCROLL : WS_HSCROLL)))
        return false;
    RECT c = client_rect_on_screen(w);
    if (vertical)
        rect = RECT { c.right, c.top, c.right + SystemMetrics::get(SM_CXVSCROLL), c.bottom };
    else
        rect = RECT { c.left, c.bottom, c.right, c.bottom + SystemMetrics::get(SM_CYHSCROLL) };
    return true;
}

// ---------------------------------------------------------------------------------------------
// Z-order

void WindowManager::place(Window* w, HWND insert_after)
{
    auto& siblings = w->parent->children;
    std::erase(siblings, w);
    bool top_level = w->parent == m_desktop;
    if (insert_after == HWND_TOPMOST && top_level)
        w->ex_style |= WS_EX_TOPMOST;
    else if (insert_after == HWND_NOTOPMOST && top_level)
        w->ex_style &= ~WS_EX_TOPMOST;
    auto band_start = [&] {
        if (!top_level || (w->ex_style & WS_EX_TOPMOST))
            return siblings.begin();
        return std::find_if(siblings.begin(), siblings.end(), [](Window* s) { return !(s->ex_style & WS_EX_TOPMOST); });
    };
    if (insert_after == HWND_BOTTOM) {
        if (top_level && (w->ex_style & WS_EX_TOPMOST))
            siblings.insert(band_start() == siblings.end() ? siblings.end() : std::find_if(siblings.begin(), siblings.end(), [](Window* s) { return !(s->ex_style & WS_EX_TOPMOST); }), w);
        else
            siblings.push_back(w);
        return;
    }
    if (insert_after == HWND_TOP || insert_after == HWND_TOPMOST || insert_after == HWND_NOTOPMOST) {
        siblings.insert(band_start(), w);
        return;
    }
    Window* after = find(insert_after);
    auto it = after ? std::find(siblings.begin(), siblings.end(), after) : siblings.end();
    if (it == siblings.end()) {
        siblings.insert(band_start(), w);
        return;
    }
    siblings.insert(it + 1, w);
}

void WindowManager::lift_owned_above(Window* w)
{
    // Owned windows stay above their owner, in their present order.
    auto& top = m_desktop->children;
    std::vector<Window*> owned;
    for (Window* s : top)
        if (s->owner == w)
            owned.push_back(s);
    for (Window* o : owned) {
        std::erase(top, o);
        auto at = std::find(top.begin(), top.end(), w);
        // A topmost owned window keeps its band; others go just above the owner.
        if (o->ex_style & WS_EX_TOPMOST)
            top.insert(top.begin(), o);
        else
            top.insert(at, o);
    }
    for (Window* o : owned)
        lift_owned_above(o);
}

void WindowManager::raise_with_owned(Window* w)
{
    place(w, HWND_TOP);
    lift_owned_above(w);
}

// ---------------------------------------------------------------------------------------------
// Position, size, z-order and visibility

bool WindowManager::set_window_pos(HWND hwnd, HWND insert_after, int x, int y, int cx, int cy, UINT flags)
{
    WINDOWPOS pos {};
    bool changed = false;
    {
        auto guard = lock();
        Window* w = find(hwnd);
        if (!w || w == m_desktop) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return false;
        }
        bool was_visible = visible_chain(w);
        RECT old_screen = window_rect_on_screen(w);
        RECT old_rect = w->rect;
        RECT old_client = w->client;
        RECT r = w->rect;
        if (!(flags & SWP_NOMOVE)) {
            r = offset_rect(r, x - r.left, y - r.top);
        }
        if (!(flags & SWP_NOSIZE)) {
            r.right = r.left + std::max(0, cx);
            r.bottom = r.top + std::max(0, cy);
        }
        w->rect = r;
        compute_client(w);
        bool zorder = false;
        if (!(flags & SWP_NOZORDER)) {
            auto before = w->parent->children;
            place(w, insert_after);
            if (w->parent == m_desktop)
                lift_owned_above(w);
            zorder = before != w->parent->children;
        }
        bool shown = false, hidden = false;
        if ((flags & SWP_SHOWWINDOW) && !w->is_visible_flag()) {
            w->style |= WS_VISIBLE;
            shown = true;
        }
        if ((flags & SWP_HIDEWINDOW) && w->is_visible_flag()) {
            w->style &= ~WS_VISIBLE;
            hidden = true;
        }
        bool moved = r.left != old_rect.left || r.top != old_rect.top;
        bool sized = (r.right - r.left) != (old_rect.right - old_rect.left) || (r.bottom - r.top) != (old_rect.bottom - old_rect.top);
        bool client_sized = w->client_width() != (old_client.right - old_client.left) || w->client_height() != (old_client.bottom - old_client.top);
        bool client_moved = moved || w->client.left != old_client.left || w->client.top != old_client.top;
        bool frame = (flags & SWP_FRAMECHANGED) != 0;
        changed = moved || sized || frame || zorder || shown || hidden;
        if (frame || sized)
            w->frame_dirty = true;
        bool now_visible = visible_chain(w);
        if (!(flags & SWP_NOREDRAW) && (moved || sized || frame || zorder || shown || hidden)) {
            if (was_visible) {
                gdi::Region uncovered(old_screen);
                if (now_visible)
                    uncovered.subtract(window_rect_on_screen(w));
                expose(uncovered);
            }
            if (now_visible) {
                w->frame_dirty = true;
                invalidate_locked(w, gdi::Region(RECT { 0, 0, w->client_width(), w->client_height() }), true, true, false);
            }
        }
        pos.hwnd = hwnd;
        pos.hwndInsertAfter = insert_after;
        pos.x = w->rect.left;
        pos.y = w->rect.top;
        pos.cx = w->rect.right - w->rect.left;
        pos.cy = w->rect.bottom - w->rect.top;
        pos.flags = flags | (client_sized ? 0 : kNoClientSize) | (client_moved ? 0 : kNoClientMove);
        if (hidden && m_capture && is_descendant(hwnd, m_capture))
            m_capture = nullptr;
    }
    if (changed)
        send(hwnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&pos));
    if ((flags & SWP_HIDEWINDOW) && m_active && is_descendant(hwnd, m_active)) {
        HWND next = next_to_activate(hwnd);
        if (next)
            activate(next, WA_ACTIVE);
        else
            deactivate();
    }
    // Keys must not go to a control the user no longer sees: a hidden child's parent takes them.
    if ((flags & SWP_HIDEWINDOW) && m_focus && is_descendant(hwnd, m_focus)) {
        HWND parent = nullptr;
        {
            auto guard = lock();
            Window* w = find(hwnd);
            if (w && w->is_child() && !w->is_visible_flag() && !w->destroying)
                parent = w->parent->handle();
        }
        if (parent)
            set_focus(parent);
    }
    if (!(flags & (SWP_NOACTIVATE | SWP_HIDEWINDOW))) {
        auto guard = lock();
        Window* w = find(hwnd);
        bool top = w && w->parent == m_desktop && visible_chain(w) && w->is_enabled_flag();
        guard.unlock();
        if (top)
            activate(hwnd, WA_ACTIVE);
    }
    return true;
}

void WindowManager::position_changed(HWND hwnd, const WINDOWPOS& pos)
{
    auto& wm = *this;
    int cw = 0, ch = 0, mx = 0, my = 0;
    {
        auto guard = wm.lock();
        Window* w = wm.find(hwnd);
        if (!w)
            return;
        cw = w->client_width();
        ch = w->client_height();
        mx = w->rect.left + w->client.left;
        my = w->rect.top + w->client.top;
    }
    if (!(pos.flags & kNoClientMove))
        wm.send(hwnd, WM_MOVE, 0, MAKELPARAM(mx, my));
    if (!(pos.flags & kNoClientSize))
        wm.send(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(cw, ch));
}

bool WindowManager::show(HWND hwnd, int command)
{
    bool was_visible;
    bool top_level_window;
    {
        auto guard = lock();
        Window* w = find(hwnd);
        if (!w || w == m_desktop) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return false;
        }
        was_visible = w->is_visible_flag();
        top_level_window = w->parent == m_desktop;
        w->show_command = command;
    }
    UINT base = SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE;
    if (command == SW_HIDE) {
        if (was_visible)
            set_window_pos(hwnd, nullptr, 0, 0, 0, 0, base | SWP_HIDEWINDOW);
        return was_visible;
    }
    if (!was_visible)
        set_window_pos(hwnd, nullptr, 0, 0, 0, 0, base | SWP_SHOWWINDOW);
    bool activates = command != SW_SHOWNA && command != SW_SHOWNOACTIVATE && command != SW_SHOWMINNOACTIVE && command != SW_MINIMIZE;
    if (activates && top_level_window) {
        auto guard = lock();
        Window* w = find(hwnd);
        bool can = w && !w->destroying && w->is_enabled_flag() && visible_chain(w) && !(w->ex_style & WS_EX_NOACTIVATE);
        guard.unlock();
        if (can)
            activate(hwnd, WA_ACTIVE);
    }
    return was_visible;
}

}
