#include "shell/NotificationArea.h"

#include "controls/ControlColors.h"
#include "controls/HtmlView.h"
#include "controls/PaintTools.h"
#include "shell/NavigationBar.h"
#include "shell/ShellMetrics.h"

#include <htmlctrl.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace platform::shell {

namespace {

constexpr const char16_t* kBubbleClass = u"#Bubble";

bool SameClsid(const CLSID& a, const CLSID& b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}


std::u16string FromUtf8(const char* text)
{
    if (!text)
        return { };
    int n = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
    std::u16string out(n > 0 ? n : 0, u'\0');
    if (n > 0)
        MultiByteToWideChar(CP_UTF8, 0, text, -1, out.data(), n);
    if (!out.empty() && out.back() == 0)
        out.pop_back();
    return out;
}

}

NotificationArea& NotificationArea::instance()
{
    static NotificationArea area;
    return area;
}

BOOL NotificationArea::notify_icon(DWORD message, const NOTIFYICONDATAW& data)
{
    auto it = std::find_if(m_icons.begin(), m_icons.end(),
                           [&](const Icon& i) { return i.hwnd == data.hWnd && i.id == data.uID; });
    switch (message) {
    case NIM_ADD: {
        if (it != m_icons.end() || !data.hWnd)
            return FALSE;
        Icon icon;
        icon.hwnd = data.hWnd;
        icon.id = data.uID;
        icon.flags = data.uFlags;
        if (data.uFlags & NIF_MESSAGE)
            icon.callback = data.uCallbackMessage;
        if (data.uFlags & NIF_ICON)
            icon.icon = data.hIcon;
        if (data.uFlags & NIF_TIP)
            icon.tip = std::u16string(data.szTip, std::find(data.szTip, data.szTip + 64, u'\0'));
        m_icons.push_back(icon);
        break;
    }
    case NIM_MODIFY:
        if (it == m_icons.end())
            return FALSE;
        if (data.uFlags & NIF_MESSAGE)
            it->callback = data.uCallbackMessage;
        if (data.uFlags & NIF_ICON)
            it->icon = data.hIcon;
        if (data.uFlags & NIF_TIP)
            it->tip = std::u16string(data.szTip, std::find(data.szTip, data.szTip + 64, u'\0'));
        break;
    case NIM_DELETE:
        if (it == m_icons.end())
            return FALSE;
        m_icons.erase(it);
        break;
    default:
        return FALSE;
    }
    NavigationBar::instance().refresh();
    return TRUE;
}

bool NotificationArea::tap_icon(HWND hwnd, UINT id)
{
    for (const Icon& icon : m_icons) {
        if (icon.hwnd == hwnd && icon.id == id) {
            if (!icon.callback || !IsWindow(hwnd))
                return false;
            PostMessageW(hwnd, icon.callback, id, WM_LBUTTONDOWN);
            PostMessageW(hwnd, icon.callback, id, WM_LBUTTONUP);
            return true;
        }
    }
    return false;
}

int NotificationArea::tray_count() const
{
    int waiting = static_cast<int>(std::count_if(m_bubbles.begin(), m_bubbles.end(), [](const Bubble& b) { return !b.window; }));
    return static_cast<int>(m_icons.size()) + waiting;
}

void NotificationArea::tap_tray(int index)
{
    if (index < static_cast<int>(m_icons.size())) {
        tap_icon(m_icons[index].hwnd, m_icons[index].id);
        return;
    }
    index -= static_cast<int>(m_icons.size());
    for (Bubble& bubble : m_bubbles) {
        if (bubble.window)
            continue;
        if (index-- == 0) {
            show(bubble);
            return;
        }
    }
}

void NotificationArea::draw_tray(HDC dc, int index, const RECT& rect) const
{
    HICON icon = nullptr;
    if (index < static_cast<int>(m_icons.size())) {
        icon = m_icons[index].icon;
    } else {
        index -= static_cast<int>(m_icons.size());
        for (const Bubble& bubble : m_bubbles) {
            if (!bubble.window && index-- == 0) {
                icon = bubble.icon;
                break;
            }
        }
    }
    int size = Scaled(16);
    int x = (rect.left + rect.right - size) / 2;
    int y = (rect.top + rect.bottom - size) / 2;
    if (icon)
        DrawIconEx(dc, x, y, icon, size, size, 0, nullptr, DI_NORMAL);
    else
        controls::FrameSolid(dc, RECT { x, y, x + size, y + size }, controls::kBarTextColor);
}

NotificationArea::Bubble* NotificationArea::find_mutable(const CLSID& clsid, DWORD id)
{
    for (Bubble& b : m_bubbles) {
        if (SameClsid(b.clsid, clsid) && b.id == id)
            return &b;
    }
    return nullptr;
}

const NotificationArea::Bubble* NotificationArea::find(const CLSID& clsid, DWORD id) const
{
    return const_cast<NotificationArea*>(this)->find_mutable(clsid, id);
}

LRESULT NotificationArea::add(const SHNOTIFICATIONDATA& data)
{
    if (find_mutable(data.clsid, data.dwID))
        return E_INVALIDARG;
    Bubble bubble;
    bubble.clsid = data.clsid;
    bubble.id = data.dwID;
    bubble.flags = data.grfFlags;
    bubble.icon = data.hicon;
    bubble.sink = data.hwndSink;
    bubble.param = data.lParam;
    bubble.title = data.pszTitle ? data.pszTitle : u"";
    bubble.html = data.pszHTML ? data.pszHTML : u"";
    m_bubbles.push_back(std::move(bubble));
    if (!(data.grfFlags & SHNF_STRAIGHTTOTRAY))
        show(m_bubbles.back());
    NavigationBar::instance().refresh();
    return S_OK;
}

LRESULT NotificationArea::update(DWORD mask, const SHNOTIFICATIONDATA& data)
{
    Bubble* bubble = find_mutable(data.clsid, data.dwID);
    if (!bubble)
        return E_INVALIDARG;
    if (mask & SHNUM_ICON)
        bubble->icon = data.hicon;
    if (mask & SHNUM_TITLE)
        bubble->title = data.pszTitle ? data.pszTitle : u"";
    if (mask & SHNUM_HTML) {
        bubble->html = data.pszHTML ? data.pszHTML : u"";
        if (bubble->window) {
            HWND view = GetWindow(bubble->window, GW_CHILD);
            SendMessageW(view, DTM_CLEAR, 0, 0);
            SendMessageW(view, DTM_ADDTEXTW, 0, reinterpret_cast<LPARAM>(bubble->html.c_str()));
            SendMessageW(view, DTM_ENDOFSOURCE, 0, 0);
        }
    }
    if (bubble->window)
        InvalidateRect(bubble->window, nullptr, FALSE);
    NavigationBar::instance().refresh();
    return S_OK;
}

LRESULT NotificationArea::remove(const CLSID& clsid, DWORD id)
{
    for (auto it = m_bubbles.begin(); it != m_bubbles.end(); ++it) {
        if (SameClsid(it->clsid, clsid) && it->id == id) {
            hide(*it);
            m_bubbles.erase(it);
            NavigationBar::instance().refresh();
            return S_OK;
        }
    }
    return E_INVALIDARG;
}

void NotificationArea::reset()
{
    for (Bubble& bubble : m_bubbles)
        hide(bubble);
    m_bubbles.clear();
    m_icons.clear();
}

bool NotificationArea::open(const CLSID& clsid, DWORD id)
{
    Bubble* bubble = find_mutable(clsid, id);
    if (!bubble)
        return false;
    show(*bubble);
    return bubble->window != nullptr;
}

void NotificationArea::show(Bubble& bubble)
{
    if (bubble.window)
        return;
    static bool registered = [] {
        WNDCLASSW wc {};
        wc.lpfnWndProc = BubbleProc;
        wc.lpszClassName = kBubbleClass;
        wc.style = CS_GLOBALCLASS;
        return RegisterClassW(&wc) != 0;
    }();
    (void)registered;
    RECT screen = controls::ScreenRect();
    int top = NavigationBarHeight();
    int height = (screen.bottom - top) / 2;
    bubble.window = CreateWindowExW(WS_EX_TOPMOST | WS_EX_NOACTIVATE, kBubbleClass, bubble.title.c_str(),
                                    WS_POPUP | WS_BORDER, 0, top, screen.right, height, nullptr, nullptr, nullptr,
                                    nullptr);
    if (!bubble.window)
        return;
    RECT client {};
    GetClientRect(bubble.window, &client);
    int caption = Scaled(20);
    HWND view = CreateWindowExW(0, DISPLAYCLASS, u"", WS_CHILD | WS_VISIBLE, 0, caption, client.right,
                                client.bottom - caption, bubble.window, nullptr, nullptr, nullptr);
    SendMessageW(view, DTM_ADDTEXTW, 0, reinterpret_cast<LPARAM>(bubble.html.c_str()));
    SendMessageW(view, DTM_ENDOFSOURCE, 0, 0);
    ShowWindow(bubble.window, SW_SHOWNOACTIVATE);
    NavigationBar::instance().refresh();
    if (bubble.sink && IsWindow(bubble.sink)) {
        NMSHN nm {};
        nm.hdr.hwndFrom = bubble.window;
        nm.hdr.idFrom = bubble.id;
        nm.hdr.code = SHNN_SHOW;
        nm.lParam = bubble.param;
        SendMessageW(bubble.sink, WM_NOTIFY, bubble.id, reinterpret_cast<LPARAM>(&nm));
    }
}

void NotificationArea::hide(Bubble& bubble)
{
    if (!bubble.window)
        return;
    HWND window = bubble.window;
    bubble.window = nullptr;
    DestroyWindow(window);
}

void NotificationArea::bubble_command(HWND window, const std::u16string& name)
{
    Bubble* bubble = nullptr;
    for (Bubble& b : m_bubbles) {
        if (b.window == window)
            bubble = &b;
    }
    if (!bubble || !bubble->sink || !IsWindow(bubble->sink))
        return;
    if (name.rfind(u"cmd:", 0) == 0) {
        int command = 0;
        for (size_t i = 4; i < name.size() && name[i] >= u'0' && name[i] <= u'9'; ++i)
            command = command * 10 + (name[i] - u'0');
        PostMessageW(bubble->sink, WM_COMMAND, MAKEWPARAM(command, 0), 0);
        return;
    }
    NMSHN nm {};
    nm.hdr.hwndFrom = window;
    nm.hdr.idFrom = bubble->id;
    nm.hdr.code = SHNN_LINKSEL;
    nm.lParam = bubble->param;
    nm.pszLink = name.c_str();
    SendMessageW(bubble->sink, WM_NOTIFY, bubble->id, reinterpret_cast<LPARAM>(&nm));
}

bool NotificationArea::press_button(const CLSID& clsid, DWORD id, const std::u16string& name)
{
    Bubble* bubble = find_mutable(clsid, id);
    if (!bubble)
        return false;
    show(*bubble);
    if (!bubble->window)
        return false;
    auto* view = controls::HtmlView::From(GetWindow(bubble->window, GW_CHILD));
    if (!view)
        return false;
    const auto& items = view->document().items();
    for (const auto& box : view->layout().boxes()) {
        const auto& item = items[box.item];
        if (item.kind == controls::HtmlItem::Kind::Button && item.source == name) {
            view->tap((box.rect.left + box.rect.right) / 2, (box.rect.top + box.rect.bottom) / 2);
            return true;
        }
    }
    return false;
}

LRESULT CALLBACK NotificationArea::BubbleProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam)
{
    switch (message) {
    case WM_PAINT:
        controls::PaintControl(hwnd, wparam, [hwnd](HDC dc) {
            RECT client {};
            GetClientRect(hwnd, &client);
            int caption = Scaled(20);
            RECT bar { 0, 0, client.right, caption };
            controls::FillSolid(dc, bar, controls::kHighlightColor);
            WCHAR title[128] = { };
            GetWindowTextW(hwnd, title, 128);
            HGDIOBJ old = SelectObject(dc, controls::BoldFont());
            controls::DrawTextIn(dc, title, RECT { Scaled(4), 0, client.right, caption },
                                 DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS, controls::kHighlightTextColor);
            SelectObject(dc, old);
        });
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_NOTIFY: {
        auto* nm = reinterpret_cast<NM_HTMLVIEW*>(lparam);
        if (nm && nm->hdr.code == NM_HOTSPOT) {
            instance().bubble_command(hwnd, FromUtf8(nm->szTarget));
            return 1;
        }
        return 0;
    }
    default:
        return DefWindowProcW(hwnd, message, wparam, lparam);
    }
}

}

BOOL Shell_NotifyIcon(DWORD message, PNOTIFYICONDATAW data)
{
    if (!data)
        return FALSE;
    return platform::shell::NotificationArea::instance().notify_icon(message, *data);
}

LRESULT SHNotificationAdd(SHNOTIFICATIONDATA* data)
{
    if (!data)
        return E_INVALIDARG;
    return platform::shell::NotificationArea::instance().add(*data);
}

LRESULT SHNotificationUpdate(DWORD mask, SHNOTIFICATIONDATA* data)
{
    if (!data)
        return E_INVALIDARG;
    return platform::shell::NotificationArea::instance().update(mask, *data);
}

LRESULT SHNotificationRemove(const CLSID* clsid, DWORD id)
{
    if (!clsid)
        return E_INVALIDARG;
    return platform::shell::NotificationArea::instance().remove(*clsid, id);
}

LRESULT SHNotificationGetData(const CLSID* clsid, DWORD id, SHNOTIFICATIONDATA* data)
{
    if (!clsid || !data)
        return E_INVALIDARG;
    const auto* bubble = platform::shell::NotificationArea::instance().find(*clsid, id);
    if (!bubble)
        return E_INVALIDARG;
    data->dwID = bubble->id;
    data->clsid = bubble->clsid;
    data->hicon = bubble->icon;
    data->grfFlags = bubble->flags;
    data->hwndSink = bubble->sink;
    data->lParam = bubble->param;
    data->pszHTML = bubble->html.c_str();
    data->pszTitle = bubble->title.c_str();
    return S_OK;
}
