#include "controls/ComboBoxControl.h"

#include "controls/ControlColors.h"
#include "controls/PaintTools.h"

#include <algorithm>
#include <string>

namespace platform::controls {

namespace {

constexpr const char16_t* kListClass = u"#ComboList";

}

void ComboBoxControl::Register()
{
    WNDCLASSW wc {};
    wc.style = CS_GLOBALCLASS | CS_DBLCLKS;
    wc.lpfnWndProc = WindowProc;
    wc.cbWndExtra = sizeof(void*);
    wc.lpszClassName = WC_COMBOBOX;
    RegisterClassW(&wc);
    wc.lpfnWndProc = ListProc;
    wc.lpszClassName = kListClass;
    RegisterClassW(&wc);
}

ComboBoxControl* ComboBoxControl::From(HWND hwnd)
{
    WCHAR name[16] = { };
    if (!hwnd || !GetClassNameW(hwnd, name, 16) || std::u16string_view(name) != WC_COMBOBOX)
        return nullptr;
    return reinterpret_cast<ComboBoxControl*>(GetWindowLongPtrW(hwnd, 0));
}

LRESULT CALLBACK ComboBoxControl::WindowProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam)
{
    auto* self = reinterpret_cast<ComboBoxControl*>(GetWindowLongPtrW(hwnd, 0));
    if (!self) {
        if (message == WM_DESTROY)
            return DefWindowProcW(hwnd, message, wparam, lparam);
        self = new ComboBoxControl(hwnd);
        SetWindowLongPtrW(hwnd, 0, reinterpret_cast<LONG_PTR>(self));
        self->measure();
    }
    if (message == WM_DESTROY) {
        if (self->m_list) {
            HWND list = self->m_list;
            self->m_list = nullptr;
            SetWindowLongPtrW(list, 0, 0);
            DestroyWindow(list);
        }
        SetWindowLongPtrW(hwnd, 0, 0);
        delete self;
        return DefWindowProcW(hwnd, message, wparam, lparam);
    }
    return self->handle(message, wparam, lparam);
}

LRESULT CALLBACK ComboBoxControl::ListProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (message == WM_CREATE) {
        auto* cs = reinterpret_cast<CREATESTRUCTW*>(lparam);
        SetWindowLongPtrW(hwnd, 0, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
    }
    auto* self = reinterpret_cast<ComboBoxControl*>(GetWindowLongPtrW(hwnd, 0));
    if (!self)
        return DefWindowProcW(hwnd, message, wparam, lparam);
    return self->handle_list(message, wparam, lparam);
}

void ComboBoxControl::measure()
{
    if (m_custom_item_height)
        return;
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, m_font ? static_cast<HGDIOBJ>(m_font) : GetStockObject(SYSTEM_FONT));
    m_item_height = LineHeight(dc) + 2;
    SelectObject(dc, old);
    DeleteDC(dc);
}

void ComboBoxControl::notify(WORD code)
{
    if (HWND parent = GetParent(m_hwnd))
        SendMessageW(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(m_hwnd), code), reinterpret_cast<LPARAM>(m_hwnd));
}

int ComboBoxControl::list_top_item() const
{
    return m_list_top;
}

void ComboBoxControl::drop()
{
    if (m_list || !IsWindowEnabled(m_hwnd))
        return;
    HWND self = m_hwnd;
    notify(CBN_DROPDOWN);
    if (!IsWindow(self) || m_list)
        return;
    RECT field {};
    GetWindowRect(m_hwnd, &field);
    RECT screen = ScreenRect();
    int rows = std::max(1, std::min(m_items.count(), (m_drop_height - field_height()) / std::max(1, m_item_height)));
    int height = rows * m_item_height + 2;
    int top = field.bottom;
    if (top + height > screen.bottom && field.top - height >= 0)
        top = field.top - height;
    m_drop_selection = m_items.selection();
    m_list_top = std::clamp(m_items.selection(), 0, std::max(0, m_items.count() - rows));
    HWND top_level = m_hwnd;
    while (GetParent(top_level) && (GetWindowLongW(top_level, GWL_STYLE) & WS_CHILD))
        top_level = GetParent(top_level);
    m_list = CreateWindowExW(WS_EX_TOPMOST | WS_EX_NOACTIVATE, kListClass, u"", WS_POPUP | WS_BORDER, field.left, top,
                             field.right - field.left, height, top_level, nullptr, nullptr, this);
    if (!m_list)
        return;
    ShowWindow(m_list, SW_SHOWNOACTIVATE);
    SetCapture(m_list);
    InvalidateRect(m_hwnd, nullptr, FALSE);
}

void ComboBoxControl::close_up(bool accept)
{
    if (!m_list)
        return;
    HWND list = m_list;
    m_list = nullptr;
    if (GetCapture() == list)
        ReleaseCapture();
    SetWindowLongPtrW(list, 0, 0);
    DestroyWindow(list);
    InvalidateRect(m_hwnd, nullptr, FALSE);
    HWND self = m_hwnd;
    if (!accept && m_items.selection() != m_drop_selection) {
        m_items.select(m_drop_selection);
        InvalidateRect(m_hwnd, nullptr, FALSE);
    }
    if (accept && m_items.selection() != m_drop_selection)
        notify(CBN_SELCHANGE);
    if (!IsWindow(self))
        return;
    notify(accept ? CBN_SELENDOK : CBN_SELENDCANCEL);
    if (IsWindow(self))
        notify(CBN_CLOSEUP);
}

void ComboBoxControl::select_by_user(int index)
{
    if (index < 0 || index >= m_items.count() || index == m_items.selection())
        return;
    m_items.select(index);
    InvalidateRect(m_hwnd, nullptr, FALSE);
    if (m_list) {
        RECT client {};
        GetClientRect(m_list, &client);
        int rows = std::max(1, static_cast<int>(client.bottom) / std::max(1, m_item_height));
        if (index < m_list_top)
            m_list_top = index;
        else if (index >= m_list_top + rows)
            m_list_top = index - rows + 1;
        InvalidateRect(m_list, nullptr, FALSE);
        return;
    }
    HWND self = m_hwnd;
    notify(CBN_SELCHANGE);
    if (IsWindow(self))
        notify(CBN_SELENDOK);
}

LRESULT ComboBoxControl::handle(UINT message, WPARAM wparam, LPARAM lparam)
{
    switch (message) {
    case WM_CREATE: {
        auto* cs = reinterpret_cast<CREATESTRUCTW*>(lparam);
        if (cs && cs->cy > 0)
            m_drop_height = cs->cy;
        // WS_VSCROLL is the dropped list's (it scrolls when longer than its height); the field
        // itself never shows a bar.
        LONG style = GetWindowLongW(m_hwnd, GWL_STYLE);
        if (style & WS_VSCROLL) {
            SetWindowLongW(m_hwnd, GWL_STYLE, style & ~WS_VSCROLL);
            SetWindowPos(m_hwnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
        }
        return 0;
    }
    case WM_SIZE: {
        int height = static_cast<short>(HIWORD(lparam));
        if (!m_resizing && height != field_height()) {
            // The given height belongs to the list; the window keeps the field's.
            if (height > field_height())
                m_drop_height = height;
            m_resizing = true;
            SetWindowPos(m_hwnd, nullptr, 0, 0, static_cast<short>(LOWORD(lparam)), field_height(),
                         SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
            m_resizing = false;
        }
        return 0;
    }
    case WM_PAINT:
        PaintControl(m_hwnd, wparam, [this](HDC dc) { paint(dc); });
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_SETFONT: {
        m_font = reinterpret_cast<HFONT>(wparam);
        measure();
        RECT r {};
        GetWindowRect(m_hwnd, &r);
        m_resizing = true;
        SetWindowPos(m_hwnd, nullptr, 0, 0, r.right - r.left, field_height(), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        m_resizing = false;
        if (LOWORD(lparam))
            InvalidateRect(m_hwnd, nullptr, FALSE);
        return 0;
    }
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(m_font);
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFOCUS:
        m_focused = true;
        InvalidateRect(m_hwnd, nullptr, FALSE);
        notify(CBN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        m_focused = false;
        if (m_list)
            close_up(false);
        InvalidateRect(m_hwnd, nullptr, FALSE);
        if (IsWindow(m_hwnd))
            notify(CBN_KILLFOCUS);
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        if (GetFocus() != m_hwnd)
            SetFocus(m_hwnd);
        if (m_list)
            close_up(false);
        else
            drop();
        return 0;
    case WM_KEYDOWN:
        switch (wparam) {
        case VK_UP:
            select_by_user(std::max(0, m_items.selection() - 1));
            return 0;
        case VK_DOWN:
            select_by_user(std::min(m_items.count() - 1, m_items.selection() + 1));
            return 0;
        case VK_PRIOR:
        case VK_HOME:
            select_by_user(0);
            return 0;
        case VK_NEXT:
        case VK_END:
            select_by_user(m_items.count() - 1);
            return 0;
        case VK_RETURN:
        case VK_SELECT:
        case VK_F4:
            if (m_list)
                close_up(true);
            else
                drop();
            return 0;
        case VK_ESCAPE:
            if (m_list)
                close_up(false);
            return 0;
        default:
            return 0;
        }
    case WM_CHAR: {
        char16_t c = static_cast<char16_t>(wparam);
        if (c < 0x20)
            return 0;
        int found = m_items.find_prefix(m_items.selection(), std::u16string(1, c));
        if (found >= 0)
            select_by_user(found);
        return 0;
    }
    case WM_GETTEXT: {
        auto* out = reinterpret_cast<WCHAR*>(lparam);
        const std::u16string* text = m_items.text(m_items.selection());
        if (!out || wparam == 0)
            return 0;
        int n = text ? std::min<int>(static_cast<int>(wparam) - 1, static_cast<int>(text->size())) : 0;
        if (text)
            std::copy_n(text->data(), n, out);
        out[n] = 0;
        return n;
    }
    case WM_GETTEXTLENGTH: {
        const std::u16string* text = m_items.text(m_items.selection());
        return text ? static_cast<LRESULT>(text->size()) : 0;
    }
    case CB_ADDSTRING: {
        if (!lparam)
            return CB_ERR;
        bool sorted = GetWindowLongW(m_hwnd, GWL_STYLE) & CBS_SORT;
        int index = m_items.add(reinterpret_cast<LPCWSTR>(lparam), sorted);
        InvalidateRect(m_hwnd, nullptr, FALSE);
        return index;
    }
    case CB_INSERTSTRING: {
        if (!lparam)
            return CB_ERR;
        int index = m_items.insert(static_cast<int>(static_cast<LONG_PTR>(wparam)), reinterpret_cast<LPCWSTR>(lparam));
        InvalidateRect(m_hwnd, nullptr, FALSE);
        return index < 0 ? CB_ERR : index;
    }
    case CB_DELETESTRING: {
        int count = m_items.erase(static_cast<int>(wparam));
        InvalidateRect(m_hwnd, nullptr, FALSE);
        return count < 0 ? CB_ERR : count;
    }
    case CB_RESETCONTENT:
        m_items.clear();
        if (m_list)
            close_up(false);
        InvalidateRect(m_hwnd, nullptr, FALSE);
        return CB_OKAY;
    case CB_GETCOUNT:
        return m_items.count();
    case CB_GETCURSEL:
        return m_items.selection();
    case CB_SETCURSEL: {
        int index = static_cast<int>(static_cast<LONG_PTR>(wparam));
        bool ok = m_items.select(index);
        InvalidateRect(m_hwnd, nullptr, FALSE);
        return ok && index >= 0 ? index : CB_ERR;
    }
    case CB_GETLBTEXT: {
        const std::u16string* text = m_items.text(static_cast<int>(wparam));
        auto* out = reinterpret_cast<WCHAR*>(lparam);
        if (!text)
            return CB_ERR;
        if (out) {
            std::copy(text->begin(), text->end(), out);
            out[text->size()] = 0;
        }
        return static_cast<LRESULT>(text->size());
    }
    case CB_GETLBTEXTLEN: {
        const std::u16string* text = m_items.text(static_cast<int>(wparam));
        return text ? static_cast<LRESULT>(text->size()) : CB_ERR;
    }
    case CB_FINDSTRING:
    case CB_FINDSTRINGEXACT:
    case CB_SELECTSTRING: {
        if (!lparam)
            return CB_ERR;
        int start = static_cast<int>(static_cast<LONG_PTR>(wparam));
        std::u16string_view text = reinterpret_cast<LPCWSTR>(lparam);
        int found = message == CB_FINDSTRINGEXACT ? m_items.find_exact(start, text) : m_items.find_prefix(start, text);
        if (found >= 0 && message == CB_SELECTSTRING) {
            m_items.select(found);
            InvalidateRect(m_hwnd, nullptr, FALSE);
        }
        return found < 0 ? CB_ERR : found;
    }
    case CB_GETITEMDATA: {
        int index = static_cast<int>(wparam);
        return index >= 0 && index < m_items.count() ? m_items.data(index) : CB_ERR;
    }
    case CB_SETITEMDATA:
        return m_items.set_data(static_cast<int>(wparam), lparam) ? CB_OKAY : CB_ERR;
    case CB_SHOWDROPDOWN:
        if (wparam)
            drop();
        else
            close_up(false);
        return TRUE;
    case CB_GETDROPPEDSTATE:
        return m_list != nullptr;
    case CB_GETDROPPEDCONTROLRECT: {
        auto* out = reinterpret_cast<RECT*>(lparam);
        if (!out)
            return CB_ERR;
        GetWindowRect(m_hwnd, out);
        out->bottom = out->top + m_drop_height;
        return TRUE;
    }
    case CB_SETITEMHEIGHT:
        if (static_cast<int>(static_cast<LONG_PTR>(wparam)) != -1 && lparam > 0) {
            m_item_height = static_cast<int>(lparam);
            m_custom_item_height = true;
        }
        return CB_OKAY;
    case CB_GETITEMHEIGHT:
        return static_cast<int>(static_cast<LONG_PTR>(wparam)) == -1 ? field_height() : m_item_height;
    case WM_ENABLE:
        if (!wparam && m_list)
            close_up(false);
        InvalidateRect(m_hwnd, nullptr, FALSE);
        return 0;
    default:
        return DefWindowProcW(m_hwnd, message, wparam, lparam);
    }
}

LRESULT ComboBoxControl::handle_list(UINT message, WPARAM wparam, LPARAM lparam)
{
    switch (message) {
    case WM_PAINT:
        PaintControl(m_list, wparam, [this](HDC dc) { paint_list(dc); });
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP: {
        RECT client {};
        GetClientRect(m_list, &client);
        POINT p { GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam) };
        bool inside = p.x >= 0 && p.y >= 0 && p.x < client.right && p.y < client.bottom;
        if (message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK) {
            if (!inside) {
                close_up(false);
                return 0;
            }
            m_list_pressed = true;
        }
        if (!m_list_pressed)
            return 0;
        if (inside) {
            int index = m_list_top + p.y / std::max(1, m_item_height);
            if (index < m_items.count())
                select_by_user(index);
        }
        if (message == WM_LBUTTONUP) {
            m_list_pressed = false;
            close_up(inside);
        }
        return 0;
    }
    default:
        return DefWindowProcW(m_list, message, wparam, lparam);
    }
}

void ComboBoxControl::paint(HDC dc)
{
    RECT client {};
    GetClientRect(m_hwnd, &client);
    SetTextColor(dc, IsWindowEnabled(m_hwnd) ? kWindowTextColor : kGrayTextColor);
    SetBkColor(dc, kWindowColor);
    HBRUSH brush = nullptr;
    if (HWND parent = GetParent(m_hwnd))
        brush = reinterpret_cast<HBRUSH>(SendMessageW(parent, WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(dc),
                                                      reinterpret_cast<LPARAM>(m_hwnd)));
    if (!IsWindow(m_hwnd))
        return;
    COLORREF text_color = IsWindowEnabled(m_hwnd) ? GetTextColor(dc) : kGrayTextColor;
    if (brush)
        FillRect(dc, &client, brush);
    else
        FillSolid(dc, client, kWindowColor);
    FrameSolid(dc, client, kFrameColor);
    int button = client.bottom;
    RECT arrow_box { client.right - button, 0, client.right, client.bottom };
    FillSolid(dc, RECT { arrow_box.left + 1, 1, arrow_box.right - 1, arrow_box.bottom - 1 }, kButtonFaceColor);
    FillSolid(dc, RECT { arrow_box.left, 0, arrow_box.left + 1, client.bottom }, kFrameColor);
    int cx = (arrow_box.left + arrow_box.right) / 2;
    int cy = client.bottom / 2;
    for (int i = 0; i < 4; ++i)
        FillSolid(dc, RECT { cx - 3 + i, cy - 1 + i, cx + 4 - i, cy + i }, kFrameColor);
    RECT text { 3, 1, arrow_box.left - 1, client.bottom - 1 };
    const std::u16string* selected = m_items.text(m_items.selection());
    if (m_focused && !m_list) {
        FillSolid(dc, RECT { 1, 1, arrow_box.left, client.bottom - 1 }, kHighlightColor);
        text_color = kHighlightTextColor;
    }
    HGDIOBJ old = SelectObject(dc, m_font ? static_cast<HGDIOBJ>(m_font) : GetStockObject(SYSTEM_FONT));
    if (selected)
        DrawTextIn(dc, *selected, text, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS, text_color);
    SelectObject(dc, old);
}

void ComboBoxControl::paint_list(HDC dc)
{
    RECT client {};
    GetClientRect(m_list, &client);
    SetTextColor(dc, kWindowTextColor);
    SetBkColor(dc, kWindowColor);
    HBRUSH brush = nullptr;
    if (HWND parent = GetParent(m_hwnd))
        brush = reinterpret_cast<HBRUSH>(SendMessageW(parent, WM_CTLCOLORLISTBOX, reinterpret_cast<WPARAM>(dc),
                                                      reinterpret_cast<LPARAM>(m_list)));
    COLORREF text_color = brush ? GetTextColor(dc) : kWindowTextColor;
    if (brush)
        FillRect(dc, &client, brush);
    else
        FillSolid(dc, client, kWindowColor);
    HGDIOBJ old = SelectObject(dc, m_font ? static_cast<HGDIOBJ>(m_font) : GetStockObject(SYSTEM_FONT));
    for (int i = m_list_top; i < m_items.count(); ++i) {
        int top = (i - m_list_top) * m_item_height;
        if (top >= client.bottom)
            break;
        RECT row { 0, top, client.right, top + m_item_height };
        bool lit = i == m_items.selection();
        if (lit)
            FillSolid(dc, row, kHighlightColor);
        RECT text { 3, top, client.right - 3, top + m_item_height };
        DrawTextIn(dc, *m_items.text(i), text, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS,
                   lit ? kHighlightTextColor : text_color);
    }
    SelectObject(dc, old);
}

}
