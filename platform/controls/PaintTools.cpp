#include "controls/PaintTools.h"

#include "display/Screen.h"

#include <map>
#include <mutex>
#include <string>
#include <utility>

namespace platform::controls {

void FillSolid(HDC dc, const RECT& rect, COLORREF color)
{
    HBRUSH brush = CreateSolidBrush(color);
    FillRect(dc, &rect, brush);
    DeleteObject(brush);
}

void FrameSolid(HDC dc, const RECT& rect, COLORREF color)
{
    HBRUSH brush = CreateSolidBrush(color);
    FrameRect(dc, &rect, brush);
    DeleteObject(brush);
}

void DrawTextIn(HDC dc, std::u16string_view text, RECT rect, UINT format, COLORREF color)
{
    if (text.empty())
        return;
    std::u16string copy(text);
    COLORREF old_color = SetTextColor(dc, color);
    int old_mode = SetBkMode(dc, TRANSPARENT);
    DrawTextW(dc, copy.c_str(), static_cast<int>(copy.size()), &rect, format);
    SetBkMode(dc, old_mode);
    SetTextColor(dc, old_color);
}

SIZE MeasureText(HDC dc, std::u16string_view text)
{
    SIZE size {};
    if (!text.empty())
        GetTextExtentPoint32W(dc, text.data(), static_cast<int>(text.size()), &size);
    return size;
}

namespace {

HFONT MakeFont(int weight, int dpi)
{
    LOGFONTW lf {};
    lf.lfHeight = -(dpi * 8 / 72);
    lf.lfWeight = weight;
    const char16_t face[] = u"Tahoma";
    for (size_t i = 0; i < sizeof face / sizeof face[0]; ++i)
        lf.lfFaceName[i] = face[i];
    return CreateFontIndirectW(&lf);
}

// 8 points at the screen's density. A screen set up anew (tests show one program at two sizes)
// gets fonts of its own; the earlier ones stay, as a control may still hold them.
HFONT FontAtScreenDensity(int weight)
{
    static std::mutex mutex;
    static std::map<std::pair<int, int>, HFONT> fonts;
    const int dpi = display::Screen().dpi;
    std::lock_guard lock(mutex);
    HFONT& font = fonts[{ weight, dpi }];
    if (!font)
        font = MakeFont(weight, dpi);
    return font;
}

}

HFONT DefaultFont()
{
    return FontAtScreenDensity(FW_NORMAL);
}

HFONT BoldFont()
{
    return FontAtScreenDensity(FW_BOLD);
}

int LineHeight(HDC dc)
{
    TEXTMETRICW tm {};
    if (GetTextMetricsW(dc, &tm) && tm.tmHeight > 0)
        return tm.tmHeight;
    return 13;
}

RECT ScreenRect()
{
    const auto& screen = display::Screen();
    return RECT { 0, 0, screen.width, screen.height };
}

LRESULT TextAndFontMessage(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam, int fontIndex)
{
    switch (message) {
    case WM_SETTEXT: {
        LRESULT result = DefWindowProcW(hwnd, message, wparam, lparam);
        InvalidateRect(hwnd, nullptr, FALSE);
        return result;
    }
    case WM_SETFONT:
        SetWindowLongPtrW(hwnd, fontIndex, static_cast<LONG_PTR>(wparam));
        if (LOWORD(lparam))
            InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    case WM_GETFONT:
        return GetWindowLongPtrW(hwnd, fontIndex);
    default:
        return DefWindowProcW(hwnd, message, wparam, lparam);
    }
}

}
