#include "ChatButton.h"

#include <toolkit/BufferedPaint.h>
#include <toolkit/ControlWindowClass.h>
#include <toolkit/FontCache.h>
#include <toolkit/PushButton.h>
#include <toolkit/ThemeManager.h>

#include <common/SelectedObject.h>

namespace {

constexpr DWORD kButtonStyle = WS_CHILD | WS_TABSTOP;
constexpr int kCreatedSize = 100;
constexpr int kEdgeInset = 2;
constexpr int kFocusInset = 4;

}

ChatButton::ChatButton(HWND chat)
    : Window(GetControlWindowClass().Name(), u"", kButtonStyle, 0, 0, kCreatedSize, kCreatedSize, chat, nullptr)
{
}

void ChatButton::PassDirectionKey(UINT key) const
{
    HWND chat = GetParent(hwnd());
    switch (key) {
    case VK_LEFT:
    case VK_RIGHT:
        SendMessageW(chat, WM_KEYDOWN, key, 0);
        break;
    case VK_UP:
        PostMessageW(chat, WM_NEXTDLGCTL, 1, 0);
        break;
    case VK_DOWN:
        PostMessageW(chat, WM_NEXTDLGCTL, 0, 0);
        break;
    default:
        break;
    }
}

LRESULT ChatButton::OnGetDlgCode(HWND, MSG*)
{
    return DLGC_WANTALLKEYS;
}

LRESULT ChatButton::OnLButtonDown(HWND window, BOOL doubleClick, int, int, UINT)
{
    if (doubleClick)
        return 0;
    SetFocus(window);
    SetCapture(window);
    OnStylusPress();
    return 0;
}

LRESULT ChatButton::OnSetFocus(HWND, HWND)
{
    m_hasFocus = true;
    Invalidate(true);
    return 0;
}

LRESULT ChatButton::OnKillFocus(HWND, HWND)
{
    m_hasFocus = false;
    Invalidate(true);
    return 0;
}

void ChatButton::PaintFace(const std::u16string& text, bool pressed) const
{
    Theme& theme = *GetThemeManager()->CurrentTheme();
    BufferedPaint paint(hwnd());
    HDC dc = paint.Handle();
    const RECT client = paint.Client();
    theme.DrawButtonFace(dc, client);
    RECT inner = client;
    InflateRect(&inner, -kEdgeInset, -kEdgeInset);
    theme.DrawEdge(dc, &inner, pressed ? BDR_SUNKENINNER : BDR_RAISEDINNER, BF_RECT);
    Font* font = GetBoldFont();
    SelectedObject selectedFont(dc, font ? font->Handle() : nullptr);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, theme.ButtonText);
    RECT textRect = inner;
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &textRect, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    if (m_hasFocus) {
        RECT focus = client;
        InflateRect(&focus, -kFocusInset, -kFocusInset);
        DrawControlFocus(dc, focus);
    }
}
