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

}
