// Focus, activation, the foreground window and stylus capture.
#include "user/MessageQueue.h"
#include "user/WindowManager.h"

#include <windows.h>

using platform::user::MessageQueue;
using platform::user::Window;
using platform::user::WindowManager;

namespace {

// The window if it belongs to the calling thread, else null: each thread sees its own state.
HWND own(HWND hwnd)
{
    if (!hwnd)
        return nullptr;
    auto& wm = WindowManager::instance();
    auto guard = wm.lock();
    Window* w = wm.find(hwnd);
    return w && w->thread_id == MessageQueue::current_thread_id() ? hwnd : nullptr;
}

}

HWND SetFocus(HWND hwnd)
{
    return own(WindowManager::instance().set_focus(hwnd));
}

HWND GetFocus(void)
{
    return own(WindowManager::instance().focus_window());
}

HWND SetActiveWindow(HWND hwnd)
{
    auto& wm = WindowManager::instance();
    HWND previous = own(wm.active_window());
    if (!hwnd) {
        if (previous)
            wm.deactivate();
        return previous;
    }
    HWND top = wm.top_level(hwnd);
    if (!top)
        return nullptr;
    if (top != hwnd) {
        // The phone's platform activates top-level windows only.
        SetLastError(0);
        return nullptr;
    }
    wm.activate(top, WA_ACTIVE);
    return previous;
}

HWND GetActiveWindow(void)
{
    return own(WindowManager::instance().active_window());
}

BOOL SetForegroundWindow(HWND hwnd)
{
    return WindowManager::instance().set_foreground(hwnd) ? TRUE : FALSE;
}

HWND GetForegroundWindow(void)
{
    return WindowManager::instance().active_window();
}

HWND SetCapture(HWND hwnd)
{
    return WindowManager::instance().set_capture(hwnd);
}

BOOL ReleaseCapture(void)
{
    WindowManager::instance().release_capture();
    return TRUE;
}

HWND GetCapture(void)
{
    return own(WindowManager::instance().capture());
}
