// Icons of one colour for the tests that look for where an icon was drawn.
#pragma once

#include <windows.h>

// A square icon of one colour.
inline HICON SolidIcon(int size, COLORREF colour)
{
    HDC screen = GetDC(nullptr);
    HBITMAP image = CreateCompatibleBitmap(screen, size, size);
    HBITMAP mask = CreateBitmap(size, size, 1, 1, nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HGDIOBJ previous = SelectObject(dc, image);
    RECT all { 0, 0, size, size };
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &all, brush);
    SelectObject(dc, mask);
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    SelectObject(dc, previous);
    DeleteObject(brush);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    ICONINFO info {};
    info.fIcon = TRUE;
    info.hbmMask = mask;
    info.hbmColor = image;
    HICON icon = CreateIconIndirect(&info);
    DeleteObject(image);
    DeleteObject(mask);
    return icon;
}
