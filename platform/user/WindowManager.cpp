#include "user/WindowManager.h"

#include "display/Display.h"
#include "display/Screen.h"
#include "gdi/SurfaceDC.h"
#include "user/BroadcastChannel.h"
#include "user/MessageQueue.h"
#include "user/SystemMetrics.h"

#include <win/errors.h>

#include <algorithm>
#include <unistd.h>

namespace platform::user {

namespace {

constexpr uint32_t kDesktopId = 0x10;
constexpr uint32_t kDesktopColour = 0x00FFFFFF;
constexpr uint32_t kBorderColour = 0x00000000;
// WINDOWPOS flags the manager adds for DefWindowProcW: the client area kept its size / place.
constexpr UINT kNoClientSize = 0x0800;
constexpr UINT kNoClientMove = 0x1000;

HWND to_hwnd(uint32_t id)
{
    return reinterpret_cast<HWND>(static_cast<uintptr_t>(id));
}

RECT offset_rect(RECT r, int dx, int dy)
{
    return RECT { r.left + dx, r.top + dy, r.right + dx, r.bottom + dy };
}

bool contains(const RECT& r, POINT p)
{
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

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

int border_width(DWORD style)
{
    if ((style & WS_CAPTION) == WS_CAPTION)
        return 0; // the shell shows a top-level window's title; no caption band here
    return (style & (WS_BORDER | WS_DLGFRAME)) ? 1 : 0;
}

}

WindowManager& WindowManager::instance()
{
    static auto* manager = new WindowManager;
    return *manager;
}

WindowManager::WindowManager()
{
    auto desktop = std::make_unique<Window>();
    desktop->id = kDesktopId;
    desktop->style = WS_VISIBLE | WS_CLIPCHILDREN;
    m_desktop = desktop.get();
    m_windows.emplace(kDesktopId, std::move(desktop));
    m_prefix = (static_cast<uint32_t>(getpid()) % 2047 + 1) << 20;
}

Window* WindowManager::desktop() const
{
    const auto& screen = display::Screen();
    m_desktop->rect = RECT { 0, 0, screen.width, screen.height };
    m_desktop->client = m_desktop->rect;
    return m_desktop;
}

HWND WindowManager::desktop_handle() const
{
    return to_hwnd(kDesktopId);
}

Window* WindowManager::find(HWND hwnd) const
{
    uintptr_t value = reinterpret_cast<uintptr_t>(hwnd);
    if (value == 0 || value > 0xFFFFFFFFu)
        return nullptr;
    auto it = m_windows.find(static_cast<uint32_t>(value));
    if (it == m_windows.end())
        return nullptr;
    if (it->second.get() == m_desktop)
        return desktop();
    return it->second.get();
}

uint32_t WindowManager::allocate_id()
{
    // Ids carry the process in their high bits so handles differ across the device, and count
    // up so a destroyed handle is not soon reused. Bit 0 stays clear: owner | 1 is a request.
    while (true) {
        m_counter = (m_counter + 1) & 0x7FFFF;
        if (m_counter == 0)
            continue;
        uint32_t id = m_prefix | (m_counter << 1);
        if (!m_windows.count(id))
            return id;
    }
}

void WindowManager::wake_owner(const Window* w) const
{
    if (auto queue = MessageQueue::for_thread(w->thread_id))
        queue->wake();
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
// Creation and destruction

HWND WindowManager::create(DWORD ex_style, LPCWSTR class_name, LPCWSTR title, DWORD style, int x, int y,
                           int width, int height, HWND parent_handle, HMENU menu, HINSTANCE instance,
                           LPVOID param)
{
    auto cls = WindowClassTable::instance().find(class_name);
    if (!cls) {
        SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
        return nullptr;
    }
    display::Display::instance().use_configured_backend();
    if (!(style & WS_CHILD))
        BroadcastChannel::instance().join();
    HWND hwnd;
    {
        auto guard = lock();
        Window* parent = parent_handle ? find(parent_handle) : nullptr;
        if (parent_handle && (!parent || parent->destroying)) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return nullptr;
        }
        if ((style & WS_CHILD) && !parent) {
            SetLastError(ERROR_TLW_WITH_WSCHILD);
            return nullptr;
        }
        auto window = std::make_unique<Window>();
        Window* w = window.get();
        w->id = allocate_id();
        w->window_class = cls;
        w->procedure = cls->procedure;
        w->style = style & ~WS_VISIBLE;
        w->ex_style = ex_style;
        w->instance = instance;
        w->control_id = reinterpret_cast<LONG_PTR>(menu);
        w->extra.assign(static_cast<size_t>(std::max(0, cls->window_extra)), 0);
        if (title && !IS_INTRESOURCE(title))
            w->text = title;
        w->thread_id = MessageQueue::current_thread_id();
        MessageQueue::current();
        if (style & WS_CHILD) {
            w->parent = parent;
        } else {
            w->parent = desktop();
            if (parent) {
                Window* owner = parent;
                while (owner->parent != m_desktop)
                    owner = owner->parent;
                w->owner = owner;
            }
        }
        bool child = style & WS_CHILD;
        RECT area = child ? RECT { 0, 0, 0, 0 } : SystemMetrics::work_area();
        if (x == CW_USEDEFAULT) {
            x = area.left;
            y = child ? 0 : area.top;
        }
        if (width == CW_USEDEFAULT) {
            width = child ? 0 : area.right - area.left;
            height = child ? 0 : area.bottom - area.top;
        }
        width = std::max(0, width);
        height = std::max(0, height);
        w->rect = RECT { x, y, x + width, y + height };
        compute_client(w);
        if (child)
            parent->children.push_back(w); // children keep creation order: the tab order
        else
            place(w, (ex_style & WS_EX_TOPMOST) ? HWND_TOPMOST : HWND_TOP);
        hwnd = w->handle();
        m_windows.emplace(w->id, std::move(window));
    }
    CREATESTRUCTW create_struct {};
    create_struct.lpCreateParams = param;
    create_struct.hInstance = instance;
    create_struct.hMenu = menu;
    create_struct.hwndParent = parent_handle;
    create_struct.x = x;
    create_struct.y = y;
    create_struct.cx = width;
    create_struct.cy = height;
    create_struct.style = static_cast<LONG>(style);
    create_struct.lpszName = title;
    create_struct.lpszClass = class_name;
    create_struct.dwExStyle = ex_style;
    if (send(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&create_struct)) == -1) {
        destroy(hwnd);
        return nullptr;
    }
    int client_w = 0, client_h = 0, move_x = 0, move_y = 0;
    {
        auto guard = lock();
        Window* w = find(hwnd);
        if (!w || w->destroying)
            return nullptr;
        client_w = w->client_width();
        client_h = w->client_height();
        move_x = w->rect.left + w->client.left;
        move_y = w->rect.top + w->client.top;
    }
    send(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(client_w, client_h));
    send(hwnd, WM_MOVE, 0, MAKELPARAM(move_x, move_y));
    if (style & WS_VISIBLE)
        show(hwnd, SW_SHOW);
    {
        auto guard = lock();
        Window* w = find(hwnd);
        if (!w || w->destroying)
            return nullptr;
    }
    return hwnd;
}

bool WindowManager::destroy(HWND hwnd)
{
    std::vector<HWND> owned;
    {
        auto guard = lock();
        Window* w = find(hwnd);
        if (!w || w == m_desktop) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return false;
        }
        if (w->destroying)
            return true; // a nested call from inside the destruction
        if (w->thread_id != MessageQueue::current_thread_id()) {
            SetLastError(ERROR_ACCESS_DENIED);
            return false;
        }
        w->destroying = true;
        for (Window* s : m_desktop->children)
            if (s->owner == w)
                owned.push_back(s->handle());
    }
    for (HWND o : owned)
        destroy(o);
    hide_locked_then_reactivate(hwnd);
    {
        auto guard = lock();
        if (m_capture && is_descendant(hwnd, m_capture))
            m_capture = nullptr;
        if (m_focus && is_descendant(hwnd, m_focus))
            m_focus = nullptr;
    }
    send_destroy(hwnd);
    finalize(hwnd);
    return true;
}

void WindowManager::send_destroy(HWND hwnd)
{
    WNDPROC procedure = nullptr;
    {
        auto guard = lock();
        Window* w = find(hwnd);
        if (!w || w->destroy_sent)
            return;
        w->destroying = true;
        w->destroy_sent = true;
        procedure = w->procedure;
    }
    if (procedure)
        procedure(hwnd, WM_DESTROY, 0, 0);
    std::vector<HWND> children;
    {
        auto guard = lock();
        if (Window* w = find(hwnd))
            for (Window* c : w->children)
                children.push_back(c->handle());
    }
    for (HWND c : children)
        send_destroy(c);
}

void WindowManager::finalize(HWND hwnd)
{
    auto guard = lock();
    Window* w = find(hwnd);
    if (!w)
        return;
    std::vector<HWND> children;
    for (Window* c : w->children)
        children.push_back(c->handle());
    for (HWND c : children)
        finalize(c);
    if (auto queue = MessageQueue::for_thread(w->thread_id)) {
        queue->kill_timers_of(hwnd);
        queue->drop_messages_of(hwnd);
    }
    std::erase(w->parent->children, w);
    for (Window* s : m_desktop->children) {
        if (s->owner == w)
            s->owner = nullptr;
        if (s->last_active_popup == w)
            s->last_active_popup = nullptr;
    }
    if (m_active == hwnd)
        m_active = nullptr;
    if (m_focus == hwnd)
        m_focus = nullptr;
    if (m_capture == hwnd)
        m_capture = nullptr;
    m_windows.erase(w->id);
}

bool WindowManager::class_in_use(const WindowClass* cls) const
{
    auto guard = lock();
    return std::any_of(m_windows.begin(), m_windows.end(), [&](const auto& entry) { return entry.second->window_class.get() == cls; });
}

void WindowManager::forget_thread(DWORD thread_id)
{
    auto guard = lock();
    std::vector<HWND> roots;
    for (const auto& [id, w] : m_windows)
        if (w.get() != m_desktop && w->thread_id == thread_id && (w->parent == m_desktop || w->parent->thread_id != thread_id))
            roots.push_back(w->handle());
    for (HWND h : roots) {
        RECT r;
        bool shown = really_visible(h) && window_screen_rect(h, r);
        finalize(h);
        if (shown)
            expose(gdi::Region(r));
    }
}

// ---------------------------------------------------------------------------------------------
// Messages

LRESULT WindowManager::send(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam)
{
    WNDPROC procedure = nullptr;
    DWORD thread = 0;
    {
        auto guard = lock();
        Window* w = find(hwnd);
        if (!w || w == m_desktop || w->destroy_sent)
            return 0;
        procedure = w->procedure;
        thread = w->thread_id;
    }
    if (thread != MessageQueue::current_thread_id()) {
        auto queue = MessageQueue::for_thread(thread);
        return queue ? queue->send_from_other_thread(hwnd, message, wparam, lparam) : 0;
    }
    return procedure ? procedure(hwnd, message, wparam, lparam) : 0;
}

bool WindowManager::post(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam)
{
    std::shared_ptr<MessageQueue> queue;
    {
        auto guard = lock();
        Window* w = find(hwnd);
        if (!w || w == m_desktop || w->destroy_sent) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return false;
        }
        queue = MessageQueue::for_thread(w->thread_id);
    }
    if (!queue)
        return false;
    MSG msg {};
    msg.hwnd = hwnd;
    msg.message = message;
    msg.wParam = wparam;
    msg.lParam = lparam;
    queue->post(msg);
    return true;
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
        else {
            HWND old = m_active;
            m_active = nullptr;
            send(old, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 0), 0);
            set_focus(nullptr);
        }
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

void WindowManager::hide_locked_then_reactivate(HWND hwnd)
{
    bool visible;
    {
        auto guard = lock();
        Window* w = find(hwnd);
        visible = w && w->is_visible_flag();
    }
    if (visible) {
        set_window_pos(hwnd, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_HIDEWINDOW);
    } else if (m_active && is_descendant(hwnd, m_active)) {
        HWND next = next_to_activate(hwnd);
        if (next)
            activate(next, WA_ACTIVE);
        else
            m_active = nullptr;
    }
}

HWND WindowManager::next_to_activate(HWND leaving) const
{
    auto guard = lock();
    Window* w = find(leaving);
    auto eligible = [&](Window* c) {
        return c && c->handle() != leaving && !c->destroying && c->is_visible_flag() && c->is_enabled_flag() && c->parent == m_desktop && !(w && is_descendant(leaving, c->handle()));
    };
    if (w && eligible(w->owner))
        return w->owner->handle();
    for (Window* c : m_desktop->children)
        if (eligible(c) && c->thread_id == (w ? w->thread_id : c->thread_id))
            return c->handle();
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Activation, focus, capture

void WindowManager::activate(HWND hwnd, int how)
{
    HWND previous;
    {
        auto guard = lock();
        Window* w = find(hwnd);
        if (!w || w == m_desktop || w->destroying)
            return;
        while (w->parent != m_desktop)
            w = w->parent;
        hwnd = w->handle();
        if (m_active == hwnd) {
            raise_with_owned(w);
            return;
        }
        previous = m_active;
        m_active = hwnd;
        raise_with_owned(w);
        for (Window* o = w->owner; o; o = o->owner)
            o->last_active_popup = w;
        if (!w->owner)
            w->last_active_popup = nullptr;
        // Raising may uncover parts of the window.
        invalidate_locked(w, gdi::Region(RECT { 0, 0, w->client_width(), w->client_height() }), true, true, false);
        w->frame_dirty = true;
    }
    if (previous)
        send(previous, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 0), reinterpret_cast<LPARAM>(hwnd));
    if (m_active != hwnd)
        return;
    send(hwnd, WM_ACTIVATE, MAKEWPARAM(how, 0), reinterpret_cast<LPARAM>(previous));
    // Activation gives the keyboard focus to the window unless its procedure placed it inside.
    if (m_active == hwnd && !(m_focus && is_descendant(hwnd, m_focus))) {
        auto guard = lock();
        Window* w = find(hwnd);
        bool same_thread = w && w->thread_id == MessageQueue::current_thread_id();
        guard.unlock();
        if (same_thread)
            set_focus(hwnd);
    }
}

HWND WindowManager::set_focus(HWND hwnd)
{
    HWND previous;
    {
        auto guard = lock();
        previous = m_focus;
        if (hwnd) {
            Window* w = find(hwnd);
            if (!w || w == m_desktop || w->destroy_sent) {
                SetLastError(ERROR_INVALID_WINDOW_HANDLE);
                return nullptr;
            }
            if (w->thread_id != MessageQueue::current_thread_id())
                return nullptr;
        }
        if (previous == hwnd)
            return previous;
    }
    if (hwnd) {
        HWND top = top_level(hwnd);
        if (top && m_active != top)
            activate(top, WA_ACTIVE);
        if (m_focus == hwnd)
            return previous;
        previous = m_focus;
    }
    m_focus = hwnd;
    if (previous)
        send(previous, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
    if (hwnd && m_focus == hwnd)
        send(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(previous), 0);
    return previous;
}

bool WindowManager::set_foreground(HWND hwnd)
{
    uintptr_t value = reinterpret_cast<uintptr_t>(hwnd);
    HWND target = hwnd;
    if (value & 1) {
        // owner | 1: the owner's last active popup, or the owner itself.
        auto guard = lock();
        HWND owner = reinterpret_cast<HWND>(value & ~uintptr_t(1));
        Window* w = find(owner);
        if (!w)
            return false;
        target = owner;
        Window* popup = w->last_active_popup;
        if (popup && !popup->destroying && popup->is_visible_flag() && popup->is_enabled_flag())
            target = popup->handle();
        raise_with_owned(w);
    }
    {
        auto guard = lock();
        Window* w = find(target);
        if (!w || w == m_desktop)
            return false;
    }
    activate(target, WA_ACTIVE);
    return true;
}

HWND WindowManager::set_capture(HWND hwnd)
{
    HWND previous = m_capture;
    {
        auto guard = lock();
        if (hwnd && !find(hwnd))
            return previous;
        m_capture = hwnd;
    }
    if (previous && previous != hwnd)
        send(previous, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hwnd));
    return previous;
}

void WindowManager::release_capture()
{
    HWND previous = m_capture;
    m_capture = nullptr;
    if (previous)
        send(previous, WM_CAPTURECHANGED, 0, 0);
}

// ---------------------------------------------------------------------------------------------
// Update regions and painting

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

void WindowManager::validate(HWND hwnd, const gdi::Region* area, bool children)
{
    auto guard = lock();
    Window* w = find(hwnd);
    if (!w || w == m_desktop)
        return;
    if (area)
        w->update.subtract(*area);
    else
        w->update.clear();
    if (w->update.is_empty())
        w->erase_pending = false;
    if (!children)
        return;
    for (Window* c : w->children) {
        if (area) {
            gdi::Region part = *area;
            part.offset(-(c->rect.left + c->client.left), -(c->rect.top + c->client.top));
            validate(c->handle(), &part, true);
        } else {
            validate(c->handle(), nullptr, true);
        }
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

// ---------------------------------------------------------------------------------------------
// Scroll bars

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

// ---------------------------------------------------------------------------------------------
// Modal loop

bool WindowManager::run_modal_loop(const std::function<bool()>& done, HWND dialog)
{
    MSG msg;
    while (!done()) {
        if (!GetMessageW(&msg, nullptr, 0, 0)) {
            PostQuitMessage(static_cast<int>(msg.wParam));
            return false;
        }
        if (dialog && IsDialogMessageW(dialog, &msg))
            continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return true;
}

}
