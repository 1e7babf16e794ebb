#include "controls/HtmlView.h"

#include "controls/ControlColors.h"
#include "controls/PaintTools.h"

#include <shellapi.h>

#include <algorithm>
#include <string>

namespace platform::controls {

namespace {

int line_step()
{
    return 16;
}

std::string ToUtf8(const std::u16string& text)
{
    if (text.empty())
        return { };
    int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(n > 0 ? n : 0, '\0');
    if (n > 0)
        WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n, nullptr, nullptr);
    return out;
}

}

void HtmlView::Register()
{
    WNDCLASSW wc {};
    wc.style = CS_DBLCLKS | CS_GLOBALCLASS;
    wc.lpfnWndProc = WindowProc;
    wc.cbWndExtra = sizeof(void*);
    wc.lpszClassName = DISPLAYCLASS;
    RegisterClassW(&wc);
}

HtmlView* HtmlView::From(HWND hwnd)
{
    WCHAR name[16] = { };
    if (!hwnd || !GetClassNameW(hwnd, name, 16) || std::u16string_view(name) != DISPLAYCLASS)
        return nullptr;
    return reinterpret_cast<HtmlView*>(GetWindowLongPtrW(hwnd, 0));
}

LRESULT CALLBACK HtmlView::WindowProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam)
{
    auto* self = reinterpret_cast<HtmlView*>(GetWindowLongPtrW(hwnd, 0));
    if (!self) {
        if (message == WM_DESTROY)
            return DefWindowProcW(hwnd, message, wparam, lparam);
        self = new HtmlView(hwnd);
        SetWindowLongPtrW(hwnd, 0, reinterpret_cast<LONG_PTR>(self));
    }
    if (message == WM_DESTROY) {
        SetWindowLongPtrW(hwnd, 0, 0);
        for (auto& [item, bitmap] : self->m_images) {
            if (self->m_owned[item])
                DeleteObject(bitmap);
        }
        delete self;
        return DefWindowProcW(hwnd, message, wparam, lparam);
    }
    return self->handle(message, wparam, lparam);
}

void HtmlView::relayout()
{
    RECT client {};
    GetClientRect(m_hwnd, &client);
    m_layout.layout(m_document, client.right - client.left);
    scroll_to(m_scroll);
    if (GetWindowLongW(m_hwnd, GWL_STYLE) & WS_VSCROLL) {
        SCROLLINFO si {};
        si.cbSize = sizeof si;
        si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
        si.nMax = std::max(0, m_layout.height() - 1);
        si.nPage = static_cast<UINT>(client.bottom);
        si.nPos = m_scroll;
        SetScrollInfo(m_hwnd, SB_VERT, &si, TRUE);
    }
    InvalidateRect(m_hwnd, nullptr, FALSE);
}

void HtmlView::scroll_to(int y)
{
    RECT client {};
    GetClientRect(m_hwnd, &client);
    int max = std::max(0, m_layout.height() - static_cast<int>(client.bottom));
    int clamped = std::clamp(y, 0, max);
    if (clamped != m_scroll) {
        m_scroll = clamped;
        InvalidateRect(m_hwnd, nullptr, FALSE);
        if (GetWindowLongW(m_hwnd, GWL_STYLE) & WS_VSCROLL)
            SetScrollPos(m_hwnd, SB_VERT, m_scroll, TRUE);
    }
}

void HtmlView::request_images()
{
    HWND parent = GetParent(m_hwnd);
    const auto& items = m_document.items();
    for (size_t i = 0; i < items.size(); ++i) {
        if (items[i].kind != HtmlItem::Kind::Image || m_images.count(i) || !parent)
            continue;
        std::string target = ToUtf8(items[i].source);
        NM_HTMLVIEW nm {};
        nm.hdr.hwndFrom = m_hwnd;
        nm.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(m_hwnd));
        nm.hdr.code = NM_INLINE_IMAGE;
        nm.szTarget = target.c_str();
        nm.dwCookie = i + 1;
        SendMessageW(parent, WM_NOTIFY, nm.hdr.idFrom, reinterpret_cast<LPARAM>(&nm));
        if (!IsWindow(m_hwnd))
            return;
    }
}

void HtmlView::tap(int x, int y)
{
    const HtmlLayout::Box* box = m_layout.hit(x, y + m_scroll);
    if (!box)
        return;
    const HtmlItem& item = m_document.items()[box->item];
    std::u16string target;
    bool is_link = false;
    if (item.kind == HtmlItem::Kind::Button) {
        target = item.source;
    } else if (item.style.link >= 0 && static_cast<size_t>(item.style.link) < m_document.links().size()) {
        target = m_document.links()[item.style.link].href;
        is_link = true;
    } else {
        return;
    }
    std::string target8 = ToUtf8(target);
    std::string data8 = ToUtf8(item.text);
    NM_HTMLVIEW nm {};
    nm.hdr.hwndFrom = m_hwnd;
    nm.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(m_hwnd));
    nm.hdr.code = NM_HOTSPOT;
    nm.szTarget = target8.c_str();
    nm.szData = data8.c_str();
    LRESULT handled = 0;
    if (HWND parent = GetParent(m_hwnd))
        handled = SendMessageW(parent, WM_NOTIFY, nm.hdr.idFrom, reinterpret_cast<LPARAM>(&nm));
    if (!handled && is_link) {
        SHELLEXECUTEINFOW info {};
        info.cbSize = sizeof info;
        info.fMask = SEE_MASK_FLAG_NO_UI;
        info.lpVerb = u"open";
        info.lpFile = target.c_str();
        info.nShow = SW_SHOW;
        ShellExecuteEx(&info);
    }
}

LRESULT HtmlView::handle(UINT message, WPARAM wparam, LPARAM lparam)
{
    switch (message) {
    case DTM_CLEAR:
        m_document.clear();
        for (auto& [item, bitmap] : m_images) {
            if (m_owned[item])
                DeleteObject(bitmap);
        }
        m_images.clear();
        m_owned.clear();
        m_scroll = 0;
        relayout();
        return 0;
    case DTM_ADDTEXT: {
        const char* text = reinterpret_cast<const char*>(lparam);
        if (text)
            m_document.append(std::string_view(text));
        relayout();
        return 0;
    }
    case DTM_ADDTEXTW: {
        const WCHAR* text = reinterpret_cast<const WCHAR*>(lparam);
        if (text)
            m_document.append(std::u16string_view(text));
        relayout();
        return 0;
    }
    case DTM_ENDOFSOURCE:
        relayout();
        request_images();
        return 0;
    case DTM_SETIMAGE: {
        auto* info = reinterpret_cast<const INLINEIMAGEINFO*>(lparam);
        if (!info || info->dwCookie == 0)
            return 0;
        size_t item = info->dwCookie - 1;
        if (m_images.count(item) && m_owned[item])
            DeleteObject(m_images[item]);
        m_images[item] = info->hbm;
        m_owned[item] = info->bOwnBitmap != FALSE; // TRUE hands the bitmap over to the view
        InvalidateRect(m_hwnd, nullptr, FALSE);
        return 0;
    }
    case DTM_IMAGEFAIL:
    case DTM_ENABLESHRINK:
    case DTM_ENABLECONTEXTMENU:
    case DTM_ANCHOR:
    case DTM_ANCHORW:
    case DTM_SELECTALL:
    case DTM_ISSELECTION:
        return 0;
    case DTM_LAYOUTWIDTH:
        return 0;
    case WM_SIZE:
        relayout();
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT:
        PaintControl(m_hwnd, wparam, [this](HDC dc) { paint(dc); });
        return 0;
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS;
    case WM_KEYDOWN:
        if (wparam == VK_DOWN)
            scroll_to(m_scroll + line_step());
        else if (wparam == VK_UP)
            scroll_to(m_scroll - line_step());
        return 0;
    case WM_VSCROLL: {
        RECT client {};
        GetClientRect(m_hwnd, &client);
        switch (LOWORD(wparam)) {
        case SB_LINEUP: scroll_to(m_scroll - line_step()); break;
        case SB_LINEDOWN: scroll_to(m_scroll + line_step()); break;
        case SB_PAGEUP: scroll_to(m_scroll - client.bottom); break;
        case SB_PAGEDOWN: scroll_to(m_scroll + client.bottom); break;
        case SB_THUMBPOSITION:
        case SB_THUMBTRACK: scroll_to(static_cast<short>(HIWORD(wparam))); break;
        default: break;
        }
        return 0;
    }
    case WM_LBUTTONDOWN:
        m_pressed = true;
        return 0;
    case WM_LBUTTONUP:
        if (m_pressed) {
            m_pressed = false;
            tap(GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam));
        }
        return 0;
    default:
        return DefWindowProcW(m_hwnd, message, wparam, lparam);
    }
}

void HtmlView::paint(HDC dc)
{
    RECT client {};
    GetClientRect(m_hwnd, &client);
    COLORREF background = m_document.has_background() ? m_document.background() : kWindowColor;
    FillSolid(dc, client, background);
    m_layout.paint(dc, m_document, -m_scroll, kWindowTextColor, m_images);
}

}

BOOL InitHTMLControl(HINSTANCE)
{
    // The class is registered with the library; this only confirms it.
    return TRUE;
}
