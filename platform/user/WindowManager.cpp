// The window table: creation, destruction and message delivery.
#include "user/WindowManager.h"

#include "display/Display.h"
#include "display/Screen.h"
#include "control/ControlServer.h"
#include "shell/HomeScheme.h"
#include "user/BroadcastChannel.h"
#include "user/MessageQueue.h"
#include "user/SystemMetrics.h"

#include <win/errors.h>

#include <algorithm>
#include <unistd.h>

namespace platform::user {

namespace {

constexpr uint32_t kDesktopId = 0x10;

HWND to_hwnd(uint32_t id)
{
    return reinterpret_cast<HWND>(static_cast<uintptr_t>(id));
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
    // Ids carry the process's slot of the device in their high bits so handles differ across the
    // device, and count up so a destroyed handle is not soon reused. Bit 0 stays clear: owner | 1
    // is a request.
    const uint32_t prefix = BroadcastChannel::instance().handle_prefix();
    while (true) {
        m_counter = (m_counter + 1) & 0x7FFFF;
        if (m_counter == 0)
            continue;
        uint32_t id = prefix | (m_counter << 1);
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
    if (!(style & WS_CHILD)) {
        BroadcastChannel::instance().join();
        control::ControlServer::instance().join();
        shell::LayDefaultHomeScheme();
    }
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
            // The screen in front when a screen is made is the one it opens over: Back returns there.
            w->opened_over = m_active;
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
    std::vector<std::shared_ptr<void>> released;
    finalize(hwnd, released);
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

void WindowManager::finalize(HWND hwnd, std::vector<std::shared_ptr<void>>& released)
{
    auto guard = lock();
    Window* w = find(hwnd);
    if (!w)
        return;
    std::vector<HWND> children;
    for (Window* c : w->children)
        children.push_back(c->handle());
    for (HWND c : children)
        finalize(c, released);
    if (auto queue = MessageQueue::for_thread(w->thread_id)) {
        queue->kill_timers_of(hwnd);
        queue->drop_messages_of(hwnd);
    }
    std::erase(w->parent->children, w);
    for (Window* s : m_desktop->children) {
        if (s->owner == w)
            s->owner = nullptr;
        // A screen opened over this one now goes back to where this one would have.
        if (s->opened_over == hwnd)
            s->opened_over = w->opened_over;
        if (s->last_active_popup == w)
            s->last_active_popup = nullptr;
    }
    if (m_active == hwnd) {
        m_active = nullptr;
        foreground_changed();
    }
    if (m_foreground_watcher == hwnd)
        m_foreground_watcher = nullptr;
    if (m_focus == hwnd)
        m_focus = nullptr;
    if (m_capture == hwnd)
        m_capture = nullptr;
    if (w->control_state)
        released.push_back(std::move(w->control_state));
    m_windows.erase(w->id);
}

bool WindowManager::keep_control_state(HWND hwnd, std::shared_ptr<void> state)
{
    auto guard = lock();
    Window* w = find(hwnd);
    if (!w || w == m_desktop)
        return false;
    w->control_state = std::move(state);
    return true;
}

bool WindowManager::class_in_use(const WindowClass* cls) const
{
    auto guard = lock();
    return std::any_of(m_windows.begin(), m_windows.end(), [&](const auto& entry) { return entry.second->window_class.get() == cls; });
}

void WindowManager::forget_thread(DWORD thread_id)
{
    std::vector<std::shared_ptr<void>> released;
    auto guard = lock();
    std::vector<HWND> roots;
    for (const auto& [id, w] : m_windows)
        if (w.get() != m_desktop && w->thread_id == thread_id && (w->parent == m_desktop || w->parent->thread_id != thread_id))
            roots.push_back(w->handle());
    for (HWND h : roots) {
        RECT r;
        bool shown = really_visible(h) && window_screen_rect(h, r);
        finalize(h, released);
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
    MSG msg {};
    msg.hwnd = hwnd;
    msg.message = message;
    msg.wParam = wparam;
    msg.lParam = lparam;
    if (!queue || !queue->post(msg)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE); // its thread has ended
        return false;
    }
    return true;
}

}
