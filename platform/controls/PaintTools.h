// Small drawing steps the controls share, over the GDI API.
#pragma once

#include <windows.h>

#include <string_view>

namespace platform::controls {

void FillSolid(HDC dc, const RECT& rect, COLORREF color);
void FrameSolid(HDC dc, const RECT& rect, COLORREF color);
// Text in `color`, transparent, with DrawTextW `format`.
void DrawTextIn(HDC dc, std::u16string_view text, RECT rect, UINT format, COLORREF color);
SIZE MeasureText(HDC dc, std::u16string_view text);
// The font controls use when nobody sets one.
HFONT DefaultFont();
HFONT BoldFont();
int LineHeight(HDC dc);
RECT ScreenRect();

// WM_SETTEXT, WM_SETFONT and WM_GETFONT of a control that keeps its font in window word
// `fontIndex`: a new text, or a new font when asked, repaints the control.
LRESULT TextAndFontMessage(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam, int fontIndex);

// WM_PAINT of a control: paints into the DC passed in wParam when there is one (a subclass that
// painted the background hands it over), else through BeginPaint and EndPaint.
template<typename Paint>
void PaintControl(HWND hwnd, WPARAM wparam, Paint&& paint)
{
    if (wparam) {
        paint(reinterpret_cast<HDC>(wparam));
        return;
    }
    PAINTSTRUCT ps {};
    HDC dc = BeginPaint(hwnd, &ps);
    if (dc)
        paint(dc);
    EndPaint(hwnd, &ps);
}

}
