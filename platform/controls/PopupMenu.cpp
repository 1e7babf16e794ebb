#include "controls/PopupMenu.h"

#include "controls/ControlColors.h"
#include "controls/MenuTable.h"
#include "controls/PaintTools.h"
#include "display/Screen.h"
#include "shell/ShellMetrics.h"

#include <algorithm>

namespace platform::controls {

namespace {

constexpr const char16_t* kClassName = u"#PopupMenu";
thread_local PopupMenu* t_current = nullptr;

int TextHeight()
{
    static int height = [] {
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(dc, DefaultFont());
        int h = LineHeight(dc);
        SelectObject(dc, old);
        DeleteDC(dc);
        return h;
    }();
    return height;
}

}

PopupMenu::PopupMenu(HMENU menu, HWND owner)
    : m_menu(menu)
    , m_owner(owner)
{
}

PopupMenu::~PopupMenu()
{
    while (!m_levels.empty())
        close_level();
}

PopupMenu* PopupMenu::Current()
{
    return t_current;
}

void PopupMenu::Register()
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

int PopupMenu::ItemHeight(const MenuItem& item)
{
    if (item.is_separator())
        return shell::Scaled(7);
    return TextHeight() + shell::Scaled(8);
}

std::vector<std::u16string> PopupMenu::item_texts(int level) const
{
    std::vector<std::u16string> texts;
    if (level >= 0 && level < level_count())
        for (const MenuItem& item : m_levels[level].items)
            texts.push_back(item.is_separator() ? std::u16string() : item.text);
    return texts;
}

std::vector<UINT> PopupMenu::item_ids(int level) const
{
    std::vector<UINT> ids;
    if (level >= 0 && level < level_count())
        for (const MenuItem& item : m_levels[level].items)
            ids.push_back(item.submenu || item.is_separator() ? 0 : item.id);
    return ids;
}

std::vector<UINT> PopupMenu::item_states(int level) const
{
    std::vector<UINT> states;
    if (level >= 0 && level < level_count())
        for (const MenuItem& item : m_levels[level].items)
            states.push_back(item.state);
    return states;
}

HWND PopupMenu::level_window(int level) const
{
    if (level < 0 || level >= level_count())
        return nullptr;
    return m_levels[level].window;
}

int PopupMenu::item_top(const Level& level, int position) const
{
    int y = 1;
    for (int i = 0; i < position && i < static_cast<int>(level.items.size()); ++i)
        y += ItemHeight(level.items[i]);
    return y;
}

bool PopupMenu::item_screen_rect(int level, int position, RECT& rect) const
{
    if (level < 0 || level >= level_count())
        return false;
    const Level& l = m_levels[level];
    if (position < 0 || position >= static_cast<int>(l.items.size()))
        return false;
    RECT window {};
    GetWindowRect(l.window, &window);
    int top = item_top(l, position);
    rect = RECT { window.left + 1, window.top + top, window.right - 1, window.top + top + ItemHeight(l.items[position]) };
    return true;
}

bool PopupMenu::open_level(HMENU menu, int x, int y, UINT flags)
{
    Level level;
    level.menu = menu;
    {
        std::lock_guard lock(MenuTable::instance().mutex());
        Menu* model = MenuTable::instance().find(menu);
        if (!model)
            return false;
        level.items = model->items();
    }
    if (level.items.empty())
        return false;
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, DefaultFont());
    int width = shell::Scaled(60);
    for (const MenuItem& item : level.items)
        width = std::max<int>(width, MeasureText(dc, item.text).cx + shell::Scaled(40));
    SelectObject(dc, old);
    DeleteDC(dc);
    RECT screen = ScreenRect();
    width = std::min<int>(width, screen.right);
    int height = item_top(level, static_cast<int>(level.items.size())) + 1;
    height = std::min<int>(height, screen.bottom);
    if (flags & TPM_RIGHTALIGN)
        x -= width;
    else if (flags & TPM_CENTERALIGN)
        x -= width / 2;
    if (flags & TPM_BOTTOMALIGN)
        y -= height;
    else if (flags & TPM_VCENTERALIGN)
        y -= height / 2;
    x = std::clamp<int>(x, 0, std::max<int>(0, screen.right - width));
    y = std::clamp<int>(y, 0, std::max<int>(0, screen.bottom - height));
    level.width = width;
    m_levels.push_back(std::move(level));
    HWND hwnd = CreateWindowExW(WS_EX_TOPMOST | WS_EX_NOACTIVATE, kClassName, u"", WS_POPUP, x, y, width, height,
                                m_owner, nullptr, nullptr, this);
    if (!hwnd) {
        m_levels.pop_back();
        return false;
    }
    m_levels.back().window = hwnd;
    ShowWindow(hwnd, SW_SHOWNOACTIVATE);
    UpdateWindow(hwnd);
    SetCapture(hwnd);
    return true;
}

void PopupMenu::close_level()
{
    if (m_levels.empty())
        return;
    HWND hwnd = m_levels.back().window;
    m_levels.pop_back();
    if (hwnd) {
        if (GetCapture() == hwnd)
            ReleaseCapture();
        SetWindowLongPtrW(hwnd, 0, 0);
        DestroyWindow(hwnd);
    }
    if (!m_levels.empty() && m_levels.back().window)
        SetCapture(m_levels.back().window);
}

UINT PopupMenu::track(int x, int y, UINT flags, LPARAM init_param)
{
    Register();
    SendMessageW(m_owner, WM_ENTERMENULOOP, TRUE, 0);
    SendMessageW(m_owner, WM_INITMENU, reinterpret_cast<WPARAM>(m_menu), 0);
    SendMessageW(m_owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(m_menu), init_param);
    if (!open_level(m_menu, x, y, flags)) {
        SendMessageW(m_owner, WM_EXITMENULOOP, TRUE, 0);
        return 0;
    }
    m_outer = t_current;
    t_current = this;
    // Without a stylus a menu is chosen by keys from its first item on.
    if (display::KeypadPhone())
        move_highlight(1);
    // The popup never takes the focus, so its keys are read here before dispatch.
    while (!m_done) {
        MSG msg {};
        // The owner hears once each time the queue runs dry that the menu waits for the user.
        if (!PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE) && !m_levels.empty()) {
            SendMessageW(m_owner, WM_ENTERIDLE, MSGF_MENU, reinterpret_cast<LPARAM>(m_levels.back().window));
            if (m_done)
                break;
        }
        if (!GetMessageW(&msg, nullptr, 0, 0)) {
            PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        if (msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN) {
            on_key(static_cast<int>(msg.wParam));
            continue;
        }
        // The keys the shell takes (Back, the soft keys) close the menu rather than act on the
        // window under it.
        const UINT hot = msg.message == WM_HOTKEY ? HIWORD(msg.lParam) : 0;
        if (hot == VK_TBACK || hot == VK_F1 || hot == VK_F2) {
            if (!(LOWORD(msg.lParam) & MOD_KEYUP))
                on_key(static_cast<int>(hot));
            continue;
        }
        if (msg.message == WM_KEYUP || msg.message == WM_CHAR || msg.message == WM_SYSKEYUP
            || msg.message == WM_SYSCHAR)
            continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    t_current = m_outer;
    while (!m_levels.empty())
        close_level();
    SendMessageW(m_owner, WM_EXITMENULOOP, TRUE, 0);
    return m_done ? m_result : 0;
}

void PopupMenu::dismiss()
{
    m_result = 0;
    m_done = true;
    if (!m_levels.empty())
        PostMessageW(m_levels.front().window, WM_NULL, 0, 0);
}

void PopupMenu::activate(int position)
{
    if (m_levels.empty())
        return;
    Level& level = m_levels.back();
    if (position < 0 || position >= static_cast<int>(level.items.size()))
        return;
    const MenuItem& item = level.items[position];
    if (item.is_separator() || item.is_grayed())
        return;
    if (item.submenu) {
        RECT r {};
        if (!item_screen_rect(level_count() - 1, position, r))
            return;
        HMENU submenu = item.submenu;
        level.highlight = position;
        InvalidateRect(level.window, nullptr, FALSE);
        SendMessageW(m_owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(submenu), position);
        // The first item a key would pick is lit as the level opens, as on the top level.
        if (open_level(submenu, r.right, r.top, 0))
            move_highlight(1);
        return;
    }
    m_result = item.id;
    m_done = true;
    PostMessageW(level.window, WM_NULL, 0, 0);
}

void PopupMenu::on_key(int key)
{
    if (m_levels.empty())
        return;
    Level& level = m_levels.back();
    switch (key) {
    case VK_UP:
        move_highlight(-1);
        break;
    case VK_DOWN:
        move_highlight(1);
        break;
    case VK_RIGHT:
        if (level.highlight >= 0 && level.items[level.highlight].submenu)
            activate(level.highlight);
        break;
    case VK_LEFT:
        if (level_count() > 1)
            close_level();
        break;
    case VK_RETURN:
    case VK_SELECT:
        if (level.highlight >= 0)
            activate(level.highlight);
        break;
    case VK_ESCAPE:
        if (level_count() > 1)
            close_level();
        else
            dismiss();
        break;
    case VK_F1:
    case VK_F2:
    case VK_APPS:
    case VK_TAB:
        dismiss();
        break;
    default:
        break;
    }
}

void PopupMenu::choose(int position)
{
    activate(position);
}

void PopupMenu::move_highlight(int delta)
{
    if (m_levels.empty())
        return;
    Level& level = m_levels.back();
    int n = static_cast<int>(level.items.size());
    int at = level.highlight;
    for (int step = 0; step < n; ++step) {
        at = at < 0 ? (delta > 0 ? 0 : n - 1) : (at + delta + n) % n;
        const MenuItem& item = level.items[at];
        if (!item.is_separator() && !item.is_grayed()) {
            level.highlight = at;
            break;
        }
    }
    InvalidateRect(level.window, nullptr, FALSE);
}

int PopupMenu::level_of(HWND hwnd) const
{
    for (int i = 0; i < level_count(); ++i) {
        if (m_levels[i].window == hwnd)
            return i;
    }
    return -1;
}

int PopupMenu::hit_item(const Level& level, POINT client) const
{
    if (client.x < 0 || client.x >= level.width)
        return -1;
    int y = 1;
    for (int i = 0; i < static_cast<int>(level.items.size()); ++i) {
        int h = ItemHeight(level.items[i]);
        if (client.y >= y && client.y < y + h)
            return i;
        y += h;
    }
    return -1;
}

void PopupMenu::on_stylus(UINT message, POINT screen)
{
    // The innermost level that holds the point.
    for (int l = level_count() - 1; l >= 0; --l) {
        RECT window {};
        GetWindowRect(m_levels[l].window, &window);
        if (screen.x < window.left || screen.x >= window.right || screen.y < window.top || screen.y >= window.bottom)
            continue;
        while (level_count() - 1 > l && message == WM_LBUTTONDOWN)
            close_level();
        if (l >= level_count())
            return;
        Level& level = m_levels[l];
        POINT client { screen.x - window.left, screen.y - window.top };
        int item = hit_item(level, client);
        if (message == WM_LBUTTONDOWN || (message == WM_MOUSEMOVE && m_pressed)) {
            if (item >= 0 && !level.items[item].is_separator() && !level.items[item].is_grayed()) {
                level.highlight = item;
                InvalidateRect(level.window, nullptr, FALSE);
            }
            if (message == WM_LBUTTONDOWN)
                m_pressed = true;
        } else if (message == WM_LBUTTONUP && m_pressed) {
            m_pressed = false;
            if (item >= 0 && l == level_count() - 1)
                activate(item);
        }
        return;
    }
    if (message == WM_LBUTTONDOWN)
        dismiss();
    if (message == WM_LBUTTONUP)
        m_pressed = false;
}

LRESULT CALLBACK PopupMenu::WindowProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (message == WM_CREATE) {
        auto* cs = reinterpret_cast<CREATESTRUCTW*>(lparam);
        SetWindowLongPtrW(hwnd, 0, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
    }
    auto* self = reinterpret_cast<PopupMenu*>(GetWindowLongPtrW(hwnd, 0));
    if (!self)
        return DefWindowProcW(hwnd, message, wparam, lparam);
    return self->handle(hwnd, message, wparam, lparam);
}

LRESULT PopupMenu::handle(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam)
{
    switch (message) {
    case WM_PAINT:
        PaintControl(hwnd, wparam, [this, hwnd](HDC dc) {
            int level = level_of(hwnd);
            if (level >= 0)
                paint(m_levels[level], dc);
        });
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_LBUTTONUP:
    case WM_MOUSEMOVE: {
        POINT p { GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam) };
        ClientToScreen(hwnd, &p);
        on_stylus(message == WM_LBUTTONDBLCLK ? WM_LBUTTONDOWN : message, p);
        return 0;
    }
    case WM_CAPTURECHANGED:
        // Capture taken by someone else (another modal UI): the menu goes away.
        if (!m_done && reinterpret_cast<HWND>(lparam) != nullptr && level_of(reinterpret_cast<HWND>(lparam)) < 0)
            dismiss();
        return 0;
    default:
        return DefWindowProcW(hwnd, message, wparam, lparam);
    }
}

void PopupMenu::paint(const Level& level, HDC dc)
{
    RECT client {};
    GetClientRect(level.window, &client);
    FillSolid(dc, client, kMenuColor);
    FrameSolid(dc, client, kFrameColor);
    HGDIOBJ old = SelectObject(dc, DefaultFont());
    int check = shell::Scaled(16);
    for (int i = 0; i < static_cast<int>(level.items.size()); ++i) {
        const MenuItem& item = level.items[i];
        int top = item_top(level, i);
        int h = ItemHeight(item);
        RECT row { 1, top, client.right - 1, top + h };
        if (item.is_separator()) {
            RECT line { row.left + 2, top + h / 2, row.right - 2, top + h / 2 + 1 };
            FillSolid(dc, line, kButtonShadowColor);
            continue;
        }
        bool lit = i == level.highlight;
        if (lit)
            FillSolid(dc, row, kHighlightColor);
        COLORREF color = item.is_grayed() ? kGrayTextColor : lit ? kHighlightTextColor : kWindowTextColor;
        if (item.is_checked()) {
            // A tick: two strokes.
            int cx = row.left + check / 2 - 1;
            int cy = top + h / 2;
            HPEN pen = CreatePen(PS_SOLID, 2, color);
            HGDIOBJ old_pen = SelectObject(dc, pen);
            MoveToEx(dc, cx - 4, cy, nullptr);
            LineTo(dc, cx - 1, cy + 3);
            LineTo(dc, cx + 4, cy - 3);
            SelectObject(dc, old_pen);
            DeleteObject(pen);
        }
        RECT text { row.left + check, top, row.right - check, top + h };
        DrawTextIn(dc, item.text, text, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS, color);
        if (item.submenu) {
            int ax = row.right - check / 2;
            int ay = top + h / 2;
            POINT arrow[3] = { { ax - 2, ay - 4 }, { ax + 2, ay }, { ax - 2, ay + 4 } };
            HBRUSH brush = CreateSolidBrush(color);
            HPEN pen = CreatePen(PS_SOLID, 1, color);
            HGDIOBJ ob = SelectObject(dc, brush);
            HGDIOBJ op = SelectObject(dc, pen);
            Polygon(dc, arrow, 3);
            SelectObject(dc, ob);
            SelectObject(dc, op);
            DeleteObject(brush);
            DeleteObject(pen);
        }
    }
    SelectObject(dc, old);
}

}

// Keys reach the menu through the thread's focus window, which keeps the focus: the popup
// never activates. They are read in the modal loop before dispatch.
BOOL TrackPopupMenuEx(HMENU menu, UINT flags, int x, int y, HWND owner, LPTPMPARAMS)
{
    if (!IsMenu(menu)) {
        SetLastError(ERROR_INVALID_MENU_HANDLE);
        return FALSE;
    }
    // The menu's notifications and its choice go to the owner: without one there is no menu.
    if (!IsWindow(owner)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    platform::controls::PopupMenu popup(menu, owner);
    UINT chosen = popup.track(x, y, flags);
    if (flags & TPM_RETURNCMD)
        return static_cast<BOOL>(chosen);
    if (chosen && !(flags & TPM_NONOTIFY))
        PostMessageW(owner, WM_COMMAND, MAKEWPARAM(chosen, 0), 0);
    return chosen != 0;
}

BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND owner, const RECT*)
{
    return TrackPopupMenuEx(menu, flags, x, y, owner, nullptr);
}
