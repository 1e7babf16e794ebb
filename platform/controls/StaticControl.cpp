#include "controls/StaticControl.h"

#include "controls/ControlColors.h"
#include "controls/PaintTools.h"

#include <string>

namespace platform::controls {

namespace {

// Extra bytes: the font, then the image of SS_ICON/SS_BITMAP.
constexpr int kFont = 0;
constexpr int kImage = sizeof(void*);

std::u16string WindowText(HWND hwnd)
{
    int n = GetWindowTextLengthW(hwnd);
    std::u16string text(n + 1, u'\0');
    n = GetWindowTextW(hwnd, text.data(), n + 1);
    text.resize(n > 0 ? n : 0);
    return text;
}

void Paint(HWND hwnd, HDC dc)
{
    RECT client {};
    GetClientRect(hwnd, &client);
    SetTextColor(dc, IsWindowEnabled(hwnd) ? kWindowTextColor : kGrayTextColor);
    SetBkColor(dc, kWindowColor);
    HBRUSH brush = nullptr;
    if (HWND parent = GetParent(hwnd))
        brush = reinterpret_cast<HBRUSH>(SendMessageW(parent, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                                                      reinterpret_cast<LPARAM>(hwnd)));
    if (!IsWindow(hwnd))
        return;
    if (brush)
        FillRect(dc, &client, brush);
    else
        FillSolid(dc, client, kWindowColor);
    DWORD style = static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE));
    DWORD type = style & SS_TYPEMASK;
    if (type == SS_ICON || type == SS_BITMAP) {
        HANDLE image = reinterpret_cast<HANDLE>(GetWindowLongPtrW(hwnd, kImage));
        if (image && type == SS_ICON)
            DrawIconEx(dc, 0, 0, static_cast<HICON>(image), 0, 0, 0, nullptr, DI_NORMAL);
        if (image && type == SS_BITMAP) {
            HDC source = CreateCompatibleDC(dc);
            HGDIOBJ old = SelectObject(source, image);
            BITMAP bm {};
            GetObjectW(image, sizeof bm, &bm);
            BitBlt(dc, 0, 0, bm.bmWidth, bm.bmHeight, source, 0, 0, SRCCOPY);
            SelectObject(source, old);
            DeleteDC(source);
        }
        return;
    }
    UINT format = DT_WORDBREAK | DT_EXPANDTABS;
    if (type == SS_CENTER)
        format |= DT_CENTER;
    else if (type == SS_RIGHT)
        format |= DT_RIGHT;
    else if (type == SS_LEFTNOWORDWRAP)
        format = DT_SINGLELINE | DT_EXPANDTABS;
    if (style & SS_NOPREFIX)
        format |= DT_NOPREFIX;
    if (style & SS_CENTERIMAGE)
        format = (format & ~DT_WORDBREAK) | DT_SINGLELINE | DT_VCENTER;
    HFONT font = reinterpret_cast<HFONT>(GetWindowLongPtrW(hwnd, kFont));
    HGDIOBJ old = SelectObject(dc, font ? static_cast<HGDIOBJ>(font) : GetStockObject(SYSTEM_FONT));
    COLORREF color = GetTextColor(dc);
    DrawTextIn(dc, WindowText(hwnd), client, format, color);
    SelectObject(dc, old);
}

}

void StaticControl::Register()
{
    WNDCLASSW wc {};
    wc.style = CS_GLOBALCLASS;
    wc.lpfnWndProc = WindowProc;
    wc.cbWndExtra = 2 * sizeof(void*);
    wc.lpszClassName = WC_STATIC;
    RegisterClassW(&wc);
}

LRESULT CALLBACK StaticControl::WindowProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam)
{
    switch (message) {
    case WM_PAINT:
        PaintControl(hwnd, wparam, [hwnd](HDC dc) { Paint(hwnd, dc); });
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_SETTEXT:
    case WM_SETFONT:
    case WM_GETFONT:
        return TextAndFontMessage(hwnd, message, wparam, lparam, kFont);
    case STM_SETIMAGE: {
        LONG_PTR old = SetWindowLongPtrW(hwnd, kImage, lparam);
        InvalidateRect(hwnd, nullptr, FALSE);
        return old;
    }
    case STM_GETIMAGE:
        return GetWindowLongPtrW(hwnd, kImage);
    case WM_GETDLGCODE:
        return DLGC_STATIC;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        if ((GetWindowLongW(hwnd, GWL_STYLE) & SS_NOTIFY) && GetParent(hwnd))
            SendMessageW(GetParent(hwnd), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(hwnd), STN_CLICKED),
                         reinterpret_cast<LPARAM>(hwnd));
        return 0;
    default:
        return DefWindowProcW(hwnd, message, wparam, lparam);
    }
}

}
