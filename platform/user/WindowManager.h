// The window manager: the window tree and its z-order, creation and destruction, message sending,
// geometry, visibility, activation, focus, capture, update regions and painting.
//
// Interface for the rest of the platform layer (native controls, menus, message boxes, menu bars,
// the shell library):
// - A native control is a window class registered with RegisterClassW (e.g. from a static
//   initialiser of libplatform.so); its procedure ends in DefWindowProcW like any other.
// - Modal UI (MessageBoxW, TrackPopupMenuEx, gestures) creates its popup, disables the owner with
//   EnableWindow, and runs `WindowManager::run_modal_loop` until its own flag says done. The loop
//   keeps dispatching every message of the thread (posted, sent, timers, paint) so the program's
//   window procedures are re-entered as on the device; a WM_QUIT ends it and is posted again.
// - Hit testing: `hit_test` gives the topmost visible enabled window at a screen point and which
//   part of it was hit; `top_level` the top-level ancestor; `window_screen_rect` and
//   `client_screen_rect` the rectangles in screen coordinates.
// - Painting of non-client parts the layer draws itself (borders, scroll bars, menu-bar chrome):
//   `visible_region` gives the screen pixels a window may touch.
// - Input: the display backends and the test API feed `InputRouter`, which calls in here.
// Window procedures never run with the manager's lock held; code that calls out keeps HWNDs.
// The methods live by concern in WindowManager.cpp (the table, creation, destruction, messages),
// WindowManagerTree.cpp, WindowManagerActivation.cpp, WindowManagerPainting.cpp,
// WindowManagerScrollBars.cpp and WindowManagerModalLoop.cpp.
#pragma once

#include "gdi/Region.h"
#include "user/Window.h"

#include <win/types.h>
#include <win/user.h>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace platform::user {

class WindowManager {
public:
    static WindowManager& instance();

    std::unique_lock<std::recursive_mutex> lock() const { return std::unique_lock(m_mutex); }
    // Under lock(): the live window (WM_DESTROY may have gone out) or null; the desktop too.
    Window* find(HWND hwnd) const;
    Window* desktop() const;
    HWND desktop_handle() const;

    HWND create(DWORD ex_style, LPCWSTR class_name, LPCWSTR title, DWORD style, int x, int y, int width,
                int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param);
    bool destroy(HWND hwnd);
    bool class_in_use(const WindowClass* cls) const;
    // Removes the windows of an ended thread without messages.
    void forget_thread(DWORD thread_id);
    // Keeps a system control's state until the window is gone; false for no such window.
    bool keep_control_state(HWND hwnd, std::shared_ptr<void> state);

    // Calls the window's procedure (through the owner thread's queue when it is another thread).
    // 0 without a call once WM_DESTROY went out.
    LRESULT send(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
    bool post(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
    std::vector<HWND> top_level_windows() const;

    // Geometry, in screen coordinates unless named otherwise.
    bool window_screen_rect(HWND hwnd, RECT& rect) const;
    bool client_screen_rect(HWND hwnd, RECT& rect) const;
    bool set_window_pos(HWND hwnd, HWND insert_after, int x, int y, int cx, int cy, UINT flags);
    // DefWindowProcW's WM_WINDOWPOSCHANGED: WM_MOVE and WM_SIZE when the client area moved or
    // changed size.
    void position_changed(HWND hwnd, const WINDOWPOS& pos);
    bool show(HWND hwnd, int command);
    bool really_visible(HWND hwnd) const;
    HWND top_level(HWND hwnd) const;
    bool is_descendant(HWND ancestor, HWND hwnd) const;

    enum class Part { Client, Frame, VerticalBar, HorizontalBar };
    struct Hit {
        HWND hwnd { nullptr };
        Part part { Part::Client };
        bool blocked { false }; // the top-level window under the point is disabled
    };
    Hit hit_test(POINT screen) const;
    bool bar_screen_rect(HWND hwnd, bool vertical, RECT& rect) const;
    // Where stylus input at a screen point goes: the capture window, else the client area under
    // it; `client` receives the point in that window's client coordinates.
    HWND pointer_target(POINT screen, POINT& client) const;

    // Activation, focus and capture. Active and focus windows are answered only to their thread.
    void activate(HWND hwnd, int how);
    HWND active_window() const { return m_active; }
    HWND focus_window() const { return m_focus; }
    HWND set_focus(HWND hwnd);
    // The control a top-level window being activated gives the focus to: the one inside it that
    // had the focus when it was last deactivated, while that can still take it, else the window.
    HWND focus_on_activation(HWND top) const;
    // Leaves the active window inactive with no window active in its place (SetActiveWindow(0)).
    void deactivate();
    // The screen a top-level window was opened over: the one active when it was made or, once
    // that one has gone, the one that one was opened over; null for a first screen.
    HWND opened_over(HWND top) const;
    // Puts a top-level window and the windows it owns behind the others; when one of them was
    // active, the thread's window now in front takes its place, or none does.
    void send_to_back(HWND top);
    bool set_foreground(HWND hwnd);
    // The shell's bar, which draws from the foreground window's state: posted `message` whenever
    // the foreground window changes or goes away.
    void watch_foreground(HWND watcher, UINT message);
    // Only the foreground takes the stylus: a window behind the active one (and not owned by it)
    // gets no capture, and a capture such a window holds ends when another window is activated.
    // Windows that never take activation (popup menus) float above the foreground and may.
    HWND set_capture(HWND hwnd);
    void release_capture();
    HWND capture() const { return m_capture; }

    // Painting. Regions are in the window's client coordinates.
    void invalidate(HWND hwnd, const gdi::Region* area, bool erase, bool all_children, bool no_children);
    // Children are validated under the area as InvalidateRect invalidates them: always with
    // `all_children`, never with `no_children`, else unless the window clips its children.
    void validate(HWND hwnd, const gdi::Region* area, bool all_children, bool no_children);
    HWND window_to_paint(DWORD thread_id, HWND filter);
    bool has_update(HWND hwnd, RECT* bounds) const;
    HDC begin_paint(HWND hwnd, PAINTSTRUCT& paint);
    void end_paint(HWND hwnd, const PAINTSTRUCT& paint);
    HDC get_dc(HWND hwnd, bool whole_window);
    bool release_dc(HDC dc);
    void update_now(HWND hwnd, bool children);
    gdi::Region visible_region(HWND hwnd, bool client_only) const;
    void redraw_frame(HWND hwnd);

    // Scroll bars.
    int set_scroll_info(HWND hwnd, int bar, const SCROLLINFO& info, bool redraw);
    bool get_scroll_info(HWND hwnd, int bar, SCROLLINFO& info) const;
    int set_scroll_pos(HWND hwnd, int bar, int pos, bool redraw);
    // Stylus on a window's scroll bar (WM_NCLBUTTONDOWN/WM_NCMOUSEMOVE/WM_NCLBUTTONUP in
    // DefWindowProcW): sends the WM_VSCROLL/WM_HSCROLL codes.
    void track_bar(HWND hwnd, UINT message, int hit, POINT screen);

    // The modal loop the platform's own modal UI runs; see the header comment.
    static bool run_modal_loop(const std::function<bool()>& done, HWND dialog = nullptr);

private:
    WindowManager();

    uint32_t allocate_id();
    void compute_client(Window* w) const;
    POINT window_origin(const Window* w) const;
    POINT client_origin(const Window* w) const;
    RECT window_rect_on_screen(const Window* w) const;
    RECT client_rect_on_screen(const Window* w) const;
    bool visible_chain(const Window* w) const;
    gdi::Region visible_region_of(const Window* w, bool client_only) const;
    void place(Window* w, HWND insert_after);
    void lift_owned_above(Window* w);
    void raise_with_owned(Window* w);
    void invalidate_locked(Window* w, const gdi::Region& area, bool erase, bool all_children, bool no_children);
    void expose(const gdi::Region& screen);
    void paint_desktop(const gdi::Region& screen);
    void draw_frame_locked(Window* w);
    Window* find_paint(Window* w, DWORD thread_id, HWND filter);
    void hide_locked_then_reactivate(HWND hwnd);
    HWND next_to_activate(HWND leaving) const;
    void foreground_changed();
    bool in_foreground(HWND hwnd) const;
    void send_destroy(HWND hwnd);
    // Removes the window and its children; their control states go to `released`, to be freed
    // outside the lock.
    void finalize(HWND hwnd, std::vector<std::shared_ptr<void>>& released);
    HDC make_dc(POINT origin, const gdi::Region& clip, const RECT& damage);
    void wake_owner(const Window* w) const;
    static RECT offset_rect(RECT r, int dx, int dy) { return RECT { r.left + dx, r.top + dy, r.right + dx, r.bottom + dy }; }

    mutable std::recursive_mutex m_mutex;
    std::unordered_map<uint32_t, std::unique_ptr<Window>> m_windows;
    Window* m_desktop { nullptr };
    uint32_t m_counter { 0 };
    std::atomic<HWND> m_active { nullptr };
    std::atomic<HWND> m_focus { nullptr };
    std::atomic<HWND> m_capture { nullptr };
    std::atomic<HWND> m_foreground_watcher { nullptr };
    std::atomic<UINT> m_foreground_message { 0 };
    std::map<HDC, RECT> m_dcs; // DCs handed out, with the screen area they may have changed
};

}
