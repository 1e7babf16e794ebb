// The module's own window class for toolkit windows. Each module that carries the toolkit registers
// it under a name of its own, so plug-ins and the program never share one class.
#pragma once

#include <windows.h>

class ControlWindowClass {
public:
    ControlWindowClass();
    virtual ~ControlWindowClass();
    ControlWindowClass(const ControlWindowClass&) = delete;
    ControlWindowClass& operator=(const ControlWindowClass&) = delete;

    LPCWSTR Name() const { return m_name; }

    // Scrolls a focused child into its parent's view, then dispatches as ControlWndProc.
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

private:
    WNDCLASSW m_class {};
    WCHAR m_name[32] {};
};

// The module's class, registered on first use and never unregistered.
ControlWindowClass& GetControlWindowClass();

// The parent's new scroll position that brings a child into view, given both screen rectangles and
// the parent's scroll range; the current position when no scrolling is needed.
int FocusScrollPosition(const RECT& child, const RECT& parent, const SCROLLINFO& parentScroll);

// Scrolls the window's parent so the window is in view, and tells the parent as a thumb move.
void ScrollParentToChild(HWND window);
