// The input panel (SIP): an on-screen keyboard over the bottom of the screen, above the menu
// bar, with a layer of symbols and a key that puts it away. It follows the focus of edit controls inside windows that hold a "SIPPREF" child, and
// SipShowIM shows or hides it directly. Top-level windows hear of changes as WM_SETTINGCHANGE
// with SPI_SETSIPINFO. A keypad phone has no panel: it never shows there.
#pragma once

#include <windows.h>

namespace platform::shell {

class InputPanel {
public:
    static InputPanel& instance();

    // `next` is the window taking the focus when the edit loses it.
    void follow_focus(HWND edit, bool focused, HWND next = nullptr);
    // False when asked to show on a phone without a panel.
    bool show(bool visible);
    static bool available();
    bool visible() const { return m_visible; }
    // The panel's rectangle on the screen (empty while hidden) and the desktop left above it.
    RECT panel_rect() const;
    RECT visible_desktop() const;
    HWND window() const { return m_window; }
    // Hides the panel and destroys its window.
    void reset();

    static int Height();

private:
    static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
    void ensure_window();
    void paint(HDC dc);
    void tap(int x, int y);
    const char16_t* row_keys(int row) const;

    HWND m_window { nullptr };
    bool m_visible { false };
    bool m_shift { false };
    bool m_symbols { false };
};

}
