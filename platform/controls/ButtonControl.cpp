#include "controls/ButtonControl.h"

#include "controls/ControlColors.h"
#include "controls/PaintTools.h"
#include "shell/ShellMetrics.h"

#include <string>

namespace platform::controls {

namespace {

// Extra bytes: font, state (BST_ bits).
constexpr int kFont = 0;
constexpr int kState = sizeof(void*);

DWORD Type(HWND hwnd)
{
    return static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE)) & BS_TYPEMASK;
}

bool IsCheck(DWORD type)
{
    return type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_3STATE || type == BS_AUTO3STATE;
}

bool IsRadio(DWORD type)
{
    return type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON;
}

LONG_PTR State(HWND hwnd)
{
    return GetWindowLongPtrW(hwnd, kState);
}

void SetState(HWND hwnd, LONG_PTR state)
{
    if (State(hwnd) != state) {
        SetWindowLongPtrW(hwnd, kState, state);
        InvalidateRect(hwnd, nullptr, FALSE);
    }
}

std::u16string WindowText(HWND hwnd)
{
    int n = GetWindowTextLengthW(hwnd);
    std::u16string text(n + 1, u'\0');
    n = GetWindowTextW(hwnd, text.data(), n + 1);
    text.resize(n > 0 ? n : 0);
    return text;
}

void Click(HWND hwnd)
{
    DWORD type = Type(hwnd);
    LONG_PTR state = State(hwnd);
    if (type == BS_AUTOCHECKBOX)
        SetState(hwnd, (state & ~3) | ((state & BST_CHECKED) ? 0 : BST_CHECKED));
    else if (type == BS_AUTO3STATE)
        SetState(hwnd, (state & ~3) | (((state & 3) + 1) % 3));
    else if (type == BS_AUTORADIOBUTTON) {
        // Clear the other automatic radio buttons of the parent.
        if (HWND parent = GetParent(hwnd)) {
            for (HWND sibling = GetWindow(parent, GW_CHILD); sibling; sibling = GetWindow(sibling, GW_HWNDNEXT)) {
                WCHAR name[16] = { };
                GetClassNameW(sibling, name, 16);
                if (sibling != hwnd && std::u16string_view(name) == WC_BUTTON && Type(sibling) == BS_AUTORADIOBUTTON)
                    SetState(sibling, State(sibling) & ~BST_CHECKED);
            }
        }
        SetState(hwnd, state | BST_CHECKED);
    }
    if (HWND parent = GetParent(hwnd))
        SendMessageW(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(hwnd), BN_CLICKED), reinterpret_cast<LPARAM>(hwnd));
}

void Paint(HWND hwnd, HDC dc)
{
    RECT client {};
    GetClientRect(hwnd, &client);
    SetTextColor(dc, IsWindowEnabled(hwnd) ? kWindowTextColor : kGrayTextColor);
    SetBkColor(dc, kButtonFaceColor);
    DWORD type = Type(hwnd);
    HBRUSH brush = nullptr;
    if (HWND parent = GetParent(hwnd))
        brush = reinterpret_cast<HBRUSH>(SendMessageW(parent, type == BS_GROUPBOX || IsCheck(type) || IsRadio(type)
                                                          ? WM_CTLCOLORSTATIC : WM_CTLCOLORBTN,
                                                      reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(hwnd)));
    if (!IsWindow(hwnd))
        return;
    COLORREF text_color = IsWindowEnabled(hwnd) ? GetTextColor(dc) : kGrayTextColor;
    LONG_PTR state = State(hwnd);
    HFONT font = reinterpret_cast<HFONT>(GetWindowLongPtrW(hwnd, kFont));
    HGDIOBJ old = SelectObject(dc, font ? static_cast<HGDIOBJ>(font) : GetStockObject(SYSTEM_FONT));
    std::u16string text = WindowText(hwnd);
    if (IsCheck(type) || IsRadio(type) || type == BS_GROUPBOX) {
        if (brush)
            FillRect(dc, &client, brush);
        else
            FillSolid(dc, client, kWindowColor);
        if (type == BS_GROUPBOX) {
            FrameSolid(dc, client, kButtonShadowColor);
            DrawTextIn(dc, text, RECT { 4, 0, client.right, client.bottom }, DT_SINGLELINE | DT_TOP, text_color);
        } else {
            int box = shell::Scaled(12);
            int top = (client.bottom - box) / 2;
            RECT mark { 0, top, box, top + box };
            FillSolid(dc, mark, kWindowColor);
            FrameSolid(dc, mark, kFrameColor);
            if (state & (BST_CHECKED | BST_INDETERMINATE)) {
                // The mark keeps its margin at every density, or it fills the box.
                const int inset = shell::Scaled(3);
                RECT inner { mark.left + inset, mark.top + inset, mark.right - inset, mark.bottom - inset };
                FillSolid(dc, inner, (state & BST_INDETERMINATE) ? kGrayTextColor : kFrameColor);
            }
            DrawTextIn(dc, text, RECT { box + shell::Scaled(4), 0, client.right, client.bottom },
                       DT_SINGLELINE | DT_VCENTER, text_color);
        }
    } else {
        bool pushed = state & BST_PUSHED;
        if (pushed)
            FillSolid(dc, client, kHighlightColor);
        else if (brush)
            FillRect(dc, &client, brush);
        else
            FillSolid(dc, client, kButtonFaceColor);
        FrameSolid(dc, client, kFrameColor);
        if (state & BST_FOCUS) {
            RECT focus { client.left + 2, client.top + 2, client.right - 2, client.bottom - 2 };
            DrawFocusRect(dc, &focus);
        }
        DrawTextIn(dc, text, client, DT_CENTER | DT_VCENTER | DT_SINGLELINE, pushed ? kHighlightTextColor : text_color);
    }
    SelectObject(dc, old);
}

}

void ButtonControl::Register()
{
    WNDCLASSW wc {};
    wc.style = CS_GLOBALCLASS | CS_DBLCLKS;
    wc.lpfnWndProc = WindowProc;
    wc.cbWndExtra = 2 * sizeof(void*);
    wc.lpszClassName = WC_BUTTON;
    RegisterClassW(&wc);
}

LRESULT CALLBACK ButtonControl::WindowProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam)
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
    case WM_GETDLGCODE: {
        DWORD type = Type(hwnd);
        if (IsRadio(type))
            return DLGC_BUTTON | DLGC_RADIOBUTTON;
        if (type == BS_DEFPUSHBUTTON)
            return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
        if (type == BS_PUSHBUTTON)
            return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
        return DLGC_BUTTON;
    }
    case WM_SETFOCUS:
        SetState(hwnd, State(hwnd) | BST_FOCUS);
        return 0;
    case WM_KILLFOCUS:
        SetState(hwnd, State(hwnd) & ~(BST_FOCUS | BST_PUSHED));
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        if (GetFocus() != hwnd)
            SetFocus(hwnd);
        SetCapture(hwnd);
        SetState(hwnd, State(hwnd) | BST_PUSHED);
        return 0;
    case WM_MOUSEMOVE:
        if (GetCapture() == hwnd) {
            RECT client {};
            GetClientRect(hwnd, &client);
            POINT p { GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam) };
            bool inside = p.x >= 0 && p.y >= 0 && p.x < client.right && p.y < client.bottom;
            SetState(hwnd, inside ? (State(hwnd) | BST_PUSHED) : (State(hwnd) & ~BST_PUSHED));
        }
        return 0;
    case WM_LBUTTONUP: {
        bool pushed = State(hwnd) & BST_PUSHED;
        if (GetCapture() == hwnd)
            ReleaseCapture();
        SetState(hwnd, State(hwnd) & ~BST_PUSHED);
        if (pushed)
            Click(hwnd);
        return 0;
    }
    case WM_KEYDOWN:
        if (wparam == VK_SPACE || wparam == VK_RETURN)
            Click(hwnd);
        return 0;
    case BM_CLICK:
        Click(hwnd);
        return 0;
    case BM_GETCHECK:
        return State(hwnd) & 3;
    case BM_SETCHECK:
        SetState(hwnd, (State(hwnd) & ~3) | (static_cast<LONG_PTR>(wparam) & 3));
        return 0;
    case BM_GETSTATE:
        return State(hwnd);
    case BM_SETSTATE:
        SetState(hwnd, wparam ? (State(hwnd) | BST_PUSHED) : (State(hwnd) & ~BST_PUSHED));
        return 0;
    case BM_SETSTYLE: {
        DWORD style = static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE));
        SetWindowLongW(hwnd, GWL_STYLE, static_cast<LONG>((style & ~0xFFFFu) | (wparam & 0xFFFF)));
        if (LOWORD(lparam))
            InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    }
    default:
        return DefWindowProcW(hwnd, message, wparam, lparam);
    }
}

}
