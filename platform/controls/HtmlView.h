// The HTML view, window class "DISPLAYCLASS": shows the HTML given with DTM_ADDTEXT(W) after
// DTM_CLEAR, scrolls vertically, and reports a tapped link or button to its parent as
// WM_NOTIFY NM_HOTSPOT (target: the address or the button's name). A link the parent leaves
// unhandled (result 0) is opened through the shell.
#pragma once

#include "controls/HtmlDocument.h"
#include "controls/HtmlLayout.h"

#include <htmlctrl.h>

#include <map>
#include <string>

namespace platform::controls {

class HtmlView {
public:
    static void Register();
    static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
    static HtmlView* From(HWND hwnd);

    const HtmlDocument& document() const { return m_document; }
    const HtmlLayout& layout() const { return m_layout; }
    // Acts as a tap on the box at a client point.
    void tap(int x, int y);

private:
    explicit HtmlView(HWND hwnd) : m_hwnd(hwnd) { }
    LRESULT handle(UINT message, WPARAM wparam, LPARAM lparam);
    void relayout();
    void paint(HDC dc);
    void scroll_to(int y);
    void request_images();

    HWND m_hwnd { nullptr };
    HtmlDocument m_document;
    HtmlLayout m_layout;
    std::map<size_t, HBITMAP> m_images; // item -> bitmap (owned when in m_owned)
    std::map<size_t, bool> m_owned;
    int m_scroll { 0 };
    bool m_pressed { false };
};

}
