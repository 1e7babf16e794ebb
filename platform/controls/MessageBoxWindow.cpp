#include "controls/MessageBoxWindow.h"

#include "controls/ControlColors.h"
#include "controls/PaintTools.h"
#include "shell/ShellMetrics.h"
#include "user/WindowManager.h"

#include <aygshell.h>

#include <algorithm>

namespace platform::controls {

namespace {

constexpr const char16_t* kClassName = u"#MessageBox";
thread_local MessageBoxWindow* t_current = nullptr;
thread_local int t_answer_at_once = 0;

const char16_t* Label(int id)
{
    switch (id) {
    case IDOK: return u"OK";
    case IDCANCEL: return u"Cancel";
    case IDABORT: return u"Abort";
    case IDRETRY: return u"Retry";
    case IDIGNORE: return u"Ignore";
    case IDYES: return u"Yes";
    case IDNO: return u"No";
    default: return u"";
    }
}

std::vector<int> ButtonsFor(UINT type)
{
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: return { IDOK, IDCANCEL };
    case MB_ABORTRETRYIGNORE: return { IDABORT, IDRETRY, IDIGNORE };
    case MB_YESNOCANCEL: return { IDYES, IDNO, IDCANCEL };
    case MB_YESNO: return { IDYES, IDNO };
    case MB_RETRYCANCEL: return { IDRETRY, IDCANCEL };
    default: return { IDOK };
    }
}

}

MessageBoxWindow::MessageBoxWindow(std::u16string text, std::u16string caption, UINT type)
    : m_text(std::move(text))
    , m_caption(std::move(caption))
    , m_type(type)
    , m_buttons(ButtonsFor(type))
{
    size_t def = (type & MB_DEFMASK) >> 8;
    m_default = def < m_buttons.size() ? def : 0;
}

void MessageBoxWindow::Register()
{
    static bool registered = [] {
        WNDCLASSW wc {};
        wc.lpfnWndProc = WindowProc;
        wc.cbWndExtra = sizeof(void*);
        wc.lpszClassName = kClassName;
        wc.style = CS_GLOBALCLASS;
        return RegisterClassW(&wc) != 0;
    }();
    (void)registered;
}

MessageBoxWindow* MessageBoxWindow::Current()
{
    return t_current;
}

void MessageBoxWindow::AnswerAtOnce(int result)
{
    t_answer_at_once = result;
}

int MessageBoxWindow::cancel_result() const
{
    for (int id : { IDCANCEL, IDNO, IDOK }) {
        if (std::find(m_buttons.begin(), m_buttons.end(), id) != m_buttons.end())
            return id;
    }
    return m_buttons.front();
}

bool MessageBoxWindow::answer(int result)
{
    if (m_done || std::find(m_buttons.begin(), m_buttons.end(), result) == m_buttons.end())
        return false;
    m_result = result;
    m_done = true;
    // Wake the modal loop.
    if (m_hwnd)
        PostMessageW(m_hwnd, WM_NULL, 0, 0);
    return true;
}

void MessageBoxWindow::layout()
{
    RECT screen = ScreenRect();
    int margin = shell::Scaled(6);
    m_width = std::max<int>(static_cast<int>(screen.right) - 2 * shell::Scaled(8), shell::Scaled(120));
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, DefaultFont());
    int line = LineHeight(dc);
    m_caption_height = line + 2 * margin;
    m_icon_size = (m_type & MB_ICONMASK) ? shell::Scaled(24) : 0;
    int text_left = margin + (m_icon_size ? m_icon_size + margin : 0);
    RECT measure { 0, 0, m_width - text_left - margin, 0 };
    std::u16string text = m_text;
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &measure, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
    m_text_height = std::max<int>(measure.bottom - measure.top, m_icon_size);
    m_button_height = line + 2 * margin;
    SelectObject(dc, old);
    DeleteDC(dc);
}

RECT MessageBoxWindow::button_rect(size_t index) const
{
    int margin = shell::Scaled(6);
    int count = static_cast<int>(m_buttons.size());
    int gap = margin;
    int width = std::min(shell::Scaled(64), (m_width - 2 * margin - (count - 1) * gap) / std::max(1, count));
    int total = count * width + (count - 1) * gap;
    int left = (m_width - total) / 2 + static_cast<int>(index) * (width + gap);
    int top = m_caption_height + margin + m_text_height + margin;
    return RECT { left, top, left + width, top + m_button_height };
}

void MessageBoxWindow::make_soft_keys()
{
    SHMENUBARINFO info {};
    info.cbSize = sizeof info;
    info.hwndParent = m_hwnd;
    info.dwFlags = SHCMBF_EMPTYBAR;
    if (!SHCreateMenuBar(&info))
        return;
    m_bar = info.hwndMB;
    std::vector<TBBUTTON> keys;
    for (size_t i = 0; i < m_buttons.size() && i < 2; ++i)
        keys.push_back(TBBUTTON { I_IMAGENONE, m_buttons[i], TBSTATE_ENABLED, TBSTYLE_BUTTON, {}, 0,
                                  reinterpret_cast<INT_PTR>(Label(m_buttons[i])) });
    SendMessageW(m_bar, TB_ADDBUTTONS, keys.size(), reinterpret_cast<LPARAM>(keys.data()));
}

int MessageBoxWindow::run(HWND owner)
{
    if (t_answer_at_once && answer(t_answer_at_once))
        return m_result;
    Register();
    layout();
    int margin = shell::Scaled(6);
    int height = m_caption_height + margin + m_text_height + margin + m_button_height + margin;
    RECT area = shell::WorkArea(true);
    int x = (area.left + area.right - m_width) / 2;
    int y = std::max<int>(area.top, (area.top + area.bottom - height) / 2);
    // A child owner stands for its top-level window, which is what the box keeps from input.
    while (owner && IsWindow(owner) && (GetWindowLongW(owner, GWL_STYLE) & WS_CHILD) && GetParent(owner))
        owner = GetParent(owner);
    bool disabled_owner = false;
    if (owner && IsWindow(owner) && IsWindowEnabled(owner)) {
        EnableWindow(owner, FALSE);
        disabled_owner = true;
    }
    HWND previous_active = GetActiveWindow();
    m_hwnd = CreateWindowExW(WS_EX_TOPMOST, kClassName, m_caption.c_str(), WS_POPUP | WS_BORDER, x, y,
                             m_width, height, owner, nullptr, nullptr, this);
    if (!m_hwnd) {
        if (disabled_owner)
            EnableWindow(owner, TRUE);
        return 0;
    }
    m_outer = t_current;
    t_current = this;
    make_soft_keys();
    ShowWindow(m_hwnd, SW_SHOWNORMAL);
    SetForegroundWindow(m_hwnd);
    SetFocus(m_hwnd);
    UpdateWindow(m_hwnd);
    bool finished = user::WindowManager::run_modal_loop([this] { return m_done; }, m_hwnd);
    if (!finished && !m_done)
        m_result = cancel_result();
    t_current = m_outer;
    if (disabled_owner && IsWindow(owner))
        EnableWindow(owner, TRUE);
    if (m_bar && IsWindow(m_bar))
        DestroyWindow(m_bar);
    m_bar = nullptr;
    HWND box = m_hwnd;
    m_hwnd = nullptr;
    SetWindowLongPtrW(box, 0, 0);
    DestroyWindow(box);
    HWND back = owner && IsWindow(owner) ? owner : previous_active;
    if (back && IsWindow(back))
        SetForegroundWindow(back);
    return m_result;
}

LRESULT CALLBACK MessageBoxWindow::WindowProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (message == WM_CREATE) {
        auto* cs = reinterpret_cast<CREATESTRUCTW*>(lparam);
        SetWindowLongPtrW(hwnd, 0, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
    }
    auto* self = reinterpret_cast<MessageBoxWindow*>(GetWindowLongPtrW(hwnd, 0));
    if (!self)
        return DefWindowProcW(hwnd, message, wparam, lparam);
    return self->handle(message, wparam, lparam);
}

LRESULT MessageBoxWindow::handle(UINT message, WPARAM wparam, LPARAM lparam)
{
    switch (message) {
    case WM_PAINT:
        PaintControl(m_hwnd, wparam, [this](HDC dc) { paint(dc); });
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_GETDLGCODE:
        return DLGC_WANTALLKEYS;
    case WM_KEYDOWN:
        switch (wparam) {
        case VK_RETURN:
        case VK_SELECT:
            answer(m_buttons[m_default]);
            return 0;
        case VK_ESCAPE:
            answer(cancel_result());
            return 0;
        case VK_LEFT:
            m_default = (m_default + m_buttons.size() - 1) % m_buttons.size();
            InvalidateRect(m_hwnd, nullptr, FALSE);
            return 0;
        case VK_RIGHT:
        case VK_TAB:
            m_default = (m_default + 1) % m_buttons.size();
            InvalidateRect(m_hwnd, nullptr, FALSE);
            return 0;
        case VK_F1:
            answer(m_buttons.front());
            return 0;
        case VK_F2:
            answer(m_buttons.size() > 1 ? m_buttons[1] : cancel_result());
            return 0;
        default:
            return 0;
        }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        POINT p { GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam) };
        m_pressed = -1;
        for (size_t i = 0; i < m_buttons.size(); ++i) {
            RECT r = button_rect(i);
            if (p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom)
                m_pressed = static_cast<int>(i);
        }
        if (m_pressed >= 0) {
            m_default = static_cast<size_t>(m_pressed);
            SetCapture(m_hwnd);
            InvalidateRect(m_hwnd, nullptr, FALSE);
        }
        return 0;
    }
    case WM_LBUTTONUP: {
        if (GetCapture() == m_hwnd)
            ReleaseCapture();
        int pressed = m_pressed;
        m_pressed = -1;
        if (pressed < 0)
            return 0;
        RECT r = button_rect(static_cast<size_t>(pressed));
        POINT p { GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam) };
        if (p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom)
            answer(m_buttons[static_cast<size_t>(pressed)]);
        else
            InvalidateRect(m_hwnd, nullptr, FALSE);
        return 0;
    }
    case WM_CLOSE:
        answer(cancel_result());
        return 0;
    case WM_COMMAND:
        // A soft key's command is the button it stands for.
        answer(LOWORD(wparam));
        return 0;
    default:
        return DefWindowProcW(m_hwnd, message, wparam, lparam);
    }
}

void MessageBoxWindow::paint(HDC dc)
{
    RECT client {};
    GetClientRect(m_hwnd, &client);
    HBRUSH brush = nullptr;
    HWND owner = GetParent(m_hwnd);
    SetTextColor(dc, kWindowTextColor);
    SetBkColor(dc, kWindowColor);
    if (owner)
        brush = reinterpret_cast<HBRUSH>(SendMessageW(owner, WM_CTLCOLORMSGBOX, reinterpret_cast<WPARAM>(dc),
                                                      reinterpret_cast<LPARAM>(m_hwnd)));
    COLORREF text_color = brush ? GetTextColor(dc) : kWindowTextColor;
    if (brush)
        FillRect(dc, &client, brush);
    else
        FillSolid(dc, client, kWindowColor);
    int margin = shell::Scaled(6);
    HGDIOBJ old = SelectObject(dc, BoldFont());
    RECT caption { 0, 0, client.right, m_caption_height };
    FillSolid(dc, caption, kBarColor);
    RECT caption_text { margin, 0, client.right - margin, m_caption_height };
    DrawTextIn(dc, m_caption, caption_text, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS, kBarTextColor);
    SelectObject(dc, DefaultFont());
    int top = m_caption_height + margin;
    int text_left = margin;
    if (m_icon_size) {
        UINT icon = m_type & MB_ICONMASK;
        COLORREF color = icon == MB_ICONHAND ? RGB(200, 0, 0) : icon == MB_ICONEXCLAMATION ? RGB(230, 160, 0) : RGB(0, 70, 200);
        const char16_t* glyph = icon == MB_ICONHAND ? u"x" : icon == MB_ICONQUESTION ? u"?" : icon == MB_ICONEXCLAMATION ? u"!" : u"i";
        HBRUSH fill = CreateSolidBrush(color);
        HGDIOBJ old_brush = SelectObject(dc, fill);
        HPEN pen = CreatePen(PS_SOLID, 1, color);
        HGDIOBJ old_pen = SelectObject(dc, pen);
        Ellipse(dc, margin, top, margin + m_icon_size, top + m_icon_size);
        SelectObject(dc, old_pen);
        SelectObject(dc, old_brush);
        DeleteObject(pen);
        DeleteObject(fill);
        SelectObject(dc, BoldFont());
        DrawTextIn(dc, glyph, RECT { margin, top, margin + m_icon_size, top + m_icon_size },
                   DT_CENTER | DT_VCENTER | DT_SINGLELINE, RGB(255, 255, 255));
        SelectObject(dc, DefaultFont());
        text_left += m_icon_size + margin;
    }
    DrawTextIn(dc, m_text, RECT { text_left, top, client.right - margin, top + m_text_height },
               DT_WORDBREAK | DT_NOPREFIX, text_color);
    for (size_t i = 0; i < m_buttons.size(); ++i) {
        RECT r = button_rect(i);
        bool pressed = static_cast<int>(i) == m_pressed;
        FillSolid(dc, r, pressed ? kHighlightColor : kButtonFaceColor);
        FrameSolid(dc, r, kFrameColor);
        if (i == m_default) {
            RECT inner { r.left + 1, r.top + 1, r.right - 1, r.bottom - 1 };
            FrameSolid(dc, inner, kFrameColor);
        }
        DrawTextIn(dc, Label(m_buttons[i]), r, DT_CENTER | DT_VCENTER | DT_SINGLELINE,
                   pressed ? kHighlightTextColor : kWindowTextColor);
    }
    SelectObject(dc, old);
}

}

int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type)
{
    platform::controls::MessageBoxWindow box(text ? text : u"", caption ? caption : u"Error", type);
    return box.run(owner);
}
