#include "user/InputRouter.h"

#include "shell/BackKey.h"
#include "shell/HotKeys.h"

#include "user/SystemMetrics.h"
#include "user/WindowManager.h"

#include <chrono>
#include <cstdlib>

namespace platform::user {

namespace {

constexpr DWORD kDoubleClickTime = 500;

LPARAM point_param(int x, int y)
{
    return MAKELPARAM(static_cast<WORD>(static_cast<SHORT>(x)), static_cast<WORD>(static_cast<SHORT>(y)));
}

// Hardware scan codes for the key data; the phone's keys have no PC codes, so any stable value.
UINT scan_code(UINT vk)
{
    return vk & 0xFF;
}

}

InputRouter& InputRouter::instance()
{
    static auto* router = new InputRouter;
    return *router;
}

DWORD InputRouter::now() const
{
    return GetTickCount() + m_clock_offset;
}

InputRouter::Press InputRouter::last_press() const
{
    std::lock_guard lock(m_mutex);
    return m_press;
}

void InputRouter::advance_clock(DWORD ms)
{
    std::lock_guard lock(m_mutex);
    m_clock_offset += ms;
}

POINT InputRouter::stylus_position() const
{
    std::lock_guard lock(m_mutex);
    return m_position;
}

void InputRouter::set_key(KeyState& keys, int vk, bool down)
{
    auto apply = [&](int k) {
        if (down) {
            if (!(keys[k] & 0x80))
                keys[k] ^= 0x01; // toggled on each press
            keys[k] |= 0x80;
        } else {
            keys[k] &= static_cast<uint8_t>(~0x80);
        }
    };
    apply(vk);
    if (vk == VK_LSHIFT || vk == VK_RSHIFT)
        apply(VK_SHIFT);
    if (vk == VK_LCONTROL || vk == VK_RCONTROL)
        apply(VK_CONTROL);
    if (vk == VK_LMENU || vk == VK_RMENU)
        apply(VK_MENU);
}

SHORT InputRouter::async_key_state(int virtual_key) const
{
    std::lock_guard lock(m_mutex);
    if (virtual_key < 0 || virtual_key > 255)
        return 0;
    return (m_keys[virtual_key] & 0x80) ? static_cast<SHORT>(0x8000) : 0;
}

void InputRouter::post_mouse(HWND hwnd, UINT message, POINT screen)
{
    auto& wm = WindowManager::instance();
    RECT client {};
    std::shared_ptr<MessageQueue> queue;
    {
        auto guard = wm.lock();
        Window* w = wm.find(hwnd);
        if (!w)
            return;
        wm.client_screen_rect(hwnd, client);
        queue = MessageQueue::for_thread(w->thread_id);
    }
    if (!queue)
        return;
    KeyState keys;
    {
        std::lock_guard lock(m_mutex);
        keys = m_keys;
    }
    WPARAM flags = 0;
    if (keys[VK_LBUTTON] & 0x80)
        flags |= MK_LBUTTON;
    if (keys[VK_SHIFT] & 0x80)
        flags |= MK_SHIFT;
    if (keys[VK_CONTROL] & 0x80)
        flags |= MK_CONTROL;
    MSG msg {};
    msg.hwnd = hwnd;
    msg.message = message;
    msg.wParam = flags;
    msg.lParam = point_param(screen.x - client.left, screen.y - client.top);
    msg.time = now();
    msg.pt = screen;
    queue->post_pointer(msg, keys);
}

void InputRouter::post_bar(HWND hwnd, UINT message, int hit, POINT screen)
{
    auto& wm = WindowManager::instance();
    std::shared_ptr<MessageQueue> queue;
    {
        auto guard = wm.lock();
        Window* w = wm.find(hwnd);
        if (!w)
            return;
        queue = MessageQueue::for_thread(w->thread_id);
    }
    if (!queue)
        return;
    MSG msg {};
    msg.hwnd = hwnd;
    msg.message = message;
    msg.wParam = static_cast<WPARAM>(hit);
    msg.lParam = point_param(screen.x, screen.y);
    msg.time = now();
    msg.pt = screen;
    KeyState keys;
    {
        std::lock_guard lock(m_mutex);
        keys = m_keys;
    }
    queue->post_input(msg, keys);
}

void InputRouter::stylus_down(int x, int y)
{
    auto& wm = WindowManager::instance();
    POINT screen { x, y };
    {
        std::lock_guard lock(m_mutex);
        m_down = true;
        m_press = Press { now(), std::nullopt };
        m_position = screen;
        set_key(m_keys, VK_LBUTTON, true);
    }
    HWND target = wm.capture();
    WindowManager::Part part = WindowManager::Part::Client;
    if (!target) {
        auto hit = wm.hit_test(screen);
        if (hit.blocked) {
            // A tap on a window disabled by its modal popup brings that popup forward.
            m_tracking = Tracking::None;
            wm.set_foreground(reinterpret_cast<HWND>(reinterpret_cast<uintptr_t>(hit.hwnd) | 1));
            return;
        }
        if (!hit.hwnd) {
            m_tracking = Tracking::None;
            return;
        }
        target = hit.hwnd;
        part = hit.part;
        HWND top = wm.top_level(target);
        if (top && wm.active_window() != top && !(GetWindowLongW(top, GWL_EXSTYLE) & WS_EX_NOACTIVATE))
            wm.activate(top, WA_CLICKACTIVE);
        if (!IsWindow(target))
            return;
    }
    if (part == WindowManager::Part::VerticalBar || part == WindowManager::Part::HorizontalBar) {
        bool vertical = part == WindowManager::Part::VerticalBar;
        m_tracking = vertical ? Tracking::VerticalBar : Tracking::HorizontalBar;
        m_tracking_window = target;
        post_bar(target, WM_NCLBUTTONDOWN, vertical ? HTVSCROLL : HTHSCROLL, screen);
        return;
    }
    if (part == WindowManager::Part::Frame) {
        m_tracking = Tracking::None;
        return;
    }
    m_tracking = Tracking::Client;
    UINT message = WM_LBUTTONDOWN;
    DWORD time = now();
    {
        auto guard = wm.lock();
        Window* w = wm.find(target);
        bool double_clicks = w && w->window_class && (w->window_class->style & CS_DBLCLKS);
        int dx = SystemMetrics::get(SM_CXDOUBLECLK), dy = SystemMetrics::get(SM_CYDOUBLECLK);
        if (double_clicks && !m_last_was_double && target == m_last_down_window && time - m_last_down_time <= kDoubleClickTime
            && std::abs(x - m_last_down_point.x) <= dx && std::abs(y - m_last_down_point.y) <= dy) {
            message = WM_LBUTTONDBLCLK;
        }
    }
    m_last_was_double = message == WM_LBUTTONDBLCLK;
    m_last_down_window = target;
    m_last_down_time = time;
    m_last_down_point = screen;
    post_mouse(target, message, screen);
}

void InputRouter::stylus_move(int x, int y)
{
    POINT screen { x, y };
    {
        std::lock_guard lock(m_mutex);
        m_position = screen;
        if (!m_down)
            return; // a stylus only moves while it touches the screen
    }
    auto& wm = WindowManager::instance();
    if (m_tracking == Tracking::VerticalBar || m_tracking == Tracking::HorizontalBar) {
        post_bar(m_tracking_window, WM_NCMOUSEMOVE, m_tracking == Tracking::VerticalBar ? HTVSCROLL : HTHSCROLL, screen);
        return;
    }
    // The window is settled when the message is taken; here only the queue is chosen.
    HWND target = wm.capture();
    if (!target)
        target = wm.hit_test(screen).hwnd;
    if (!target || !IsWindow(target))
        target = m_last_down_window;
    post_mouse(target, WM_MOUSEMOVE, screen);
}

void InputRouter::stylus_up(int x, int y)
{
    POINT screen { x, y };
    {
        std::lock_guard lock(m_mutex);
        if (!m_down)
            return;
        m_down = false;
        m_press.released_at = now();
        m_position = screen;
        set_key(m_keys, VK_LBUTTON, false);
    }
    auto& wm = WindowManager::instance();
    Tracking tracking = m_tracking;
    m_tracking = Tracking::None;
    if (tracking == Tracking::VerticalBar || tracking == Tracking::HorizontalBar) {
        post_bar(m_tracking_window, WM_NCLBUTTONUP, tracking == Tracking::VerticalBar ? HTVSCROLL : HTHSCROLL, screen);
        return;
    }
    HWND target = wm.capture();
    if (!target)
        target = wm.hit_test(screen).hwnd;
    if (!target || !IsWindow(target))
        target = m_last_down_window;
    post_mouse(target, WM_LBUTTONUP, screen);
}

void InputRouter::key(UINT virtual_key, bool down)
{
    int vk = static_cast<int>(virtual_key & 0xFF);
    KeyState keys;
    bool was_down;
    {
        std::lock_guard lock(m_mutex);
        was_down = (m_keys[vk] & 0x80) != 0;
        set_key(m_keys, vk, down);
        keys = m_keys;
    }
    // Soft keys and keys a menu bar took over go to the shell, not the focus.
    if (platform::shell::DeliverHotKey(virtual_key, down))
        return;
    // A keypad phone's Back that no menu bar took over: the focus hears it as an overridden
    // Back is handed on, when it is taken; its release does nothing.
    const bool back = platform::shell::ShellTakesBack(virtual_key);
    if (back && !down)
        return;
    HWND target = nullptr;
    std::shared_ptr<MessageQueue> queue = key_queue(target);
    if (!queue)
        return;
    // Key data: repeat count 1, scan code, bit 30 the previous state, bit 31 the transition.
    DWORD data = 1 | (scan_code(virtual_key) << 16);
    if (was_down)
        data |= 1u << 30;
    if (!down)
        data |= (1u << 30) | (1u << 31);
    MSG msg {};
    msg.hwnd = target;
    msg.message = back ? WM_HOTKEY : down ? WM_KEYDOWN : WM_KEYUP;
    msg.wParam = back ? VK_TBACK : static_cast<WPARAM>(vk);
    msg.lParam = back ? MAKELPARAM(0, VK_TBACK) : static_cast<LPARAM>(data);
    msg.time = now();
    msg.pt = stylus_position();
    queue->post_key(msg, keys);
}

std::shared_ptr<MessageQueue> InputRouter::key_queue(HWND& target)
{
    auto& wm = WindowManager::instance();
    target = wm.focus_window();
    if (!target)
        target = wm.active_window();
    if (!target)
        return nullptr;
    auto guard = wm.lock();
    Window* w = wm.find(target);
    return w ? MessageQueue::for_thread(w->thread_id) : nullptr;
}

void InputRouter::character(WCHAR c)
{
    KeyState keys;
    {
        std::lock_guard lock(m_mutex);
        keys = m_keys;
    }
    HWND target = nullptr;
    std::shared_ptr<MessageQueue> queue = key_queue(target);
    if (!queue)
        return;
    MSG msg {};
    msg.hwnd = target;
    msg.message = WM_CHAR;
    msg.wParam = c;
    msg.lParam = 1; // repeat count 1, no scan code: no key made it
    msg.time = now();
    msg.pt = stylus_position();
    queue->post_key(msg, keys);
}

}
