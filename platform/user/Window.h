// One window of the tree. Owned by the WindowManager; every field is read and written under its
// lock. Code that calls out to a window procedure keeps the HWND, never a Window*, across the call.
#pragma once

#include "gdi/Region.h"
#include "user/ScrollBar.h"
#include "user/WindowClassTable.h"

#include <win/types.h>
#include <win/user.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace platform::user {

struct Window {
    uint32_t id { 0 };
    HWND handle() const { return reinterpret_cast<HWND>(static_cast<uintptr_t>(id)); }

    std::shared_ptr<const WindowClass> window_class;
    WNDPROC procedure { nullptr };
    DWORD style { 0 };
    DWORD ex_style { 0 };
    HINSTANCE instance { nullptr };
    LONG_PTR control_id { 0 }; // GWL_ID; the menu handle of a top-level window
    LONG_PTR user_data { 0 };
    std::vector<uint8_t> extra; // cbWndExtra bytes
    std::u16string text;
    std::vector<std::pair<std::u16string, HANDLE>> properties;
    DWORD thread_id { 0 };

    Window* parent { nullptr };               // the desktop for top-level windows
    Window* owner { nullptr };                // top-level windows only
    std::vector<Window*> children;            // z-order, topmost first
    Window* last_active_popup { nullptr };    // for SetForegroundWindow(owner | 1)
    HWND focus_when_left { nullptr };         // top-level windows: the focus inside when last deactivated
    HWND opened_over { nullptr };             // top-level windows: the screen Back returns to

    RECT rect {};   // window rectangle in the parent's client coordinates
    RECT client {}; // client rectangle relative to the window rectangle's top-left corner

    gdi::Region update;       // client coordinates
    bool erase_pending { false };
    bool frame_dirty { false };

    ScrollBar vertical_bar { true };
    ScrollBar horizontal_bar { false };

    int show_command { -1 };      // of the last ShowWindow, -1 before any

    // A system control's state, freed with the window once its last message is over: the phone
    // sends nothing after WM_DESTROY, so a control cannot wait for a later message to let go.
    std::shared_ptr<void> control_state;

    bool destroying { false };    // DestroyWindow has started
    bool destroy_sent { false };  // WM_DESTROY went out: nothing else reaches the procedure

    bool is_child() const { return (style & WS_CHILD) != 0; }
    bool is_visible_flag() const { return (style & WS_VISIBLE) != 0; }
    bool is_enabled_flag() const { return (style & WS_DISABLED) == 0; }
    int client_width() const { return client.right - client.left; }
    int client_height() const { return client.bottom - client.top; }
};

}
