#include "controls/EditControl.h"

#include "controls/ControlColors.h"
#include "controls/PaintTools.h"
#include "controls/TextCase.h"
#include "gdi/Font.h"
#include "shell/InputPanel.h"
#include "user/Caret.h"
#include "user/WindowManager.h"

#include <fribidi.h>

#include <algorithm>
#include <memory>

namespace platform::controls {

namespace {

EditControl* Lookup(HWND hwnd)
{
    return reinterpret_cast<EditControl*>(GetWindowLongPtrW(hwnd, 0));
}

bool IsControlDown()
{
    return GetKeyState(VK_CONTROL) < 0;
}

bool IsShiftDown()
{
    return GetKeyState(VK_SHIFT) < 0;
}

}

void EditControl::Register()
{
    WNDCLASSW wc {};
    wc.style = CS_DBLCLKS | CS_GLOBALCLASS;
    wc.lpfnWndProc = EditProc;
    wc.cbWndExtra = sizeof(void*);
    wc.lpszClassName = WC_EDIT;
    RegisterClassW(&wc);
    wc.lpfnWndProc = CapEditProc;
    wc.lpszClassName = WC_CAPEDIT;
    RegisterClassW(&wc);
}

LRESULT CALLBACK EditControl::EditProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam)
{
    return Dispatch(hwnd, message, wparam, lparam, false);
}

LRESULT CALLBACK EditControl::CapEditProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam)
{
    return Dispatch(hwnd, message, wparam, lparam, true);
}

LRESULT EditControl::Dispatch(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam, bool capitalising)
{
    EditControl* self = Lookup(hwnd);
    if (!self) {
        if (message == WM_DESTROY)
            return DefWindowProcW(hwnd, message, wparam, lparam);
        // The window owns the state and frees it when it is gone: the text stays readable by
        // whoever handles WM_DESTROY, before or after this procedure does.
        std::shared_ptr<EditControl> state(new EditControl(hwnd, capitalising), [](EditControl* e) { delete e; });
        if (!user::WindowManager::instance().keep_control_state(hwnd, state))
            return DefWindowProcW(hwnd, message, wparam, lparam);
        self = state.get();
        SetWindowLongPtrW(hwnd, 0, reinterpret_cast<LONG_PTR>(self));
    }
    if (message == WM_DESTROY) {
        if (self->m_focused)
            shell::InputPanel::instance().follow_focus(hwnd, false);
        self->m_focused = false;
        if (platform::user::CaretOwner() == hwnd)
            DestroyCaret();
        return DefWindowProcW(hwnd, message, wparam, lparam);
    }
    return self->handle(message, wparam, lparam);
}

bool EditControl::IsEdit(HWND hwnd)
{
    WCHAR name[16] = {};
    GetClassNameW(hwnd, name, 16);
    std::u16string_view n(name);
    return EqualsIgnoringCase(n, WC_EDIT) || EqualsIgnoringCase(n, WC_CAPEDIT);
}

EditControl::EditControl(HWND hwnd, bool capitalising)
    : m_hwnd(hwnd)
    , m_capitalising(capitalising)
{
    m_measure_dc = CreateCompatibleDC(nullptr);
    select_font(nullptr);
}

EditControl::~EditControl()
{
    if (m_measure_dc) {
        SelectObject(m_measure_dc, m_measure_old_font);
        DeleteDC(m_measure_dc);
    }
}

DWORD EditControl::style() const
{
    return static_cast<DWORD>(GetWindowLongW(m_hwnd, GWL_STYLE));
}

void EditControl::select_font(HFONT font)
{
    m_font = font;
    HGDIOBJ use = font ? static_cast<HGDIOBJ>(font) : GetStockObject(SYSTEM_FONT);
    HGDIOBJ old = SelectObject(m_measure_dc, use);
    if (!m_measure_old_font)
        m_measure_old_font = old;
    TEXTMETRICW tm {};
    if (GetTextMetricsW(m_measure_dc, &tm) && tm.tmHeight > 0)
        m_line_height = tm.tmHeight;
}

int EditControl::text_width(std::u16string_view text) const
{
    if (text.empty())
        return 0;
    SIZE size {};
    GetTextExtentPoint32W(m_measure_dc, text.data(), static_cast<int>(text.size()), &size);
    return size.cx;
}

RECT EditControl::format_rect() const
{
    if (m_custom_rect)
        return m_rect;
    RECT client {};
    GetClientRect(m_hwnd, &client);
    if (!multi_line()) {
        // One line at the top, inside the border the field draws.
        if (style() & WS_BORDER)
            InflateRect(&client, -GetSystemMetrics(SM_CXBORDER), -GetSystemMetrics(SM_CYBORDER));
        client.bottom = client.top + m_line_height;
    }
    client.left += m_left_margin;
    client.right -= m_right_margin;
    if (client.right < client.left)
        client.right = client.left;
    return client;
}

int EditControl::visible_lines() const
{
    RECT r = format_rect();
    return std::max(1, static_cast<int>((r.bottom - r.top) / std::max(1, m_line_height)));
}

std::u16string EditControl::display_text(int line) const
{
    const EditLine& l = m_layout.lines()[line];
    std::u16string text = m_buffer.text().substr(l.start, l.length);
    if ((style() & ES_PASSWORD) && !multi_line() && m_password_char)
        std::fill(text.begin(), text.end(), m_password_char);
    return text;
}

void EditControl::relayout()
{
    RECT r = format_rect();
    if (multi_line())
        m_layout.layout(m_buffer.text(), r.right - r.left, wraps(),
                        [this](std::u16string_view t) { return text_width(t); });
    else
        m_layout.single_line(m_buffer.length());
    m_first_line = std::clamp(m_first_line, 0, std::max(0, m_layout.line_count() - 1));
    update_scroll_bar();
}

int EditControl::line_x(int line) const
{
    RECT r = format_rect();
    int width = text_width(display_text(line));
    int room = r.right - r.left;
    DWORD s = style();
    if ((s & ES_CENTER) && width < room)
        return r.left + (room - width) / 2;
    if ((s & ES_RIGHT) && width < room)
        return r.left + room - width;
    return r.left;
}

POINT EditControl::position_of(int index) const
{
    int line = multi_line() ? m_layout.line_from_char(index) : 0;
    const EditLine& l = m_layout.lines()[line];
    int in_line = std::clamp(index - l.start, 0, l.length);
    std::u16string text = display_text(line);
    RECT r = format_rect();
    POINT p;
    p.x = line_x(line) + text_width(std::u16string_view(text).substr(0, in_line)) - m_scroll_x;
    p.y = r.top + (line - m_first_line) * m_line_height;
    return p;
}

int EditControl::char_from_point(int x, int y) const
{
    RECT r = format_rect();
    int line = 0;
    if (multi_line()) {
        int row = (y - r.top) >= 0 ? (y - r.top) / std::max(1, m_line_height) : -1;
        line = std::clamp(m_first_line + row, 0, m_layout.line_count() - 1);
    }
    const EditLine& l = m_layout.lines()[line];
    std::u16string text = display_text(line);
    // The character under the point, whichever half of it: the caret goes before it. Past the
    // line's last character, the line's end.
    int left = line_x(line) - m_scroll_x;
    for (int i = 0; i < l.length; ++i) {
        if (x < left + text_width(std::u16string_view(text).substr(0, i + 1)))
            return l.start + i;
    }
    return l.start + l.length;
}

void EditControl::scroll_to_caret()
{
    RECT r = format_rect();
    int width = r.right - r.left;
    if (multi_line()) {
        int line = m_layout.line_from_char(m_buffer.caret());
        if (line < m_first_line)
            m_first_line = line;
        else if (line >= m_first_line + visible_lines())
            m_first_line = line - visible_lines() + 1;
        update_scroll_bar();
    }
    if (wraps()) {
        m_scroll_x = 0;
        return;
    }
    int line = multi_line() ? m_layout.line_from_char(m_buffer.caret()) : 0;
    const EditLine& l = m_layout.lines()[line];
    std::u16string text = display_text(line);
    int caret_x = line_x(line) - r.left
        + text_width(std::u16string_view(text).substr(0, std::clamp(m_buffer.caret() - l.start, 0, l.length)));
    if (caret_x - m_scroll_x >= width)
        m_scroll_x = caret_x - width + 1;
    if (caret_x - m_scroll_x < 0)
        m_scroll_x = caret_x;
    // Nothing scrolled off the left while the text would fit.
    int full = text_width(text);
    if (full - m_scroll_x < width)
        m_scroll_x = std::max(0, std::min(m_scroll_x, full - width + 1));
}

void EditControl::update_scroll_bar()
{
    if (!multi_line() || !(style() & WS_VSCROLL))
        return;
    SCROLLINFO si {};
    si.cbSize = sizeof si;
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    si.nMin = 0;
    si.nMax = m_layout.line_count() - 1;
    si.nPage = static_cast<UINT>(visible_lines());
    si.nPos = m_first_line;
    SetScrollInfo(m_hwnd, SB_VERT, &si, TRUE);
}

void EditControl::on_vscroll(int code, int pos)
{
    int last = std::max(0, m_layout.line_count() - visible_lines());
    int first = m_first_line;
    switch (code) {
    case SB_LINEUP: first -= 1; break;
    case SB_LINEDOWN: first += 1; break;
    case SB_PAGEUP: first -= visible_lines(); break;
    case SB_PAGEDOWN: first += visible_lines(); break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: first = pos; break;
    case SB_TOP: first = 0; break;
    case SB_BOTTOM: first = last; break;
    default: return;
    }
    first = std::clamp(first, 0, last);
    if (first != m_first_line) {
        m_first_line = first;
        update_scroll_bar();
        InvalidateRect(m_hwnd, nullptr, FALSE);
    }
}

HWND EditControl::notify_target() const
{
    return (style() & WS_CHILD) ? GetParent(m_hwnd) : GetWindow(m_hwnd, GW_OWNER);
}

void EditControl::notify(WORD code)
{
    HWND parent = notify_target();
    if (parent)
        SendMessageW(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(m_hwnd), code), reinterpret_cast<LPARAM>(m_hwnd));
}

void EditControl::changed(bool truncated)
{
    m_modified = true;
    relayout();
    scroll_to_caret();
    InvalidateRect(m_hwnd, nullptr, FALSE);
    HWND self = m_hwnd;
    notify(EN_UPDATE);
    if (!IsWindow(self))
        return;
    notify(EN_CHANGE);
    if (truncated && IsWindow(self))
        notify(EN_MAXTEXT);
}

void EditControl::insert_typed(std::u16string text)
{
    DWORD s = style();
    for (char16_t& c : text) {
        if (s & ES_LOWERCASE)
            c = ToLower(c);
        else if (s & ES_UPPERCASE)
            c = ToUpper(c);
    }
    if (m_capitalising && m_upcase_enabled && text.size() == 1 && IsLetter(text[0])) {
        std::u16string_view before = std::u16string_view(m_buffer.text()).substr(0, m_buffer.selection_start());
        if (StartsCapitalisedWord(before, m_upcase_all_words))
            text[0] = ToUpper(text[0]);
    }
    insert(std::move(text), true, true);
}

bool EditControl::must_fit() const
{
    return multi_line() ? !(style() & ES_AUTOVSCROLL) : !(style() & ES_AUTOHSCROLL);
}

int EditControl::fitting_length(std::u16string_view text) const
{
    const std::u16string& current = m_buffer.text();
    std::u16string_view before = std::u16string_view(current).substr(0, m_buffer.selection_start());
    std::u16string_view after = std::u16string_view(current).substr(m_buffer.selection_end());
    RECT r = format_rect();
    int width = r.right - r.left;
    auto fits = [&](int n) {
        std::u16string candidate;
        candidate.reserve(before.size() + n + after.size());
        candidate.append(before).append(text.substr(0, n)).append(after);
        if (!multi_line()) {
            if ((style() & ES_PASSWORD) && m_password_char)
                std::fill(candidate.begin(), candidate.end(), m_password_char);
            return text_width(candidate) <= width;
        }
        EditLayout trial;
        trial.layout(candidate, width, wraps(), [this](std::u16string_view t) { return text_width(t); });
        return trial.line_count() <= visible_lines();
    };
    if (fits(static_cast<int>(text.size())))
        return static_cast<int>(text.size());
    int lo = 0;
    int hi = static_cast<int>(text.size()) - 1;
    int best = 0;
    while (lo <= hi) {
        int mid = (lo + hi) / 2;
        if (fits(mid)) {
            best = mid;
            lo = mid + 1;
        } else {
            hi = mid - 1;
        }
    }
    // Never half a line break or half a surrogate pair.
    if (best > 0 && text[best - 1] == u'\r' && text[best] == u'\n')
        --best;
    if (best > 0 && text[best - 1] >= 0xD800 && text[best - 1] <= 0xDBFF)
        --best;
    return best;
}

void EditControl::insert(std::u16string text, bool typing, bool can_undo)
{
    int room = m_buffer.limit() - (m_buffer.length() - (m_buffer.selection_end() - m_buffer.selection_start()));
    bool truncated = static_cast<int>(text.size()) > std::max(0, room);
    if (truncated)
        text.resize(std::max(0, room));
    if (must_fit()) {
        int fitting = fitting_length(text);
        if (fitting < static_cast<int>(text.size())) {
            text.resize(fitting);
            truncated = true;
        }
    }
    bool done = typing ? m_buffer.type(text) : m_buffer.replace_selection(text, can_undo);
    if (done)
        changed(truncated);
    else if (truncated)
        notify(EN_MAXTEXT);
}

void EditControl::on_char(char16_t c)
{
    switch (c) {
    case 1: // Ctrl+A
        m_buffer.set_selection(0, -1);
        InvalidateRect(m_hwnd, nullptr, FALSE);
        return;
    case 3:
        copy_selection();
        return;
    case 22:
        paste();
        return;
    case 24:
        cut();
        return;
    case 26:
        SendMessageW(m_hwnd, EM_UNDO, 0, 0);
        return;
    default:
        break;
    }
    if (read_only())
        return;
    if (c == VK_BACK) {
        if (m_buffer.delete_backward())
            changed(false);
        return;
    }
    if (c == u'\r' || c == u'\n') {
        if (multi_line() && (!m_dialog_mode || (style() & ES_WANTRETURN)))
            insert_typed(u"\r\n");
        return;
    }
    if (c == u'\t') {
        if (multi_line() && !m_dialog_mode)
            insert_typed(u"\t");
        return;
    }
    if (c < 0x20)
        return;
    if ((style() & ES_NUMBER) && !(c >= u'0' && c <= u'9'))
        return;
    insert_typed(std::u16string(1, c));
}

void EditControl::move_vertically(int lines, bool extend)
{
    POINT p = position_of(m_buffer.caret());
    int line = m_layout.line_from_char(m_buffer.caret()) + lines;
    line = std::clamp(line, 0, m_layout.line_count() - 1);
    RECT r = format_rect();
    int y = r.top + (line - m_first_line) * m_line_height;
    int first = m_first_line;
    int target;
    // char_from_point wants the line visible; compute against the line directly.
    if (line < m_first_line || line >= m_first_line + visible_lines()) {
        m_first_line = line;
        y = r.top;
        target = char_from_point(p.x, y);
        m_first_line = first;
    } else {
        target = char_from_point(p.x, y);
    }
    m_buffer.move_caret(target, extend);
}

bool EditControl::on_dialog_key(int key)
{
    if (!m_dialog_mode || !multi_line())
        return false;
    HWND parent = GetParent(m_hwnd);
    if (!parent)
        return false;
    if (key == VK_TAB) {
        SendMessageW(parent, WM_NEXTDLGCTL, IsShiftDown() ? 1 : 0, 0);
        return true;
    }
    if (key == VK_RETURN && !(style() & ES_WANTRETURN)) {
        // Enter presses the dialog's default button, as the button itself would report it.
        LRESULT answer = SendMessageW(parent, DM_GETDEFID, 0, 0);
        if (HIWORD(answer) == DC_HASDEFID) {
            WORD id = LOWORD(answer);
            SendMessageW(parent, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(parent, id)));
        }
        return true;
    }
    return false;
}

void EditControl::on_key(int key)
{
    bool shift = IsShiftDown();
    bool ctrl = IsControlDown();
    int caret = m_buffer.caret();
    const std::u16string& text = m_buffer.text();
    switch (key) {
    case VK_LEFT:
        if (m_buffer.has_selection() && !shift)
            m_buffer.move_caret(m_buffer.selection_start(), false);
        else if (ctrl)
            m_buffer.move_caret(m_buffer.previous_word(caret), shift);
        else
            m_buffer.move_caret(caret - ((caret >= 2 && text[caret - 1] == u'\n' && text[caret - 2] == u'\r') ? 2 : 1), shift);
        break;
    case VK_RIGHT:
        if (m_buffer.has_selection() && !shift)
            m_buffer.move_caret(m_buffer.selection_end(), false);
        else if (ctrl)
            m_buffer.move_caret(m_buffer.next_word(caret), shift);
        else
            m_buffer.move_caret(caret + ((caret + 1 < m_buffer.length() && text[caret] == u'\r' && text[caret + 1] == u'\n') ? 2 : 1), shift);
        break;
    case VK_UP:
        if (multi_line())
            move_vertically(-1, shift);
        else
            m_buffer.move_caret(caret - 1, shift);
        break;
    case VK_DOWN:
        if (multi_line())
            move_vertically(1, shift);
        else
            m_buffer.move_caret(caret + 1, shift);
        break;
    case VK_PRIOR:
        if (multi_line())
            move_vertically(-visible_lines(), shift);
        break;
    case VK_NEXT:
        if (multi_line())
            move_vertically(visible_lines(), shift);
        break;
    case VK_HOME:
        if (ctrl || !multi_line())
            m_buffer.move_caret(0, shift);
        else
            m_buffer.move_caret(m_layout.line_index(m_layout.line_from_char(caret)), shift);
        break;
    case VK_END:
        if (ctrl || !multi_line()) {
            m_buffer.move_caret(m_buffer.length(), shift);
        } else {
            int line = m_layout.line_from_char(caret);
            m_buffer.move_caret(m_layout.line_index(line) + m_layout.line_length(line), shift);
        }
        break;
    case VK_DELETE:
        if (shift)
            cut();
        else if (!read_only() && m_buffer.delete_forward())
            changed(false);
        return;
    case VK_INSERT:
        if (shift)
            paste();
        else if (ctrl)
            copy_selection();
        return;
    default:
        return;
    }
    scroll_to_caret();
    InvalidateRect(m_hwnd, nullptr, FALSE);
}

void EditControl::copy_selection()
{
    if (!m_buffer.has_selection() || (style() & ES_PASSWORD))
        return;
    std::u16string text = m_buffer.selected_text();
    if (!OpenClipboard(m_hwnd))
        return;
    EmptyClipboard();
    HLOCAL block = LocalAlloc(LMEM_FIXED, (text.size() + 1) * sizeof(WCHAR));
    if (block) {
        WCHAR* out = static_cast<WCHAR*>(block);
        std::copy(text.begin(), text.end(), out);
        out[text.size()] = 0;
        if (!SetClipboardData(CF_UNICODETEXT, block))
            LocalFree(block);
    }
    CloseClipboard();
}

void EditControl::paste()
{
    if (read_only())
        return;
    if (!OpenClipboard(m_hwnd))
        return;
    std::u16string text;
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT))
        text = static_cast<const WCHAR*>(data);
    CloseClipboard();
    if (!multi_line()) {
        // A single line keeps what comes before the first line break.
        size_t brk = text.find_first_of(u"\r\n");
        if (brk != std::u16string::npos)
            text.resize(brk);
    }
    if (text.empty())
        return;
    DWORD s = style();
    for (char16_t& c : text) {
        if (s & ES_LOWERCASE)
            c = ToLower(c);
        else if (s & ES_UPPERCASE)
            c = ToUpper(c);
    }
    insert(std::move(text), false, true);
}

void EditControl::cut()
{
    // A password is neither copied nor cut: cutting would only lose it.
    if (read_only() || !m_buffer.has_selection() || (style() & ES_PASSWORD))
        return;
    copy_selection();
    clear_selection();
}

void EditControl::clear_selection()
{
    if (read_only() || !m_buffer.has_selection())
        return;
    m_buffer.replace_selection(u"", true);
    changed(false);
}

void EditControl::on_lbutton_down(int x, int y, bool dbl)
{
    if (GetFocus() != m_hwnd)
        SetFocus(m_hwnd);
    if (!IsWindow(m_hwnd))
        return;
    int index = char_from_point(x, y);
    if (dbl) {
        m_buffer.set_selection(m_buffer.word_start(index), m_buffer.word_end(index));
    } else {
        m_buffer.move_caret(index, IsShiftDown());
        m_selecting = true;
        SetCapture(m_hwnd);
    }
    scroll_to_caret();
    InvalidateRect(m_hwnd, nullptr, FALSE);
}

void EditControl::on_mouse_move(int x, int y)
{
    if (!m_selecting)
        return;
    m_buffer.move_caret(char_from_point(x, y), true);
    // Dragging past an edge scrolls that way.
    RECT r = format_rect();
    if (multi_line()) {
        if (y < r.top && m_first_line > 0)
            m_first_line--;
        else if (y >= r.bottom && m_first_line + visible_lines() < m_layout.line_count())
            m_first_line++;
        m_buffer.move_caret(char_from_point(x, y), true);
    }
    scroll_to_caret();
    InvalidateRect(m_hwnd, nullptr, FALSE);
}

LRESULT EditControl::handle(UINT message, WPARAM wparam, LPARAM lparam)
{
    switch (message) {
    case WM_CREATE: {
        auto* cs = reinterpret_cast<CREATESTRUCTW*>(lparam);
        if (cs && cs->lpszName && !IS_INTRESOURCE(cs->lpszName))
            m_buffer.set_text(cs->lpszName);
        relayout();
        return 0;
    }
    case WM_SETTEXT: {
        m_buffer.set_text(lparam ? reinterpret_cast<LPCWSTR>(lparam) : u"");
        m_scroll_x = 0;
        m_first_line = 0;
        m_modified = false;
        relayout();
        InvalidateRect(m_hwnd, nullptr, FALSE);
        HWND self = m_hwnd;
        notify(EN_UPDATE);
        // A field of several lines does not report text set by the program as a change.
        if (!multi_line() && IsWindow(self))
            notify(EN_CHANGE);
        return TRUE;
    }
    case WM_GETTEXT: {
        int max = static_cast<int>(wparam);
        auto* out = reinterpret_cast<WCHAR*>(lparam);
        if (!out || max <= 0)
            return 0;
        int n = std::min(max - 1, m_buffer.length());
        std::copy_n(m_buffer.text().data(), n, out);
        out[n] = 0;
        return n;
    }
    case WM_GETTEXTLENGTH:
        return m_buffer.length();
    case WM_SETFONT:
        select_font(reinterpret_cast<HFONT>(wparam));
        relayout();
        scroll_to_caret();
        if (LOWORD(lparam))
            InvalidateRect(m_hwnd, nullptr, FALSE);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(m_font);
    case WM_SIZE:
        relayout();
        scroll_to_caret();
        InvalidateRect(m_hwnd, nullptr, FALSE);
        return 0;
    case WM_GETDLGCODE: {
        if (lparam)
            m_dialog_mode = true;
        LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
        if (multi_line())
            code |= DLGC_WANTALLKEYS;
        return code;
    }
    case WM_SETFOCUS:
        m_focused = true;
        shell::InputPanel::instance().follow_focus(m_hwnd, true);
        // The caret is made before the parent hears of the focus, which may hide it.
        CreateCaret(m_hwnd, nullptr, 1, m_line_height);
        ShowCaret(m_hwnd);
        InvalidateRect(m_hwnd, nullptr, FALSE);
        notify(EN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        m_focused = false;
        if (user::CaretOwner() == m_hwnd)
            DestroyCaret();
        m_selecting = false;
        shell::InputPanel::instance().follow_focus(m_hwnd, false, reinterpret_cast<HWND>(wparam));
        InvalidateRect(m_hwnd, nullptr, FALSE);
        notify(EN_KILLFOCUS);
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT:
        PaintControl(m_hwnd, wparam, [this](HDC dc) { paint(dc); });
        return 0;
    case WM_CHAR:
        on_char(static_cast<char16_t>(wparam));
        return 0;
    case WM_KEYDOWN:
        if (!on_dialog_key(static_cast<int>(wparam)))
            on_key(static_cast<int>(wparam));
        return 0;
    case WM_HOTKEY:
        // Back erases what was typed; a field with nothing to erase, or one only read, leaves
        // it to go back a step.
        if (HIWORD(lparam) != VK_TBACK || read_only() || m_buffer.text().empty())
            return DefWindowProcW(m_hwnd, message, wparam, lparam);
        // Through the window procedure, so a subclass sees an ordinary backspace.
        if (!(LOWORD(lparam) & MOD_KEYUP))
            SendMessageW(m_hwnd, WM_CHAR, VK_BACK, 1);
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        on_lbutton_down(GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam), message == WM_LBUTTONDBLCLK);
        // A tap on the field it was put away from brings the panel back.
        if (m_focused)
            shell::InputPanel::instance().follow_focus(m_hwnd, true);
        return 0;
    case WM_MOUSEMOVE:
        on_mouse_move(GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam));
        return 0;
    case WM_LBUTTONUP:
        if (m_selecting) {
            m_selecting = false;
            if (GetCapture() == m_hwnd)
                ReleaseCapture();
        }
        return 0;
    case WM_CAPTURECHANGED:
        m_selecting = false;
        return 0;
    case WM_VSCROLL:
        on_vscroll(LOWORD(wparam), static_cast<short>(HIWORD(wparam)));
        return 0;
    case WM_ENABLE:
    case WM_STYLECHANGED:
        relayout();
        InvalidateRect(m_hwnd, nullptr, FALSE);
        return DefWindowProcW(m_hwnd, message, wparam, lparam);
    case WM_COPY:
        copy_selection();
        return 0;
    case WM_CUT:
        cut();
        return 0;
    case WM_PASTE:
        paste();
        return 0;
    case WM_CLEAR:
        clear_selection();
        return 0;
    case WM_UNDO:
    case EM_UNDO:
        if (read_only() || !m_buffer.undo())
            return FALSE;
        changed(false);
        return TRUE;
    case EM_CANUNDO:
        return m_buffer.can_undo();
    case EM_EMPTYUNDOBUFFER:
        m_buffer.forget_undo();
        return 0;
    case EM_GETSEL: {
        DWORD start = static_cast<DWORD>(m_buffer.selection_start());
        DWORD end = static_cast<DWORD>(m_buffer.selection_end());
        if (wparam)
            *reinterpret_cast<DWORD*>(wparam) = start;
        if (lparam)
            *reinterpret_cast<DWORD*>(lparam) = end;
        if (start > 0xFFFF || end > 0xFFFF)
            return -1;
        return MAKELRESULT(start, end);
    }
    case EM_SETSEL:
        m_buffer.set_selection(static_cast<int>(static_cast<LONG>(wparam)), static_cast<int>(lparam));
        scroll_to_caret();
        InvalidateRect(m_hwnd, nullptr, FALSE);
        return 0;
    case EM_REPLACESEL: {
        insert(lparam ? reinterpret_cast<LPCWSTR>(lparam) : u"", false, wparam != 0);
        return 0;
    }
    case EM_GETLINECOUNT:
        return multi_line() ? m_layout.line_count() : 1;
    case EM_LINEFROMCHAR: {
        if (!multi_line())
            return 0;
        int index = static_cast<int>(static_cast<LONG_PTR>(wparam));
        if (index < 0)
            index = m_buffer.selection_start();
        return m_layout.line_from_char(index);
    }
    case EM_LINEINDEX: {
        int line = static_cast<int>(static_cast<LONG_PTR>(wparam));
        if (line < 0)
            line = m_layout.line_from_char(m_buffer.caret());
        if (!multi_line())
            return line == 0 ? 0 : -1;
        return m_layout.line_index(line);
    }
    case EM_LINELENGTH: {
        int index = static_cast<int>(static_cast<LONG_PTR>(wparam));
        if (index < 0)
            return 0;
        if (!multi_line())
            return m_buffer.length();
        return m_layout.line_length(m_layout.line_from_char(index));
    }
    case EM_GETLINE: {
        auto* out = reinterpret_cast<WCHAR*>(lparam);
        int line = multi_line() ? static_cast<int>(wparam) : 0;
        if (!out || line < 0 || line >= m_layout.line_count())
            return 0;
        WORD max = 0;
        std::copy_n(reinterpret_cast<const BYTE*>(out), 2, reinterpret_cast<BYTE*>(&max));
        const EditLine& l = m_layout.lines()[line];
        int n = std::min<int>(max, l.length);
        std::copy_n(m_buffer.text().data() + l.start, n, out);
        return n;
    }
    case EM_GETFIRSTVISIBLELINE:
        return multi_line() ? m_first_line : m_layout.line_from_char(0);
    case EM_LINESCROLL:
        if (multi_line())
            on_vscroll(SB_THUMBPOSITION, m_first_line + static_cast<int>(lparam));
        return TRUE;
    case EM_SCROLL: {
        // The lines the command asks for, whether or not the text's end cuts it short; 0 for a
        // single line, text that fits or a command other than a line or a page.
        int lines = 0;
        switch (wparam) {
        case SB_LINEUP: lines = -1; break;
        case SB_LINEDOWN: lines = 1; break;
        case SB_PAGEUP: lines = -visible_lines(); break;
        case SB_PAGEDOWN: lines = visible_lines(); break;
        default: return 0;
        }
        if (!multi_line() || m_layout.line_count() <= visible_lines())
            return 0;
        on_vscroll(static_cast<int>(wparam), 0);
        return MAKELRESULT(static_cast<WORD>(lines), TRUE);
    }
    case EM_SCROLLCARET:
        scroll_to_caret();
        InvalidateRect(m_hwnd, nullptr, FALSE);
        return TRUE;
    case EM_GETRECT:
        if (lparam)
            *reinterpret_cast<RECT*>(lparam) = format_rect();
        return 0;
    case EM_SETRECT:
    case EM_SETRECTNP:
        if (lparam) {
            m_rect = *reinterpret_cast<const RECT*>(lparam);
            m_custom_rect = true;
        } else {
            m_custom_rect = false;
        }
        relayout();
        if (message == EM_SETRECT)
            InvalidateRect(m_hwnd, nullptr, FALSE);
        return 0;
    case EM_GETMARGINS:
        return MAKELRESULT(m_left_margin, m_right_margin);
    case EM_SETMARGINS:
        if (wparam & EC_LEFTMARGIN)
            m_left_margin = LOWORD(lparam) == EC_USEFONTINFO ? 1 : LOWORD(lparam);
        if (wparam & EC_RIGHTMARGIN)
            m_right_margin = HIWORD(lparam) == EC_USEFONTINFO ? 1 : HIWORD(lparam);
        relayout();
        scroll_to_caret();
        InvalidateRect(m_hwnd, nullptr, FALSE);
        return 0;
    case EM_LIMITTEXT: {
        // The phone's limits: 0 gives 32,766 characters on one line and 65,535 on several, and
        // no limit goes beyond 32,766 or 0x7FFFFFFE.
        const WPARAM most = multi_line() ? 0x7FFFFFFE : 0x7FFE;
        WPARAM limit = wparam == 0 ? (multi_line() ? 0xFFFF : 0x7FFE) : std::min(wparam, most);
        m_buffer.set_limit(static_cast<int>(limit));
        return 0;
    }
    case EM_GETLIMITTEXT:
        return m_buffer.limit();
    case EM_GETMODIFY:
        return m_modified;
    case EM_SETMODIFY:
        m_modified = wparam != 0;
        return 0;
    case EM_SETREADONLY: {
        DWORD s = style();
        SetWindowLongW(m_hwnd, GWL_STYLE, static_cast<LONG>(wparam ? (s | ES_READONLY) : (s & ~ES_READONLY)));
        InvalidateRect(m_hwnd, nullptr, FALSE);
        return TRUE;
    }
    case EM_SETPASSWORDCHAR:
        m_password_char = static_cast<char16_t>(wparam);
        relayout();
        InvalidateRect(m_hwnd, nullptr, FALSE);
        return 0;
    case EM_GETPASSWORDCHAR:
        return m_password_char;
    case EM_POSFROMCHAR: {
        int index = static_cast<int>(wparam);
        // One line has no place after its last character.
        int last = multi_line() ? m_buffer.length() : m_buffer.length() - 1;
        if (index < 0 || index > last)
            return -1;
        POINT p = position_of(index);
        return MAKELRESULT(static_cast<WORD>(p.x), static_cast<WORD>(p.y));
    }
    case EM_CHARFROMPOS: {
        int x = GET_X_LPARAM(lparam);
        int y = GET_Y_LPARAM(lparam);
        int index = char_from_point(x, y);
        return MAKELRESULT(static_cast<WORD>(index), static_cast<WORD>(m_layout.line_from_char(index)));
    }
    case EM_SETINPUTMODE:
        m_input_mode = static_cast<DWORD>(lparam);
        return TRUE;
    case EM_GETINPUTMODE:
        return m_input_mode;
    default:
        break;
    }
    if (m_capitalising) {
        if (message == CEM_UPCASEALLWORDS) {
            m_upcase_all_words = wparam != 0;
            return TRUE;
        }
        if (message == CEM_ENABLEUPCASE) {
            m_upcase_enabled = wparam != 0;
            return TRUE;
        }
    }
    return DefWindowProcW(m_hwnd, message, wparam, lparam);
}

namespace {

// Whether the first character with a strong direction reads right to left.
bool reads_right_to_left(const std::u16string& text)
{
    std::u32string chars = gdi::CodePoints(text.data(), static_cast<int>(text.size()));
    std::vector<FriBidiCharType> types(chars.size());
    const auto count = static_cast<FriBidiStrIndex>(chars.size());
    fribidi_get_bidi_types(reinterpret_cast<const FriBidiChar*>(chars.data()), count, types.data());
    return fribidi_get_par_direction(types.data(), count) == FRIBIDI_PAR_RTL;
}

}

void EditControl::paint(HDC dc)
{
    HWND parent = notify_target();
    bool dim = read_only() || !IsWindowEnabled(m_hwnd);
    SetTextColor(dc, IsWindowEnabled(m_hwnd) ? kWindowTextColor : kGrayTextColor);
    SetBkColor(dc, kWindowColor);
    HBRUSH brush = nullptr;
    if (parent)
        brush = reinterpret_cast<HBRUSH>(SendMessageW(parent, dim ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT,
                                                      reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(m_hwnd)));
    if (!IsWindow(m_hwnd))
        return;
    RECT client {};
    GetClientRect(m_hwnd, &client);
    if (brush) {
        FillRect(dc, &client, brush);
    } else {
        HBRUSH white = CreateSolidBrush(kWindowColor);
        FillRect(dc, &client, white);
        DeleteObject(white);
    }
    COLORREF text_color = GetTextColor(dc);
    HGDIOBJ old_font = SelectObject(dc, m_font ? static_cast<HGDIOBJ>(m_font) : GetStockObject(SYSTEM_FONT));
    int old_mode = SetBkMode(dc, TRANSPARENT);
    RECT r = format_rect();
    SaveDC(dc);
    IntersectClipRect(dc, r.left, r.top, r.right, r.bottom);
    bool show_selection = m_buffer.has_selection() && (m_focused || (style() & ES_NOHIDESEL));
    int sel_start = m_buffer.selection_start();
    int sel_end = m_buffer.selection_end();
    int last = multi_line() ? std::min(m_layout.line_count(), m_first_line + visible_lines() + 1) : 1;
    // A text that begins right to left reads right to left, line by line: a run of left-to-right
    // words inside it keeps its order.
    UINT reading = reads_right_to_left(m_buffer.text()) ? ETO_RTLREADING : 0;
    for (int line = multi_line() ? m_first_line : 0; line < last; ++line) {
        const EditLine& l = m_layout.lines()[line];
        std::u16string text = display_text(line);
        int x = line_x(line) - m_scroll_x;
        int y = r.top + (line - (multi_line() ? m_first_line : 0)) * m_line_height;
        if (!text.empty())
            ExtTextOutW(dc, x, y, reading, nullptr, text.data(), static_cast<UINT>(text.size()), nullptr);
        if (show_selection) {
            int a = std::clamp(sel_start - l.start, 0, l.length);
            int b = std::clamp(sel_end - l.start, 0, l.length);
            if (a < b) {
                std::u16string_view view(text);
                int x0 = x + text_width(view.substr(0, a));
                int x1 = x + text_width(view.substr(0, b));
                RECT band { x0, y, x1, y + m_line_height };
                HBRUSH highlight = CreateSolidBrush(kHighlightColor);
                FillRect(dc, &band, highlight);
                DeleteObject(highlight);
                SetTextColor(dc, kHighlightTextColor);
                std::u16string selected(view.substr(a, b - a));
                ExtTextOutW(dc, x0, y, reading, nullptr, selected.data(), static_cast<UINT>(selected.size()), nullptr);
                SetTextColor(dc, text_color);
            }
        }
    }
    if (m_focused && user::CaretShownIn(m_hwnd)) {
        POINT p = position_of(m_buffer.caret());
        RECT caret { p.x, p.y, p.x + 1, p.y + m_line_height };
        HBRUSH brush_caret = CreateSolidBrush(text_color);
        FillRect(dc, &caret, brush_caret);
        DeleteObject(brush_caret);
    }
    RestoreDC(dc, -1);
    SetBkMode(dc, old_mode);
    SelectObject(dc, old_font);
}

}
