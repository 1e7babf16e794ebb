#include "toolkit/Window.h"

#include "toolkit/FontCache.h"

#include <common/TextConversion.h>

#include <algorithm>

namespace {

// The kinds a control-colour handler is told, as the platform numbers them.
constexpr int kColourKindEdit = 1;
constexpr int kColourKindButton = 3;

int SignedLow(LPARAM value)
{
    return static_cast<SHORT>(LOWORD(value));
}

int SignedHigh(LPARAM value)
{
    return static_cast<SHORT>(HIWORD(value));
}

LPARAM PackPoint(int x, int y)
{
    return MAKELONG(x, y);
}

}

SHACTIVATEINFO& ShellActivateInfo()
{
    static SHACTIVATEINFO info = [] {
        SHACTIVATEINFO prepared {};
        prepared.cbSize = 12;
        return prepared;
    }();
    return info;
}

Window::Window(LPCWSTR className, LPCWSTR title, DWORD style, int x, int y, int width, int height, HWND parent,
               HINSTANCE instance)
{
    m_hwnd = CreateWindowExW(0, className, title, style, x, y, width, height, parent, nullptr, instance, this);
    Font* font = GetNormalFont();
    SendMessageW(m_hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(font ? font->Handle() : nullptr), 0);
}

Window::~Window()
{
    DestroyWindow(m_hwnd);
}

void Window::Show()
{
    if (!m_initialised) {
        OnInit();
        m_initialised = true;
        ShowWindow(m_hwnd, SW_HIDE);
    }
    ShowWindow(m_hwnd, SW_SHOWNORMAL);
}

void Window::OnInit()
{
}

void Window::Invalidate(bool update)
{
    InvalidateRect(m_hwnd, nullptr, FALSE);
    if (update)
        UpdateWindow(m_hwnd);
}

int Window::GetScrollPos() const
{
    SCROLLINFO info {};
    info.cbSize = sizeof(info);
    info.fMask = SIF_POS;
    GetScrollInfo(m_hwnd, SB_VERT, &info);
    return info.nPos;
}

LRESULT Window::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_ACTIVATE:
        SHHandleWMActivate(window, wParam, lParam, &ShellActivateInfo(), 0);
        OnActivate(window, LOWORD(wParam), reinterpret_cast<HWND>(lParam), HIWORD(wParam));
        return 0;
    case WM_SETTINGCHANGE:
        SHHandleWMSettingChange(window, wParam, lParam, &ShellActivateInfo());
        return DefWindowProcW(window, message, wParam, lParam);
    case WM_CHAR:
        OnChar(window, static_cast<WCHAR>(LOWORD(wParam)), LOWORD(lParam));
        return 0;
    case WM_CLOSE:
        OnClose(window);
        return 0;
    case WM_COMMAND:
        OnCommand(window, LOWORD(wParam), reinterpret_cast<HWND>(lParam), HIWORD(wParam));
        return 0;
    case WM_CONTEXTMENU:
        OnContextMenu(window, reinterpret_cast<HWND>(wParam), SignedLow(lParam), SignedHigh(lParam));
        return 0;
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORSTATIC:
        return OnCtlColor(window, reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam),
                          static_cast<int>(message - WM_CTLCOLORMSGBOX));
    case WM_CTLCOLOREDIT:
        return OnCtlColorEdit(window, reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam), kColourKindEdit);
    case WM_CTLCOLORBTN:
        return OnCtlColorButton(window, reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam), kColourKindButton);
    case WM_DESTROY:
        OnDestroy(window);
        return 0;
    case WM_ENDSESSION:
        OnEndSession(window, wParam);
        return 0;
    case WM_ERASEBKGND:
        return OnEraseBackground(window, reinterpret_cast<HDC>(wParam));
    case WM_GETDLGCODE:
        return OnGetDlgCode(window, reinterpret_cast<MSG*>(lParam));
    case WM_HOTKEY:
        OnHotKey(window, static_cast<int>(wParam), LOWORD(lParam), HIWORD(lParam));
        return 0;
    case WM_HSCROLL:
        OnHScroll(window, reinterpret_cast<HWND>(lParam), LOWORD(wParam), HIWORD(wParam));
        return 0;
    case WM_KEYDOWN:
    case WM_KEYUP:
        OnKey(window, static_cast<UINT>(wParam), message == WM_KEYDOWN, static_cast<SHORT>(LOWORD(lParam)),
              HIWORD(lParam));
        return 0;
    case WM_KILLFOCUS:
        OnKillFocus(window, reinterpret_cast<HWND>(wParam));
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        OnLButtonDown(window, message == WM_LBUTTONDBLCLK, SignedLow(lParam), SignedHigh(lParam),
                      static_cast<UINT>(wParam));
        return 0;
    case WM_LBUTTONUP:
        OnLButtonUp(window, SignedLow(lParam), SignedHigh(lParam), static_cast<UINT>(wParam));
        return 0;
    case WM_NEXTDLGCTL:
        return OnNextDlgCtl(window, wParam, lParam);
    case WM_NOTIFY:
        return OnNotify(window, static_cast<int>(wParam), reinterpret_cast<NMHDR*>(lParam));
    case WM_PAINT:
        OnPaint(window);
        return 0;
    case WM_PRINTCLIENT:
        OnPrintClient(window, reinterpret_cast<HDC>(wParam), static_cast<UINT>(lParam));
        return 0;
    case WM_SETFOCUS:
        OnSetFocus(window, reinterpret_cast<HWND>(wParam));
        return 0;
    case WM_SIZE:
        OnSize(window, static_cast<UINT>(wParam), SignedLow(lParam), SignedHigh(lParam));
        return 0;
    case WM_TIMER:
        OnTimer(window, wParam);
        return 0;
    case WM_VSCROLL:
        OnVScroll(window, reinterpret_cast<HWND>(lParam), LOWORD(wParam), HIWORD(wParam));
        return 0;
    case WM_MOUSEMOVE:
        OnMouseMove(window, SignedLow(lParam), SignedHigh(lParam), static_cast<UINT>(wParam));
        return 0;
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

LRESULT Window::OnActivate(HWND window, UINT state, HWND other, BOOL minimised)
{
    return DefWindowProcW(window, WM_ACTIVATE, MAKELONG(state, minimised), reinterpret_cast<LPARAM>(other));
}

LRESULT Window::OnChar(HWND window, WCHAR character, WORD keyData)
{
    return DefWindowProcW(window, WM_CHAR, character, keyData);
}

LRESULT Window::OnClose(HWND window)
{
    return DestroyWindow(window);
}

LRESULT Window::OnCommand(HWND window, WORD id, HWND control, WORD code)
{
    return DefWindowProcW(window, WM_COMMAND, MAKELONG(id, code), reinterpret_cast<LPARAM>(control));
}

LRESULT Window::OnContextMenu(HWND window, HWND target, int x, int y)
{
    return DefWindowProcW(window, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(target), PackPoint(x, y));
}

LRESULT Window::OnCtlColor(HWND window, HDC dc, HWND control, int)
{
    return DefWindowProcW(window, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(control));
}

LRESULT Window::OnCtlColorEdit(HWND window, HDC dc, HWND control, int)
{
    return DefWindowProcW(window, WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(control));
}

LRESULT Window::OnCtlColorButton(HWND window, HDC dc, HWND control, int)
{
    return DefWindowProcW(window, WM_CTLCOLORBTN, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(control));
}

LRESULT Window::OnDestroy(HWND window)
{
    return DefWindowProcW(window, WM_DESTROY, 0, 0);
}

LRESULT Window::OnEndSession(HWND window, WPARAM ending)
{
    return DefWindowProcW(window, WM_ENDSESSION, ending, 0);
}

LRESULT Window::OnEraseBackground(HWND window, HDC dc)
{
    return DefWindowProcW(window, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
}

LRESULT Window::OnGetDlgCode(HWND window, MSG* message)
{
    return DefWindowProcW(window, WM_GETDLGCODE, message ? message->wParam : 0, reinterpret_cast<LPARAM>(message));
}

LRESULT Window::OnHotKey(HWND window, int id, UINT modifiers, UINT key)
{
    return DefWindowProcW(window, WM_HOTKEY, static_cast<WPARAM>(id), MAKELONG(modifiers, key));
}

LRESULT Window::OnHScroll(HWND window, HWND bar, int code, int position)
{
    return DefWindowProcW(window, WM_HSCROLL, MAKELONG(code, position), reinterpret_cast<LPARAM>(bar));
}

LRESULT Window::OnKey(HWND window, UINT key, BOOL down, SHORT keyDataLow, WORD keyDataHigh)
{
    return DefWindowProcW(window, down ? WM_KEYDOWN : WM_KEYUP, key,
                          MAKELONG(static_cast<WORD>(keyDataLow), keyDataHigh));
}

LRESULT Window::OnKillFocus(HWND window, HWND gaining)
{
    return DefWindowProcW(window, WM_KILLFOCUS, reinterpret_cast<WPARAM>(gaining), 0);
}

LRESULT Window::OnLButtonDown(HWND window, BOOL doubleClick, int x, int y, UINT keys)
{
    return DefWindowProcW(window, doubleClick ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN, keys, PackPoint(x, y));
}

LRESULT Window::OnLButtonUp(HWND window, int x, int y, UINT keys)
{
    return DefWindowProcW(window, WM_LBUTTONUP, keys, PackPoint(x, y));
}

LRESULT Window::OnNextDlgCtl(HWND window, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcW(window, WM_NEXTDLGCTL, wParam, lParam);
}

LRESULT Window::OnNotify(HWND window, int controlId, NMHDR* header)
{
    return DefWindowProcW(window, WM_NOTIFY, static_cast<WPARAM>(controlId), reinterpret_cast<LPARAM>(header));
}

LRESULT Window::OnPaint(HWND window)
{
    return DefWindowProcW(window, WM_PAINT, 0, 0);
}

LRESULT Window::OnPrintClient(HWND window, HDC dc, UINT flags)
{
    return DefWindowProcW(window, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), flags);
}

LRESULT Window::OnSetFocus(HWND window, HWND losing)
{
    return DefWindowProcW(window, WM_SETFOCUS, reinterpret_cast<WPARAM>(losing), 0);
}

LRESULT Window::OnSize(HWND window, UINT type, int width, int height)
{
    return DefWindowProcW(window, WM_SIZE, type, PackPoint(width, height));
}

LRESULT Window::OnTimer(HWND window, UINT_PTR id)
{
    return DefWindowProcW(window, WM_TIMER, id, 0);
}

LRESULT Window::OnVScroll(HWND window, HWND bar, int code, int position)
{
    return DefWindowProcW(window, WM_VSCROLL, MAKELONG(code, position), reinterpret_cast<LPARAM>(bar));
}

LRESULT Window::OnMouseMove(HWND window, int x, int y, UINT keys)
{
    return DefWindowProcW(window, WM_MOUSEMOVE, keys, PackPoint(x, y));
}

LRESULT CALLBACK ControlWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    const WideString property = Utf8ToWide("Yarvo");
    if ((message == WM_CREATE || message == WM_INITDIALOG) && lParam) {
        void* object = *reinterpret_cast<void**>(lParam);
        SetPropW(window, property.c_str(), object);
    }
    if (message == WM_COMMAND && HIWORD(wParam) == EN_CHANGE)
        InvalidateRect(reinterpret_cast<HWND>(lParam), nullptr, FALSE);
    auto* object = static_cast<Window*>(GetPropW(window, property.c_str()));
    if (!object)
        return DefWindowProcW(window, message, wParam, lParam);
    return object->WindowProc(window, message, wParam, lParam);
}

std::u16string WindowText(const Window* window, size_t limit)
{
    if (!window)
        return {};
    std::u16string text(limit + 1, u'\0');
    const int length = GetWindowTextW(window->hwnd(), text.data(), static_cast<int>(limit + 1));
    text.resize(static_cast<size_t>(std::max(length, 0)));
    return text;
}
