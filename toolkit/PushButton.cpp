#include "toolkit/PushButton.h"

#include "toolkit/BufferedPaint.h"
#include "toolkit/ControlWindowClass.h"
#include "toolkit/FocusKeys.h"
#include "toolkit/FontCache.h"
#include "toolkit/ThemeManager.h"

#include <common/SelectedObject.h>

namespace {

constexpr DWORD kButtonStyle = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
constexpr int kCaptionLimit = 100;

}

void PostControlCommand(HWND control)
{
    PostMessageW(GetParent(control), WM_COMMAND, MAKELONG(GetDlgCtrlID(control), 0), reinterpret_cast<LPARAM>(control));
}

bool IsActivationKey(UINT key)
{
    return key == VK_RETURN || key == VK_SPACE || key == VK_SELECT;
}

void DrawControlFocus(HDC dc, RECT rect)
{
    const COLORREF previous = SetTextColor(dc, RGB(0, 0, 0));
    DrawFocusRect(dc, &rect);
    SetTextColor(dc, previous);
}

PushButton::PushButton(HWND parent, const WCHAR* caption)
    : Window(GetControlWindowClass().Name(), caption, kButtonStyle, 0, 0, 0, 0, parent, nullptr)
{
    m_focusBorder = static_cast<int>(static_cast<float>(GetLogPixelsY()) * (1.0f / 96.0f) * 2.0f);
}

void PushButton::SetPressed(bool pressed)
{
    m_pressed = pressed;
    Invalidate(false);
}

bool PushButton::Contains(int x, int y) const
{
    RECT client {};
    GetClientRect(hwnd(), &client);
    POINT point { x, y };
    return PtInRect(&client, point);
}

LRESULT PushButton::OnEraseBackground(HWND, HDC)
{
    return 1;
}

LRESULT PushButton::OnGetDlgCode(HWND, MSG*)
{
    return DLGC_WANTALLKEYS;
}

LRESULT PushButton::OnLButtonDown(HWND window, BOOL doubleClick, int, int, UINT)
{
    if (doubleClick)
        return 0;
    m_capturing = true;
    SetFocus(window);
    SetCapture(window);
    SetPressed(true);
    return 0;
}

LRESULT PushButton::OnMouseMove(HWND, int x, int y, UINT)
{
    if (!Contains(x, y)) {
        if (m_pressed)
            SetPressed(false);
    } else if (m_capturing && !m_pressed) {
        SetPressed(true);
    }
    return 0;
}

LRESULT PushButton::OnLButtonUp(HWND window, int x, int y, UINT)
{
    ReleaseCapture();
    m_capturing = false;
    if (Contains(x, y)) {
        SetPressed(false);
        PostControlCommand(window);
    } else {
        m_pressed = false;
    }
    return 0;
}

LRESULT PushButton::OnKey(HWND window, UINT key, BOOL down, SHORT keyDataLow, WORD keyDataHigh)
{
    if (IsActivationKey(key)) {
        if (down) {
            SetPressed(true);
        } else if (m_pressed) {
            SetPressed(false);
            PostControlCommand(window);
        }
        return 0;
    }
    if (down)
        PostFocusMoveForKey(window, key, MAKELONG(static_cast<WORD>(keyDataLow), keyDataHigh));
    return 0;
}

LRESULT PushButton::OnSetFocus(HWND, HWND)
{
    m_focused = true;
    Invalidate(false);
    return 0;
}

LRESULT PushButton::OnKillFocus(HWND, HWND)
{
    if (m_capturing)
        ReleaseCapture();
    m_capturing = false;
    m_focused = false;
    m_pressed = false;
    Invalidate(false);
    return 0;
}

LRESULT PushButton::OnPaint(HWND window)
{
    Theme& theme = *GetThemeManager()->CurrentTheme();
    BufferedPaint paint(window);
    HDC dc = paint.Handle();
    RECT client = paint.Client();
    const bool disabled = (GetWindowLongW(window, GWL_STYLE) & WS_DISABLED) != 0;
    theme.DrawButtonFace(dc, client);
    RECT edge = client;
    theme.DrawEdge(dc, &edge, m_pressed || disabled ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);

    WCHAR caption[kCaptionLimit + 1] {};
    const int length = GetWindowTextW(window, caption, kCaptionLimit + 1);
    Font* font = GetNormalFont();
    SelectedObject selectedFont(dc, font ? font->Handle() : nullptr);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, disabled ? theme.ButtonDisabledText : theme.ButtonText);
    RECT measured = client;
    DrawTextW(dc, caption, length, &measured, DT_CALCRECT | DT_NOPREFIX);
    RECT text = client;
    text.top = (client.bottom - client.top - (measured.bottom - measured.top)) / 2;
    text.bottom = text.top + (measured.bottom - measured.top);
    DrawTextW(dc, caption, length, &text, DT_CENTER | DT_NOPREFIX);

    if (m_focused) {
        RECT focus = client;
        InflateRect(&focus, -m_focusBorder, -m_focusBorder);
        DrawControlFocus(dc, focus);
    }
    return 0;
}
