// Where stylus and key input enters the window manager, from a display backend or the test API.
// A stylus press goes to the capture window or the topmost visible enabled window under it
// (activating its top-level window), keys to the focus window; both are posted to the owner
// thread's queue with the keyboard state of that moment.
#pragma once

#include "user/MessageQueue.h"

#include <win/types.h>

#include <mutex>
#include <optional>

namespace platform::user {

class InputRouter {
public:
    static InputRouter& instance();

    void stylus_down(int x, int y);
    void stylus_move(int x, int y);
    void stylus_up(int x, int y);
    void key(UINT virtual_key, bool down);
    // A character that comes without a key, as an input method hands it on: WM_CHAR to the
    // focus, in order with the keys.
    void character(WCHAR c);

    SHORT async_key_state(int virtual_key) const;
    // Input timestamps come from a clock tests may move forward (double-tap timing).
    void advance_clock(DWORD ms);
    DWORD now() const;
    POINT stylus_position() const;
    // The stylus's last press as the input clock stamped it, and its release once there is one.
    struct Press {
        DWORD at { 0 };
        std::optional<DWORD> released_at;
    };
    Press last_press() const;

private:
    enum class Tracking { None, Client, VerticalBar, HorizontalBar };
    void post_mouse(HWND hwnd, UINT message, POINT screen);
    void post_bar(HWND hwnd, UINT message, int hit, POINT screen);
    static void set_key(KeyState& keys, int vk, bool down);
    // The queue of the window keys go to now (the focus, else the active window).
    static std::shared_ptr<MessageQueue> key_queue(HWND& target);

    mutable std::mutex m_mutex;
    KeyState m_keys {};
    DWORD m_clock_offset { 0 };
    bool m_down { false };
    Press m_press;
    POINT m_position {};
    Tracking m_tracking { Tracking::None };
    HWND m_tracking_window { nullptr };
    HWND m_last_down_window { nullptr };
    DWORD m_last_down_time { 0 };
    POINT m_last_down_point {};
    bool m_last_was_double { false };
};

}
