#include "shell/InputPanel.h"

#include "controls/ControlColors.h"
#include "controls/PaintTools.h"
#include "controls/TextCase.h"
#include "display/Screen.h"
#include "shell/ShellMetrics.h"

#include <aygshell.h>

#include <algorithm>
#include <string>
#include <vector>

namespace platform::shell {

namespace {

constexpr const char16_t* kClassName = u"SipWndClass";
const char16_t* const kRows[] = { u"1234567890", u"qwertyuiop", u"asdfghjkl'", u"zxcvbnm,.?" };
// The symbol layer: what an address, a link or a smiley needs besides letters.
const char16_t* const kSymbolRows[] = { u"1234567890", u"!@#$%^&*()", u"-_=+;:\"/\\'", u"<>[]{}~|,?" };
constexpr int kRowCount = 4;
// The bottom row, left to right.
enum BottomKey { kShift, kLayer, kSpace, kBackspace, kEnter, kHide, kBottomKeys };

bool HasSipPref(HWND window)
{
    for (HWND w = window; w; w = GetParent(w)) {
        for (HWND child = GetWindow(w, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
            WCHAR name[16] = { };
            GetClassNameW(child, name, 16);
            if (std::u16string_view(name) == u"SIPPREF")
                return true;
        }
        if (!(GetWindowLongW(w, GWL_STYLE) & WS_CHILD))
            break;
    }
    return false;
}

// Only a field the user can type into brings the panel up.
bool AcceptsText(HWND hwnd)
{
    return !(GetWindowLongW(hwnd, GWL_STYLE) & ES_READONLY);
}

bool IsEditWithSip(HWND hwnd)
{
    if (!hwnd || !AcceptsText(hwnd))
        return false;
    WCHAR name[16] = { };
    GetClassNameW(hwnd, name, 16);
    std::u16string_view n(name);
    return (n == u"EDIT" || n == u"CAPEDIT") && HasSipPref(hwnd);
}

}

InputPanel& InputPanel::instance()
{
    static InputPanel panel;
    return panel;
}

int InputPanel::Height()
{
    return Scaled(80);
}

RECT InputPanel::panel_rect() const
{
    if (!m_visible)
        return RECT {};
    RECT screen = controls::ScreenRect();
    int bottom = screen.bottom - MenuBarHeight();
    return RECT { 0, bottom - Height(), screen.right, bottom };
}

RECT InputPanel::visible_desktop() const
{
    RECT area = WorkArea(false);
    if (m_visible)
        area.bottom = panel_rect().top;
    return area;
}

void InputPanel::reset()
{
    m_visible = false;
    m_shift = false;
    m_symbols = false;
    if (m_window && IsWindow(m_window))
        DestroyWindow(m_window);
    m_window = nullptr;
}

void InputPanel::follow_focus(HWND edit, bool focused, HWND next)
{
    if (!available() || !HasSipPref(edit))
        return;
    if (focused) {
        if (AcceptsText(edit))
            show(true);
        return;
    }
    // Losing the focus to another edit that wants the panel keeps it up.
    if (next != edit && IsEditWithSip(next))
        return;
    show(false);
}

void InputPanel::ensure_window()
{
    if (m_window && IsWindow(m_window))
        return;
    static bool registered = [] {
        WNDCLASSW wc {};
        wc.lpfnWndProc = WindowProc;
        wc.lpszClassName = kClassName;
        wc.style = CS_GLOBALCLASS;
        return RegisterClassW(&wc) != 0;
    }();
    (void)registered;
    RECT screen = controls::ScreenRect();
    int bottom = screen.bottom - MenuBarHeight();
    m_window = CreateWindowExW(WS_EX_TOPMOST | WS_EX_NOACTIVATE, kClassName, u"", WS_POPUP, 0, bottom - Height(),
                               screen.right, Height(), nullptr, nullptr, nullptr, nullptr);
}

bool InputPanel::available()
{
    return !display::KeypadPhone();
}

bool InputPanel::show(bool visible)
{
    // A keypad phone has no panel to raise, and so none takes room from the windows.
    if (visible && !available())
        return false;
    if (visible == m_visible)
        return true;
    m_visible = visible;
    if (visible) {
        ensure_window();
        if (m_window)
            ShowWindow(m_window, SW_SHOWNOACTIVATE);
    } else if (m_window && IsWindow(m_window)) {
        ShowWindow(m_window, SW_HIDE);
    }
    // Top-level windows hear of it as the platform tells them.
    PostMessageW(HWND_BROADCAST, WM_SETTINGCHANGE, SPI_SETSIPINFO, 0);
    return true;
}

LRESULT CALLBACK InputPanel::WindowProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam)
{
    InputPanel& panel = instance();
    switch (message) {
    case WM_PAINT:
        controls::PaintControl(hwnd, wparam, [&panel](HDC dc) { panel.paint(dc); });
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        panel.tap(GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam));
        return 0;
    case WM_DESTROY:
        if (panel.m_window == hwnd) {
            panel.m_window = nullptr;
            panel.m_visible = false;
        }
        return DefWindowProcW(hwnd, message, wparam, lparam);
    default:
        return DefWindowProcW(hwnd, message, wparam, lparam);
    }
}

const char16_t* InputPanel::row_keys(int row) const
{
    return m_symbols ? kSymbolRows[row] : kRows[row];
}

// Five rows: four of characters, then Shift, the layer switch, space, backspace, Enter and the
// key that puts the panel away.
void InputPanel::paint(HDC dc)
{
    using namespace controls;
    RECT client {};
    GetClientRect(m_window, &client);
    FillSolid(dc, client, kButtonFaceColor);
    int row_height = client.bottom / (kRowCount + 1);
    HGDIOBJ old = SelectObject(dc, DefaultFont());
    for (int row = 0; row < kRowCount; ++row) {
        std::u16string_view keys = row_keys(row);
        int width = client.right / static_cast<int>(keys.size());
        for (size_t k = 0; k < keys.size(); ++k) {
            RECT key { static_cast<LONG>(k) * width, row * row_height, static_cast<LONG>(k + 1) * width, (row + 1) * row_height };
            FrameSolid(dc, key, kButtonShadowColor);
            char16_t c = m_shift ? controls::ToUpper(keys[k]) : keys[k];
            DrawTextIn(dc, std::u16string(1, c), key, DT_CENTER | DT_VCENTER | DT_SINGLELINE, kWindowTextColor);
        }
    }
    const char16_t* labels[kBottomKeys] = { u"Shift", m_symbols ? u"abc" : u"123", u"space", u"<-", u"Enter", u"Hide" };
    int width = client.right / kBottomKeys;
    for (int k = 0; k < kBottomKeys; ++k) {
        RECT key { k * width, kRowCount * row_height, (k + 1) * width, client.bottom };
        FrameSolid(dc, key, kButtonShadowColor);
        DrawTextIn(dc, labels[k], key, DT_CENTER | DT_VCENTER | DT_SINGLELINE, kWindowTextColor);
    }
    SelectObject(dc, old);
}

void InputPanel::tap(int x, int y)
{
    RECT client {};
    GetClientRect(m_window, &client);
    int row_height = client.bottom / (kRowCount + 1);
    int row = row_height > 0 ? y / row_height : 0;
    char16_t c = 0;
    if (row < kRowCount) {
        std::u16string_view keys = row_keys(row);
        int width = client.right / static_cast<int>(keys.size());
        size_t k = width > 0 ? static_cast<size_t>(x / width) : 0;
        if (k >= keys.size())
            return;
        c = m_shift ? controls::ToUpper(keys[k]) : keys[k];
        m_shift = false;
    } else {
        int k = x / std::max(1, static_cast<int>(client.right / kBottomKeys));
        switch (k) {
        case kShift:
            m_shift = !m_shift;
            InvalidateRect(m_window, nullptr, FALSE);
            return;
        case kLayer:
            m_symbols = !m_symbols;
            InvalidateRect(m_window, nullptr, FALSE);
            return;
        case kHide:
            // Out of the way of what it covers, until an edit is tapped again.
            show(false);
            return;
        case kSpace:
            c = u' ';
            break;
        case kBackspace:
            c = u'\b';
            break;
        case kEnter:
            c = u'\r';
            break;
        default:
            return;
        }
    }
    InvalidateRect(m_window, nullptr, FALSE);
    if (HWND focus = GetFocus())
        PostMessageW(focus, WM_CHAR, c, 1);
}

}
