// An owner-drawn push button: a themed face, pressed while the stylus or a key holds it, and a
// WM_COMMAND to the parent when it is let go over the button.
#pragma once

#include "toolkit/Window.h"

class PushButton : public Window {
public:
    PushButton(HWND parent, const WCHAR* caption);

    bool IsPressed() const { return m_pressed; }

protected:
    LRESULT OnEraseBackground(HWND window, HDC dc) override;
    LRESULT OnGetDlgCode(HWND window, MSG* message) override;
    LRESULT OnKey(HWND window, UINT key, BOOL down, SHORT keyDataLow, WORD keyDataHigh) override;
    LRESULT OnKillFocus(HWND window, HWND gaining) override;
    LRESULT OnLButtonDown(HWND window, BOOL doubleClick, int x, int y, UINT keys) override;
    LRESULT OnLButtonUp(HWND window, int x, int y, UINT keys) override;
    LRESULT OnPaint(HWND window) override;
    LRESULT OnSetFocus(HWND window, HWND losing) override;
    LRESULT OnMouseMove(HWND window, int x, int y, UINT keys) override;

private:
    void SetPressed(bool pressed);
    bool Contains(int x, int y) const;

    int m_focusBorder { 2 };
    bool m_focused { false };
    bool m_pressed { false };
    bool m_capturing { false };
};

// Tells the control's parent that the control was activated (clicked, toggled, selected).
void PostControlCommand(HWND control);

// The keys that press a button, tick a box or pick an option.
bool IsActivationKey(UINT key);

// The focus rectangle of a focused control, drawn in black.
void DrawControlFocus(HDC dc, RECT rect);
