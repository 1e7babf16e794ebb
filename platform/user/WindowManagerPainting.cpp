// Update regions, WM_PAINT, device contexts and the frames the layer draws itself.
#include "user/WindowManager.h"

#include "display/Display.h"
#include "display/Screen.h"
#include "gdi/SurfaceDC.h"

#include <algorithm>

namespace platform::user {

namespace {

constexpr uint32_t kDesktopColour = 0x00FFFFFF;
constexpr uint32_t kBorderColour = 0x00000000;

void fill_screen(const gdi::Region& area, uint32_t colour)
{
    gdi::Surface& surface = display::ScreenSurface();
    gdi::Region clipped = area;
    clipped.intersect(RECT { 0, 0, surface.width, surface.height });
    for (const RECT& r : clipped.rects()) {
        for (int y = r.top; y < r.bottom; ++y)
            std::fill(surface.row(y) + r.left, surface.row(y) + r.right, colour);
        display::Display::instance().damage(r);
    }
}

}

void WindowManager::invalidate_locked(Window* w, const gdi::Region& area, bool erase, bool all_children, bool no_children)
{
    if (w == m_desktop) {
        gdi::Region screen = area;
        expose(screen);
        return;
    }
    gdi::Region clipped = area;
    clipped.intersect(RECT { 0, 0, w->client_width(), w->client_height() });
    if (!clipped.is_empty()) {
        w->update.unite(clipped);
        if (erase)
            w->erase_pending = true;
        wake_owner(w);
    }
    bool children = !no_children && (all_children || !(w->style & WS_CLIPCHILDREN));
    if (!children)
        return;
    for (Window* c : w->children) {
        if (!c->is_visible_flag())
            continue;
        gdi::Region part = clipped;
        part.intersect(c->rect);
        if (part.is_empty())
            continue;
        RECT client_in_parent = offset_rect(c->client, c->rect.left, c->rect.top);
        gdi::Region frame_part = part;
        frame_part.subtract(client_in_parent);
        if (!frame_part.is_empty()) {
            c->frame_dirty = true;
            wake_owner(c);
        }
        part.offset(-client_in_parent.left, -client_in_parent.top);
        invalidate_locked(c, part, erase, all_children, false);
    }
}

void WindowManager::invalidate(HWND hwnd, const gdi::Region* area, bool erase, bool all_children, bool no_children)
{
    auto guard = lock();
    Window* w = hwnd ? find(hwnd) : desktop();
    if (!w)
        return;
    if (w == m_desktop && !area) {
        expose(gdi::Region(desktop()->rect));
        return;
    }
    gdi::Region whole(RECT { 0, 0, w->client_width(), w->client_height() });
    if (w == m_desktop)
        whole = gdi::Region(w->rect);
    invalidate_locked(w, area ? *area : whole, erase, all_children, no_children);
}

void WindowManager::validate(HWND hwnd, const gdi::Region* area, bool all_children, bool no_children)
{
    auto guard = lock();
    Window* w = find(hwnd);
    if (!w || w == m_desktop)
        return;
    const gdi::Region whole(RECT { 0, 0, w->client_width(), w->client_height() });
    gdi::Region part = area ? *area : whole;
    part.intersect(RECT { 0, 0, w->client_width(), w->client_height() });
    w->update.subtract(part);
    if (w->update.is_empty())
        w->erase_pending = false;
    if (no_children || (!all_children && (w->style & WS_CLIPCHILDREN)))
        return;
    for (Window* c : w->children) {
        gdi::Region under = part;
        under.intersect(c->rect);
        if (under.is_empty())
            continue;
        under.offset(-(c->rect.left + c->client.left), -(c->rect.top + c->client.top));
        validate(c->handle(), &under, all_children, false);
    }
}

void WindowManager::expose(const gdi::Region& screen)
{
    if (screen.is_empty())
        return;
    gdi::Region bare = screen;
    bare.intersect(desktop()->rect);
    for (Window* top : m_desktop->children) {
        if (!top->is_visible_flag())
            continue;
        RECT r = window_rect_on_screen(top);
        gdi::Region part = screen;
        part.intersect(r);
        bare.subtract(r);
        if (part.is_empty())
            continue;
        gdi::Region frame_part = part;
        frame_part.subtract(client_rect_on_screen(top));
        if (!frame_part.is_empty()) {
            top->frame_dirty = true;
            wake_owner(top);
        }
        POINT origin = client_origin(top);
        part.offset(-origin.x, -origin.y);
        invalidate_locked(top, part, true, true, false);
    }
    paint_desktop(bare);
}

void WindowManager::paint_desktop(const gdi::Region& screen)
{
    fill_screen(screen, kDesktopColour);
}

void WindowManager::draw_frame_locked(Window* w)
{
    w->frame_dirty = false;
    gdi::Region area = visible_region_of(w, false);
    if (area.is_empty())
        return;
    gdi::Region frame = area;
    frame.subtract(client_rect_on_screen(w));
    if (frame.is_empty())
        return;
    RECT bar;
    gdi::Region border = frame;
    gdi::Surface& surface = display::ScreenSurface();
    if (bar_screen_rect(w->handle(), true, bar)) {
        border.subtract(bar);
        w->vertical_bar.draw(surface, bar, frame);
        display::Display::instance().damage(bar);
    }
    if (bar_screen_rect(w->handle(), false, bar)) {
        border.subtract(bar);
        w->horizontal_bar.draw(surface, bar, frame);
        display::Display::instance().damage(bar);
    }
    fill_screen(border, kBorderColour);
}

void WindowManager::redraw_frame(HWND hwnd)
{
    auto guard = lock();
    if (Window* w = find(hwnd))
        draw_frame_locked(w);
}

Window* WindowManager::find_paint(Window* w, DWORD thread_id, HWND filter)
{
    if (!w->is_visible_flag())
        return nullptr;
    if (w != m_desktop && w->thread_id == thread_id && !w->destroy_sent && (!filter || w->handle() == filter)) {
        if (w->frame_dirty && w->update.is_empty())
            draw_frame_locked(w); // the layer's own pixels need no message
        if (!w->update.is_empty())
            return w;
    }
    for (Window* c : w->children)
        if (Window* found = find_paint(c, thread_id, filter))
            return found;
    return nullptr;
}

HWND WindowManager::window_to_paint(DWORD thread_id, HWND filter)
{
    auto guard = lock();
    Window* w = find_paint(desktop(), thread_id, filter);
    return w ? w->handle() : nullptr;
}

bool WindowManager::has_update(HWND hwnd, RECT* bounds) const
{
    auto guard = lock();
    Window* w = find(hwnd);
    if (!w)
        return false;
    if (bounds)
        *bounds = w->update.bounds();
    return !w->update.is_empty();
}

HDC WindowManager::make_dc(POINT origin, const gdi::Region& clip, const RECT& damage)
{
    HDC dc = gdi::CreateSurfaceDC(display::ScreenSurface(), origin, clip);
    if (dc)
        m_dcs[dc] = damage;
    return dc;
}

HDC WindowManager::begin_paint(HWND hwnd, PAINTSTRUCT& paint)
{
    paint = PAINTSTRUCT {};
    HDC dc;
    bool erase;
    {
        auto guard = lock();
        Window* w = find(hwnd);
        if (!w || w == m_desktop)
            return nullptr;
        if (w->frame_dirty)
            draw_frame_locked(w);
        gdi::Region update = w->update;
        update.intersect(RECT { 0, 0, w->client_width(), w->client_height() });
        erase = w->erase_pending;
        w->update.clear();
        w->erase_pending = false;
        POINT origin = client_origin(w);
        gdi::Region clip = visible_region_of(w, true);
        update.offset(origin.x, origin.y);
        clip.intersect(update);
        RECT bounds = clip.bounds();
        dc = make_dc(origin, clip, bounds);
        paint.hdc = dc;
        paint.rcPaint = clip.is_empty() ? RECT {} : offset_rect(bounds, -origin.x, -origin.y);
    }
    if (erase)
        paint.fErase = send(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) ? FALSE : TRUE;
    return dc;
}

void WindowManager::end_paint(HWND, const PAINTSTRUCT& paint)
{
    release_dc(paint.hdc);
}

HDC WindowManager::get_dc(HWND hwnd, bool whole_window)
{
    auto guard = lock();
    Window* w = hwnd ? find(hwnd) : desktop();
    if (!w)
        return nullptr;
    if (w == m_desktop) {
        gdi::Region all(desktop()->rect);
        return make_dc(POINT { 0, 0 }, all, desktop()->rect);
    }
    gdi::Region clip = visible_region_of(w, !whole_window);
    POINT origin = whole_window ? window_origin(w) : client_origin(w);
    return make_dc(origin, clip, clip.bounds());
}

bool WindowManager::release_dc(HDC dc)
{
    auto guard = lock();
    auto it = m_dcs.find(dc);
    if (it == m_dcs.end())
        return false;
    display::Display::instance().damage(it->second);
    m_dcs.erase(it);
    gdi::DestroySurfaceDC(dc);
    return true;
}

void WindowManager::update_now(HWND hwnd, bool children)
{
    bool needs = false;
    std::vector<HWND> kids;
    {
        auto guard = lock();
        Window* w = find(hwnd);
        if (!w || !visible_chain(w))
            return;
        if (w->frame_dirty && w->update.is_empty())
            draw_frame_locked(w);
        needs = !w->update.is_empty() && w != m_desktop;
        if (children)
            for (Window* c : w->children)
                kids.push_back(c->handle());
    }
    if (needs)
        send(hwnd, WM_PAINT, 0, 0);
    for (HWND c : kids)
        update_now(c, true);
}

}
