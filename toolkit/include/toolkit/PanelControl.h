// A focusable control on a themed panel; subclasses draw the content.
#pragma once

#include "toolkit/Window.h"

class PanelControl : public Window {
public:
    bool IsFocused() const { return m_focused; }

protected:
    using Window::Window;

    virtual void DrawContent(HDC dc, const RECT& rect) { (void)dc, (void)rect; }

    LRESULT OnGetDlgCode(HWND window, MSG* message) override;
    LRESULT OnKey(HWND window, UINT key, BOOL down, SHORT keyDataLow, WORD keyDataHigh) override;
    LRESULT OnKillFocus(HWND window, HWND gaining) override;
    LRESULT OnLButtonDown(HWND window, BOOL doubleClick, int x, int y, UINT keys) override;
    LRESULT OnPaint(HWND window) override;
    LRESULT OnPrintClient(HWND window, HDC dc, UINT flags) override;
    LRESULT OnSetFocus(HWND window, HWND losing) override;
    LRESULT OnTimer(HWND window, UINT_PTR id) override;

private:
    bool m_focused { false };
};
