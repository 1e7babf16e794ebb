// Activation, keyboard focus and stylus capture.
#include "user/WindowManager.h"

#include "user/MessageQueue.h"

#include <win/errors.h>

namespace platform::user {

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
        else {
            m_active = nullptr;
            foreground_changed();
        }
    }
}

void WindowManager::deactivate()
{
    HWND old = m_active;
    if (!old)
        return;
    {
        auto guard = lock();
        if (Window* w = find(old); w && m_focus && is_descendant(old, m_focus))
            w->focus_when_left = m_focus;
    }
    m_active = nullptr;
    foreground_changed();
    send(old, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 0), 0);
    set_focus(nullptr);
}

HWND WindowManager::opened_over(HWND top) const
{
    auto guard = lock();
    Window* w = find(top);
    return w ? w->opened_over : nullptr;
}

void WindowManager::send_to_back(HWND top)
{
    if (!set_window_pos(top, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE))
        return;
    HWND next = nullptr;
    {
        auto guard = lock();
        Window* w = find(top);
        Window* active = find(m_active);
        auto in_group = [&](const Window* c) {
            for (const Window* o = c; o; o = o->owner)
                if (o == w)
                    return true;
            return false;
        };
        if (!w || !active || !in_group(active))
            return;
        // Windows that never take activation (the shell's bars) are passed over.
        for (Window* c : m_desktop->children)
            if (!in_group(c) && !c->destroying && c->is_visible_flag() && c->is_enabled_flag()
                && !(c->ex_style & WS_EX_NOACTIVATE) && c->thread_id == w->thread_id) {
                next = c->handle();
                break;
            }
    }
    if (next)
        activate(next, WA_ACTIVE);
    else
        deactivate();
}

HWND WindowManager::focus_on_activation(HWND top) const
{
    auto guard = lock();
    Window* w = find(top);
    if (!w)
        return nullptr;
    Window* kept = find(w->focus_when_left);
    if (!kept || kept == w || kept->destroying || kept->thread_id != w->thread_id || !is_descendant(top, kept->handle()))
        return top;
    // Only a control the user could still reach takes it back.
    for (Window* c = kept; c != w; c = c->parent)
        if (!c->is_visible_flag() || !c->is_enabled_flag())
            return top;
    return kept->handle();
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
    // Windows that never take activation (the shell's bars) are passed over.
    for (Window* c : m_desktop->children)
        if (eligible(c) && !(c->ex_style & WS_EX_NOACTIVATE) && c->thread_id == (w ? w->thread_id : c->thread_id))
            return c->handle();
    return nullptr;
}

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
        if (Window* left = find(previous); left && m_focus && is_descendant(previous, m_focus))
            left->focus_when_left = m_focus;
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
    foreground_changed();
    if (m_capture && !in_foreground(m_capture))
        release_capture();
    if (previous)
        send(previous, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 0), reinterpret_cast<LPARAM>(hwnd));
    if (m_active != hwnd)
        return;
    send(hwnd, WM_ACTIVATE, MAKEWPARAM(how, 0), reinterpret_cast<LPARAM>(previous));
    // Activation gives the keyboard focus back to where it was in the window, unless its procedure
    // placed it inside.
    if (m_active == hwnd && !(m_focus && is_descendant(hwnd, m_focus))) {
        auto guard = lock();
        Window* w = find(hwnd);
        bool same_thread = w && w->thread_id == MessageQueue::current_thread_id();
        guard.unlock();
        if (same_thread)
            set_focus(focus_on_activation(hwnd));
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

void WindowManager::watch_foreground(HWND watcher, UINT message)
{
    m_foreground_message = message;
    m_foreground_watcher = watcher;
}

void WindowManager::foreground_changed()
{
    if (HWND watcher = m_foreground_watcher)
        post(watcher, m_foreground_message, 0, 0);
}

bool WindowManager::in_foreground(HWND hwnd) const
{
    auto guard = lock();
    Window* w = find(hwnd);
    if (!w)
        return false;
    while (w->parent && w->parent != m_desktop)
        w = w->parent;
    if (!m_active || w->handle() == m_active || (w->ex_style & WS_EX_NOACTIVATE))
        return true;
    for (Window* o = w->owner; o; o = o->owner)
        if (o->handle() == m_active)
            return true;
    return false;
}

HWND WindowManager::set_capture(HWND hwnd)
{
    HWND previous = m_capture;
    if (hwnd && !in_foreground(hwnd))
        return previous; // it still gets the stylus where it shows, as any window does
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

}
