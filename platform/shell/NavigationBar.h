// The navigation bar along the top of the screen: the title the active program set with
// SHSetNavBarText, the notification-area icons at the right, and the "ok" button of a dialog
// set up with SHIDIF_DONEBUTTON. Made when first needed.
#pragma once

#include <windows.h>

#include <string>

namespace platform::shell {

class NavigationBar {
public:
    static NavigationBar& instance();

    void set_text(std::u16string text);
    const std::u16string& text() const { return m_text; }
    // Whether `hwnd` asked for the "ok" button. The bar shows it only while such a window is
    // the foreground window, and a tap on it sends that window WM_COMMAND IDOK.
    static void ask_done(HWND hwnd, bool done);
    // The foreground window when it asked for "ok", else null (always on a keypad phone).
    static HWND done_target();
    void refresh();
    HWND window() const { return m_window; }
    RECT icon_rect(int index) const; // screen coordinates
    // Takes the bar off the screen and forgets its text.
    void reset();

private:
    static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
    void ensure_window();
    void paint(HDC dc);
    RECT done_rect() const;
    void tap(POINT p);

    HWND m_window { nullptr };
    std::u16string m_text;
    HWND m_drawn_done { nullptr }; // the done target when last painted
};

}
