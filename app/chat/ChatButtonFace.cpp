#include "ChatButtonFace.h"

#include <toolkit/BufferedPaint.h>
#include <toolkit/FontCache.h>
#include <toolkit/PushButton.h>
#include <toolkit/ThemeManager.h>

#include <common/SelectedObject.h>

namespace {

constexpr int kEdgeInset = 2;
constexpr int kFocusInset = 4;

}

void PaintChatButton(HWND window, const std::u16string& text, bool pressed, bool focused)
{
    Theme& theme = *GetThemeManager()->CurrentTheme();
    BufferedPaint paint(window);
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
    if (focused) {
        RECT focus = client;
        InflateRect(&focus, -kFocusInset, -kFocusInset);
        DrawControlFocus(dc, focus);
    }
}
