#include "toolkit/ToggleControl.h"

#include "toolkit/BufferedPaint.h"
#include "toolkit/ControlWindowClass.h"
#include "toolkit/FocusKeys.h"
#include "toolkit/PushButton.h"
#include "toolkit/ThemeManager.h"

namespace {

constexpr DWORD kToggleStyle = WS_CHILD | WS_VISIBLE | WS_TABSTOP;

}

ToggleControl::ToggleControl(HWND parent, const WCHAR* label, Kind kind)
    // The label is the window's text too, as a native button's is, for whoever reads the window.
    : Window(GetControlWindowClass().Name(), label ? label : u"", kToggleStyle, 0, 0, 0, 0, parent, nullptr)
    , m_kind(kind)
    , m_label(label ? label : u"")
{
}

void ToggleControl::SetEnabled(bool enabled)
{
    m_enabled = enabled;
    Invalidate(false);
}

void ToggleControl::StoreChecked(bool checked)
{
    m_checked = checked;
    Invalidate(false);
}

LRESULT ToggleControl::OnEraseBackground(HWND, HDC)
{
    return 1;
}

LRESULT ToggleControl::OnGetDlgCode(HWND, MSG*)
{
    return DLGC_WANTALLKEYS;
}

LRESULT ToggleControl::OnLButtonDown(HWND window, BOOL, int, int, UINT)
{
    if (GetFocus() != window)
        SetFocus(window);
    Activate();
    return 0;
}

LRESULT ToggleControl::OnKey(HWND window, UINT key, BOOL down, SHORT keyDataLow, WORD keyDataHigh)
{
    if (!down)
        return 0;
    if (IsActivationKey(key))
        Activate();
    else
        PostFocusMoveForKey(window, key, MAKELONG(static_cast<WORD>(keyDataLow), keyDataHigh));
    return 0;
}

LRESULT ToggleControl::OnSetFocus(HWND, HWND)
{
    m_focused = true;
    Invalidate(false);
    return 0;
}

LRESULT ToggleControl::OnKillFocus(HWND, HWND)
{
    m_focused = false;
    Invalidate(false);
    return 0;
}

LRESULT ToggleControl::OnPaint(HWND window)
{
    Theme& theme = *GetThemeManager()->CurrentTheme();
    BufferedPaint paint(window);
    RECT client = paint.Client();
    theme.FillBackground(paint.Handle(), client);
    theme.DrawCheckBox(paint.Handle(), client, m_label.c_str(), m_enabled, m_checked, m_kind == Kind::Radio);
    if (m_focused)
        DrawControlFocus(paint.Handle(), client);
    return 0;
}
