#include "toolkit/TabStrip.h"

#include "toolkit/ControlWindowClass.h"
#include "toolkit/FocusKeys.h"
#include "toolkit/FontCache.h"
#include "toolkit/ThemeManager.h"

#include <common/GdiObject.h>
#include <common/SelectedObject.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <numeric>

namespace {

Theme* CurrentTheme()
{
    ThemeManager* manager = GetThemeManager();
    return manager ? manager->CurrentTheme() : nullptr;
}

}

TabStrip::TabStrip(HWND parent)
    : Window(GetControlWindowClass().Name(), u"", WS_CHILD | WS_TABSTOP, 0, 0, 100, 100, parent,
             GetModuleHandleW(nullptr))
    , m_unit(static_cast<int>(2.0 * GetLogPixelsY() / 96.0))
{
    Show();
    TabStrip::Refresh();
}

TabStrip::~TabStrip()
{
    m_tabRects.clear();
    m_tabs.clear();
}

LRESULT TabStrip::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case TCM_GETITEMRECT:
        if (wParam >= m_tabRects.size() || !lParam)
            return 0;
        *reinterpret_cast<RECT*>(lParam) = GetTabRect(static_cast<int>(wParam));
        return 1;
    case TCM_GETCURSEL:
        return m_selection;
    case TCM_INSERTITEMW: {
        const auto* item = reinterpret_cast<const TCITEMW*>(lParam);
        WideString text = item && item->pszText ? WideString(item->pszText) : WideString();
        SharedHandle<Tab> tab;
        SharedHandle<Tab>::Create(tab, new LabelTab(std::move(text)));
        m_tabs.push_back(std::move(tab));
        Refresh();
        return Count() - 1;
    }
    default:
        return Window::WindowProc(window, message, wParam, lParam);
    }
}

void TabStrip::SelectTab(int index)
{
    if (index < 0 || index >= Count())
        return;
    bool changed = index != m_selection;
    m_selection = index;
    EnsureVisible(index);
    Invalidate(false);
    if (changed)
        NotifySelectionChanged(index);
}

void TabStrip::SelectNext()
{
    int next = m_selection + 1;
    SelectTab(next >= Count() ? 0 : next);
}

void TabStrip::SelectPrevious()
{
    SelectTab(m_selection == 0 ? Count() - 1 : m_selection - 1);
}

void TabStrip::NotifySelectionChanged(int)
{
    NMHDR header {};
    header.hwndFrom = hwnd();
    header.idFrom = 0;
    header.code = TCN_SELCHANGE;
    SendMessageW(GetParent(hwnd()), WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&header));
}

void TabStrip::Refresh()
{
    ClampSelection();
    Layout();
    Invalidate(false);
}

void TabStrip::ClampSelection()
{
    if (m_tabs.empty() || m_selection < Count())
        return;
    m_selection = Count() - 1;
    NotifySelectionChanged(m_selection);
}

int TabStrip::WidestTab(const std::vector<int>& widths, int clientWidth)
{
    constexpr int kUnlimited = std::numeric_limits<int>::max();
    // Each tab takes its width and 4 pixels, 1 more apart from the next, from 1 pixel in.
    int room = clientWidth - 5 * static_cast<int>(widths.size());
    if (clientWidth <= 0 || std::accumulate(widths.begin(), widths.end(), int64_t { 0 }) <= room)
        return kUnlimited;
    std::vector<int> narrowest(widths);
    std::sort(narrowest.begin(), narrowest.end());
    int widest = 0;
    for (size_t i = 0; i < narrowest.size(); ++i) {
        const int left = static_cast<int>(narrowest.size() - i);
        if (static_cast<int64_t>(narrowest[i]) * left > room) {
            widest = room / left;
            break;
        }
        room -= narrowest[i];
    }
    return std::max(widest, clientWidth / 3);
}

void TabStrip::Layout()
{
    RECT client {};
    GetClientRect(hwnd(), &client);
    int x = client.left + 1;
    std::vector<int> widths;
    for (SharedHandle<Tab>& tab : m_tabs)
        widths.push_back(tab->Width());
    const int widest = WidestTab(widths, client.right - client.left);
    m_tabRects.clear();
    for (int asked : widths) {
        int width = std::min(asked, widest);
        RECT rect { x, client.top, x + width + 4, client.bottom - 1 };
        m_tabRects.push_back(rect);
        x = rect.right + 1;
    }
    m_contentRight = m_tabRects.empty() ? client.right - 1 : m_tabRects.back().right;
    m_clientWidth = client.right;
}

RECT TabStrip::GetTabRect(int index)
{
    if (index < 0 || index >= static_cast<int>(m_tabRects.size()))
        return RECT {};
    RECT rect = m_tabRects[static_cast<size_t>(index)];
    OffsetRect(&rect, -m_scrollOffset, 0);
    return rect;
}

int TabStrip::HitTest(int x, int y)
{
    const POINT point { x, y };
    for (size_t i = 0; i < m_tabRects.size(); ++i) {
        if (PtInRect(&m_tabRects[i], point))
            return static_cast<int>(i);
    }
    return -1;
}

void TabStrip::EnsureVisible(int index)
{
    if (index < 0 || index >= Count() || index >= static_cast<int>(m_tabRects.size()) || m_clientWidth == 0)
        return;
    RECT client {};
    GetClientRect(hwnd(), &client);
    RECT tab = GetTabRect(index);
    RECT last = GetTabRect(static_cast<int>(m_tabRects.size()) - 1);
    if (last.right < client.right && m_scrollOffset != 0) {
        m_scrollOffset = 0;
        Invalidate(false);
        tab = GetTabRect(index);
    }
    if (tab.left < client.left) {
        m_scrollOffset += tab.left - client.left;
        Invalidate(false);
    }
    if (tab.right > client.right) {
        m_scrollOffset += tab.right - client.right;
        Invalidate(false);
    }
}

void TabStrip::PaintContent(HDC dc, const RECT& rect)
{
    DrawBackground(dc, rect);
    DrawTabs(dc, rect);
}

void TabStrip::DrawBackground(HDC dc, const RECT& rect)
{
    if (Theme* theme = CurrentTheme())
        theme->DrawTabStripBackground(dc, rect);
}

void TabStrip::DrawTabs(HDC dc, const RECT& rect)
{
    Theme* theme = CurrentTheme();
    if (!theme)
        return;
    {
        GdiObject pen;
        pen.CreatePen(theme->TabOutline, 1);
        SelectedObject selected(dc, pen.Get());
        MoveToEx(dc, 0, rect.bottom - 1, nullptr);
        LineTo(dc, rect.right, rect.bottom - 1);
    }
    for (int i = 0; i < Count(); ++i)
        DrawTab(i, dc, GetTabRect(i));
}

void TabStrip::DrawTab(int index, HDC dc, const RECT& rect)
{
    Theme* theme = CurrentTheme();
    if (!theme || index < 0 || index >= Count())
        return;
    bool selected = index == m_selection;
    theme->DrawTab(dc, rect, selected, GetFocus() == hwnd(), m_unit);
    RECT margins {};
    theme->TabMargins(&margins);
    RECT inner = rect;
    inner.top += margins.top;
    InflateRect(&inner, -2, -2);
    SetTextColor(dc, selected ? theme->SelectedTabText : theme->TabText);
    m_tabs[static_cast<size_t>(index)]->Draw(dc, inner);
}

LRESULT TabStrip::OnGetDlgCode(HWND, MSG*)
{
    return DLGC_WANTALLKEYS;
}

LRESULT TabStrip::OnKey(HWND window, UINT key, BOOL down, SHORT keyDataLow, WORD keyDataHigh)
{
    if (m_selection >= 0 && m_selection < Count()) {
        // A tab's key may take the tab out of the strip (a chat closed by Escape).
        SharedHandle<Tab> tab = m_tabs[static_cast<size_t>(m_selection)];
        tab->OnKey(window, key, down, keyDataLow, keyDataHigh);
    }
    if (!down)
        return 0;
    HWND parent = GetParent(window);
    switch (key) {
    case VK_TAB:
        if (IsKeyHeld(VK_CONTROL)) {
            if (IsKeyHeld(VK_SHIFT))
                SelectPrevious();
            else
                SelectNext();
        } else {
            PostMessageW(parent, WM_NEXTDLGCTL, IsKeyHeld(VK_SHIFT) ? 1 : 0, 0);
        }
        return 0;
    case VK_LEFT:
        SelectPrevious();
        return 0;
    case VK_RIGHT:
        SelectNext();
        return 0;
    case VK_UP:
        PostMessageW(parent, WM_NEXTDLGCTL, 1, 0);
        return 0;
    case VK_DOWN:
        PostMessageW(parent, WM_NEXTDLGCTL, 0, 0);
        return 0;
    default: {
        NMTCKEYDOWN notice {};
        notice.hdr.hwndFrom = window;
        notice.hdr.idFrom = 0;
        notice.hdr.code = TCN_KEYDOWN;
        notice.wVKey = static_cast<WORD>(key);
        notice.flags = keyDataHigh;
        SendMessageW(parent, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&notice));
        return 0;
    }
    }
}

LRESULT TabStrip::OnLButtonDown(HWND window, BOOL doubleClick, int x, int y, UINT keys)
{
    int contentX = x + m_scrollOffset;
    if (GetFocus() != window)
        SetFocus(window);
    int index = HitTest(contentX, y);
    if (index == -1) {
        Invalidate(false);
        return 0;
    }
    if (index != m_selection) {
        m_selection = index;
        EnsureVisible(index);
        NotifySelectionChanged(index);
    }
    if (m_selection >= 0 && m_selection < Count()) {
        const RECT& rect = m_tabRects[static_cast<size_t>(m_selection)];
        // As with a key: the tap may take the tab out of the strip.
        SharedHandle<Tab> tab = m_tabs[static_cast<size_t>(m_selection)];
        tab->OnStylusDown(window, doubleClick, contentX - rect.left, y - rect.top, keys);
    }
    Invalidate(false);
    return 0;
}

LRESULT TabStrip::OnPaint(HWND window)
{
    BufferedPaint paint(window, &m_offscreen);
    PaintContent(paint.Handle(), paint.Client());
    return 0;
}

LRESULT TabStrip::OnPrintClient(HWND window, HDC dc, UINT)
{
    RECT client {};
    GetClientRect(window, &client);
    PaintContent(dc, client);
    return 0;
}

LRESULT TabStrip::OnSetFocus(HWND, HWND)
{
    m_hasFocus = true;
    Invalidate(false);
    return 0;
}

LRESULT TabStrip::OnKillFocus(HWND, HWND)
{
    m_hasFocus = false;
    Invalidate(false);
    return 0;
}

LRESULT TabStrip::OnSize(HWND, UINT, int, int)
{
    Layout();
    EnsureVisible(m_selection);
    Invalidate(false);
    return 0;
}
