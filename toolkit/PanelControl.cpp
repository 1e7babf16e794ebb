#include "toolkit/PanelControl.h"

#include "toolkit/BufferedPaint.h"
#include "toolkit/FocusKeys.h"
#include "toolkit/PushButton.h"
#include "toolkit/ThemeManager.h"

LRESULT PanelControl::OnGetDlgCode(HWND, MSG*)
{
    return DLGC_WANTALLKEYS;
}

LRESULT PanelControl::OnKey(HWND window, UINT key, BOOL down, SHORT keyDataLow, WORD keyDataHigh)
{
    if (down)
        PostFocusMoveForKey(window, key, MAKELONG(keyDataLow, keyDataHigh));
    return 0;
}

LRESULT PanelControl::OnLButtonDown(HWND window, BOOL, int, int, UINT)
{
    if (GetFocus() != window)
        SetFocus(window);
    return 0;
}

LRESULT PanelControl::OnPaint(HWND window)
{
    BufferedPaint paint(window);
    OnPrintClient(window, paint.Handle(), 0);
    return 0;
}

LRESULT PanelControl::OnPrintClient(HWND window, HDC dc, UINT)
{
    RECT client {};
    GetClientRect(window, &client);
    ThemeManager* manager = GetThemeManager();
    if (manager && manager->CurrentTheme())
        manager->CurrentTheme()->DrawPanel(dc, client);
    DrawContent(dc, client);
    if (m_focused) {
        RECT focus = client;
        InflateRect(&focus, -2, -2);
        focus.right += 1;
        focus.bottom += 1;
        DrawControlFocus(dc, focus);
    }
    return 0;
}

LRESULT PanelControl::OnSetFocus(HWND, HWND)
{
    m_focused = true;
    Invalidate(false);
    return 0;
}

LRESULT PanelControl::OnKillFocus(HWND, HWND)
{
    m_focused = false;
    Invalidate(false);
    return 0;
}

LRESULT PanelControl::OnTimer(HWND, UINT_PTR id)
{
    if (id == 1)
        Invalidate(false);
    return 0;
}
