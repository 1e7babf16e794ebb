#include "shell/MenuBar.h"

#include "controls/ControlColors.h"
#include "controls/MenuTemplate.h"
#include "controls/PaintTools.h"
#include "controls/PopupMenu.h"
#include "kernel/MenuBarResource.h"
#include "shell/HotKeys.h"
#include "shell/ShellMetrics.h"

#include <algorithm>
#include <mutex>

namespace platform::shell {

namespace {

constexpr const char16_t* kClassName = u"menu_worker";
constexpr int kSoftKey1 = 0x7001;
constexpr int kSoftKey2 = 0x7002;

std::mutex g_mutex;
std::vector<std::pair<HWND, HWND>> g_bars; // owner, bar; newest last

}

void MenuBar::Register()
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

HWND MenuBar::Create(SHMENUBARINFO& info)
{
    if (!info.hwndParent || !IsWindow(info.hwndParent))
        return nullptr;
    Register();
    auto* bar = new MenuBar(info.hwndParent);
    if (!bar->load(info)) {
        delete bar;
        return nullptr;
    }
    RECT screen = controls::ScreenRect();
    int height = MenuBarHeight();
    HWND hwnd = CreateWindowExW(WS_EX_TOPMOST | WS_EX_NOACTIVATE, kClassName, u"", WS_POPUP, 0, screen.bottom - height,
                                screen.right, height, info.hwndParent, nullptr, nullptr, bar);
    if (!hwnd) {
        if (bar->m_menu)
            DestroyMenu(bar->m_menu);
        delete bar;
        return nullptr;
    }
    RegisterHotKey(hwnd, kSoftKey1, 0, VK_F1);
    RegisterHotKey(hwnd, kSoftKey2, 0, VK_F2);
    {
        std::lock_guard lock(g_mutex);
        g_bars.emplace_back(info.hwndParent, hwnd);
    }
    if (!(info.dwFlags & SHCMBF_HIDDEN))
        ShowWindow(hwnd, SW_SHOWNA);
    info.hwndMB = hwnd;
    return hwnd;
}

HWND MenuBar::Find(HWND owner)
{
    std::lock_guard lock(g_mutex);
    for (auto it = g_bars.rbegin(); it != g_bars.rend(); ++it) {
        if (it->first == owner)
            return it->second;
    }
    return nullptr;
}

MenuBar* MenuBar::From(HWND bar)
{
    WCHAR name[32] = { };
    if (!bar || !GetClassNameW(bar, name, 32) || std::u16string_view(name) != kClassName)
        return nullptr;
    return reinterpret_cast<MenuBar*>(GetWindowLongPtrW(bar, 0));
}

namespace {

HMENU BuildPopup(const std::vector<platform::MenuBarItem>& items)
{
    HMENU menu = CreatePopupMenu();
    for (const auto& item : items) {
        if (item.flags & platform::MenuBarItem::kSeparator)
            AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
        else if (item.flags & platform::MenuBarItem::kPopup)
            AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(BuildPopup(item.items)), item.text.c_str());
        else
            AppendMenuW(menu, MF_STRING, item.id, item.text.c_str());
    }
    return menu;
}

}

bool MenuBar::load(const SHMENUBARINFO& info)
{
    if (info.dwFlags & SHCMBF_EMPTYBAR)
        return true;
    HINSTANCE instance = info.hInstRes;
    if (info.dwFlags & SHCMBF_HMENU) {
        // Every top-level item of the menu resource is a soft key.
        m_menu = LoadMenuW(instance, MAKEINTRESOURCEW(info.nToolBarId));
        if (!m_menu)
            return false;
        int count = GetMenuItemCount(m_menu);
        for (int i = 0; i < count; ++i) {
            WCHAR text[128] = { };
            MENUITEMINFOW mi { };
            mi.cbSize = sizeof mi;
            mi.fMask = MIIM_TYPE | MIIM_ID | MIIM_SUBMENU;
            mi.dwTypeData = text;
            mi.cch = 127;
            GetMenuItemInfoW(m_menu, static_cast<UINT>(i), TRUE, &mi);
            Button b;
            b.command = mi.hSubMenu ? 0 : static_cast<int>(mi.wID);
            b.text = text;
            b.popup = mi.hSubMenu;
            b.style = mi.hSubMenu ? TBSTYLE_DROPDOWN : TBSTYLE_BUTTON;
            m_buttons.push_back(std::move(b));
        }
        return true;
    }
    std::vector<platform::MenuBarButton> layout;
    if (!platform::LoadMenuBarResource(instance, static_cast<WORD>(info.nToolBarId), layout))
        return false;
    // The popups hang off one menu that the bar owns and destroys.
    m_menu = CreateMenu();
    for (const auto& t : layout) {
        Button b;
        b.command = t.command;
        b.state = t.state;
        b.text = t.text;
        if (!t.items.empty()) {
            b.popup = BuildPopup(t.items);
            b.style = TBSTYLE_DROPDOWN;
            AppendMenuW(m_menu, MF_POPUP, reinterpret_cast<UINT_PTR>(b.popup), t.text.c_str());
        }
        m_buttons.push_back(std::move(b));
    }
    return true;
}

std::u16string MenuBar::key_text(int slot) const
{
    std::vector<int> shown = visible_buttons();
    if (slot < 0 || slot >= static_cast<int>(shown.size()))
        return { };
    return m_buttons[shown[slot]].text;
}

int MenuBar::index_of_command(int command) const
{
    for (int i = 0; i < button_count(); ++i) {
        if (m_buttons[i].command == command)
            return i;
    }
    return -1;
}

std::vector<int> MenuBar::visible_buttons() const
{
    std::vector<int> out;
    for (int i = 0; i < button_count() && out.size() < 2; ++i) {
        if (!(m_buttons[i].state & TBSTATE_HIDDEN) && !(m_buttons[i].style & TBSTYLE_SEP))
            out.push_back(i);
    }
    return out;
}

RECT MenuBar::key_rect(int slot) const
{
    RECT client {};
    GetClientRect(m_hwnd, &client);
    int half = client.right / 2;
    return slot == 0 ? RECT { 0, 0, half, client.bottom } : RECT { half, 0, client.right, client.bottom };
}

void MenuBar::press(int slot)
{
    std::vector<int> shown = visible_buttons();
    if (slot < 0 || slot >= static_cast<int>(shown.size()))
        return;
    const Button& b = m_buttons[shown[slot]];
    if (!(b.state & TBSTATE_ENABLED))
        return;
    if (b.popup) {
        RECT bar {};
        GetWindowRect(m_hwnd, &bar);
        UINT flags = TPM_BOTTOMALIGN | TPM_RETURNCMD | (slot == 0 ? TPM_LEFTALIGN : TPM_RIGHTALIGN);
        int x = slot == 0 ? bar.left : bar.right;
        HWND owner = m_owner;
        controls::PopupMenu popup(b.popup, owner);
        UINT chosen = popup.track(x, bar.top, flags, b.command);
        if (chosen && IsWindow(owner))
            PostMessageW(owner, WM_COMMAND, MAKEWPARAM(chosen, 0), 0);
        return;
    }
    if (b.command)
        PostMessageW(m_owner, WM_COMMAND, MAKEWPARAM(b.command, 0), 0);
}

void MenuBar::on_hotkey(int id, UINT modifiers, UINT key)
{
    bool up = modifiers & MOD_KEYUP;
    if (id == kSoftKey1 || id == kSoftKey2) {
        if (!up)
            press(id == kSoftKey1 ? 0 : 1);
        return;
    }
    auto it = m_overrides.find(key);
    if (it == m_overrides.end())
        return;
    if (it->second & SHMBOF_NOTIFY)
        SendMessageW(m_owner, WM_HOTKEY, static_cast<WPARAM>(id), MAKELPARAM(modifiers, key));
    // Without "no default" the key still does what it does for every window.
    if (!(it->second & SHMBOF_NODEFAULT) && key == VK_TBACK)
        SHSendBackToFocusWindow(WM_HOTKEY, static_cast<WPARAM>(id), MAKELPARAM(modifiers, key));
}

LRESULT CALLBACK MenuBar::WindowProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (message == WM_CREATE) {
        auto* cs = reinterpret_cast<CREATESTRUCTW*>(lparam);
        auto* bar = static_cast<MenuBar*>(cs->lpCreateParams);
        bar->m_hwnd = hwnd;
        SetWindowLongPtrW(hwnd, 0, reinterpret_cast<LONG_PTR>(bar));
    }
    auto* self = reinterpret_cast<MenuBar*>(GetWindowLongPtrW(hwnd, 0));
    if (!self)
        return DefWindowProcW(hwnd, message, wparam, lparam);
    if (message == WM_DESTROY) {
        SetWindowLongPtrW(hwnd, 0, 0);
        UnregisterHotKey(hwnd, kSoftKey1);
        UnregisterHotKey(hwnd, kSoftKey2);
        for (const auto& [key, flags] : self->m_overrides)
            UnregisterHotKey(hwnd, static_cast<int>(key));
        {
            std::lock_guard lock(g_mutex);
            g_bars.erase(std::remove_if(g_bars.begin(), g_bars.end(), [&](const auto& p) { return p.second == hwnd; }),
                         g_bars.end());
        }
        if (self->m_menu)
            DestroyMenu(self->m_menu);
        delete self;
        return DefWindowProcW(hwnd, message, wparam, lparam);
    }
    return self->handle(message, wparam, lparam);
}

LRESULT MenuBar::handle(UINT message, WPARAM wparam, LPARAM lparam)
{
    switch (message) {
    case WM_PAINT:
        controls::PaintControl(m_hwnd, wparam, [this](HDC dc) { paint(dc); });
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        int x = GET_X_LPARAM(lparam);
        RECT left = key_rect(0);
        m_pressed = x < left.right ? 0 : 1;
        SetCapture(m_hwnd);
        InvalidateRect(m_hwnd, nullptr, FALSE);
        return 0;
    }
    case WM_LBUTTONUP: {
        if (GetCapture() == m_hwnd)
            ReleaseCapture();
        int pressed = m_pressed;
        m_pressed = -1;
        InvalidateRect(m_hwnd, nullptr, FALSE);
        if (pressed >= 0) {
            RECT r = key_rect(pressed);
            POINT p { GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam) };
            if (p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom)
                press(pressed);
        }
        return 0;
    }
    case WM_HOTKEY:
        on_hotkey(static_cast<int>(wparam), LOWORD(lparam), HIWORD(lparam));
        return 0;
    case TB_BUTTONCOUNT:
        return button_count();
    case TB_GETBUTTON: {
        auto* out = reinterpret_cast<TBBUTTON*>(lparam);
        int i = static_cast<int>(wparam);
        if (!out || i < 0 || i >= button_count())
            return FALSE;
        *out = TBBUTTON {};
        out->iBitmap = I_IMAGENONE;
        out->idCommand = m_buttons[i].command;
        out->fsState = m_buttons[i].state;
        out->fsStyle = m_buttons[i].style;
        out->dwData = reinterpret_cast<DWORD_PTR>(m_buttons[i].popup);
        out->iString = reinterpret_cast<INT_PTR>(m_buttons[i].text.c_str());
        return TRUE;
    }
    case TB_ADDBUTTONS:
    case TB_INSERTBUTTON: {
        // iString is the text itself; a drop-down's dwData is its popup menu.
        auto* added = reinterpret_cast<const TBBUTTON*>(lparam);
        int count = message == TB_ADDBUTTONS ? static_cast<int>(wparam) : 1;
        if (!added || count <= 0)
            return FALSE;
        int at = message == TB_ADDBUTTONS ? button_count() : std::clamp(static_cast<int>(wparam), 0, button_count());
        for (int k = 0; k < count; ++k) {
            Button b;
            b.command = added[k].idCommand;
            b.state = added[k].fsState;
            b.style = added[k].fsStyle;
            if (added[k].iString && !IS_INTRESOURCE(added[k].iString))
                b.text = reinterpret_cast<LPCWSTR>(added[k].iString);
            if (added[k].fsStyle & TBSTYLE_DROPDOWN)
                b.popup = reinterpret_cast<HMENU>(added[k].dwData);
            m_buttons.insert(m_buttons.begin() + at + k, std::move(b));
        }
        InvalidateRect(m_hwnd, nullptr, FALSE);
        return TRUE;
    }
    case TB_DELETEBUTTON: {
        int i = static_cast<int>(wparam);
        if (i < 0 || i >= button_count())
            return FALSE;
        m_buttons.erase(m_buttons.begin() + i);
        InvalidateRect(m_hwnd, nullptr, FALSE);
        return TRUE;
    }
    case TB_COMMANDTOINDEX:
        return index_of_command(static_cast<int>(wparam));
    case TB_GETBUTTONINFOW:
    case TB_SETBUTTONINFOW: {
        auto* info = reinterpret_cast<TBBUTTONINFOW*>(lparam);
        if (!info)
            return -1;
        int i = (info->dwMask & TBIF_BYINDEX) ? static_cast<int>(wparam) : index_of_command(static_cast<int>(wparam));
        if (i < 0 || i >= button_count())
            return message == TB_GETBUTTONINFOW ? -1 : FALSE;
        Button& b = m_buttons[i];
        if (message == TB_GETBUTTONINFOW) {
            if (info->dwMask & TBIF_COMMAND)
                info->idCommand = b.command;
            if (info->dwMask & TBIF_IMAGE)
                info->iImage = I_IMAGENONE;
            if (info->dwMask & TBIF_STATE)
                info->fsState = b.state;
            if (info->dwMask & TBIF_STYLE)
                info->fsStyle = b.style;
            if (info->dwMask & TBIF_LPARAM)
                info->lParam = reinterpret_cast<DWORD_PTR>(b.popup);
            if ((info->dwMask & TBIF_TEXT) && info->pszText && info->cchText > 0) {
                size_t n = std::min<size_t>(static_cast<size_t>(info->cchText - 1), b.text.size());
                std::copy_n(b.text.data(), n, info->pszText);
                info->pszText[n] = 0;
            }
            return i;
        }
        if (info->dwMask & TBIF_COMMAND)
            b.command = info->idCommand;
        if (info->dwMask & TBIF_STATE)
            b.state = info->fsState;
        if (info->dwMask & TBIF_STYLE)
            b.style = info->fsStyle;
        if (info->dwMask & TBIF_LPARAM)
            b.popup = reinterpret_cast<HMENU>(info->lParam);
        if (info->dwMask & TBIF_TEXT)
            b.text = info->pszText ? info->pszText : u"";
        InvalidateRect(m_hwnd, nullptr, FALSE);
        return TRUE;
    }
    case TB_HIDEBUTTON:
    case TB_ENABLEBUTTON: {
        int i = index_of_command(static_cast<int>(wparam));
        if (i < 0)
            return FALSE;
        BYTE bit = message == TB_HIDEBUTTON ? TBSTATE_HIDDEN : TBSTATE_ENABLED;
        if (LOWORD(lparam))
            m_buttons[i].state |= bit;
        else
            m_buttons[i].state &= static_cast<BYTE>(~bit);
        InvalidateRect(m_hwnd, nullptr, FALSE);
        return TRUE;
    }
    case TB_ISBUTTONENABLED:
    case TB_ISBUTTONHIDDEN:
    case TB_GETSTATE: {
        int i = index_of_command(static_cast<int>(wparam));
        if (i < 0)
            return message == TB_GETSTATE ? -1 : FALSE;
        if (message == TB_GETSTATE)
            return m_buttons[i].state;
        return (m_buttons[i].state & (message == TB_ISBUTTONHIDDEN ? TBSTATE_HIDDEN : TBSTATE_ENABLED)) != 0;
    }
    case TB_SETSTATE: {
        int i = index_of_command(static_cast<int>(wparam));
        if (i < 0)
            return FALSE;
        m_buttons[i].state = static_cast<BYTE>(LOWORD(lparam));
        InvalidateRect(m_hwnd, nullptr, FALSE);
        return TRUE;
    }
    case SHCMBM_GETMENU:
        return reinterpret_cast<LRESULT>(m_menu);
    case SHCMBM_GETSUBMENU: {
        int i = index_of_command(static_cast<int>(lparam));
        return i < 0 ? 0 : reinterpret_cast<LRESULT>(m_buttons[i].popup);
    }
    case SHCMBM_SETSUBMENU: {
        int i = index_of_command(static_cast<int>(wparam));
        if (i < 0)
            return 0;
        HMENU old = m_buttons[i].popup;
        m_buttons[i].popup = reinterpret_cast<HMENU>(lparam);
        return reinterpret_cast<LRESULT>(old);
    }
    case SHCMBM_OVERRIDEKEY: {
        UINT key = static_cast<UINT>(wparam) & 0xFF;
        UINT mask = LOWORD(lparam);
        UINT flags = HIWORD(lparam);
        UINT current = m_overrides.count(key) ? m_overrides[key] : 0;
        current = (current & ~mask) | (flags & mask);
        if (current) {
            m_overrides[key] = current;
            RegisterHotKey(m_hwnd, static_cast<int>(key), MOD_KEYUP, key);
        } else {
            m_overrides.erase(key);
            UnregisterHotKey(m_hwnd, static_cast<int>(key));
        }
        return TRUE;
    }
    default:
        return DefWindowProcW(m_hwnd, message, wparam, lparam);
    }
}

void MenuBar::paint(HDC dc)
{
    using namespace controls;
    RECT client {};
    GetClientRect(m_hwnd, &client);
    FillSolid(dc, client, kBarColor);
    HGDIOBJ old = SelectObject(dc, BoldFont());
    std::vector<int> shown = visible_buttons();
    for (int slot = 0; slot < 2; ++slot) {
        RECT r = key_rect(slot);
        if (slot == m_pressed)
            FillSolid(dc, r, kHighlightColor);
        if (slot >= static_cast<int>(shown.size()))
            continue;
        const Button& b = m_buttons[shown[slot]];
        COLORREF color = (b.state & TBSTATE_ENABLED) ? kBarTextColor : kGrayTextColor;
        DrawTextIn(dc, b.text, r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS, color);
    }
    RECT divider { client.right / 2, Scaled(4), client.right / 2 + 1, client.bottom - Scaled(4) };
    FillSolid(dc, divider, kGrayTextColor);
    SelectObject(dc, old);
}

}

BOOL SHCreateMenuBar(SHMENUBARINFO* info)
{
    if (!info)
        return FALSE;
    info->hwndMB = nullptr;
    return platform::shell::MenuBar::Create(*info) != nullptr;
}

HWND SHFindMenuBar(HWND owner)
{
    return platform::shell::MenuBar::Find(owner);
}
