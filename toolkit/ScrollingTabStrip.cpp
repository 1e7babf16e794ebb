#include "toolkit/ScrollingTabStrip.h"

#include "toolkit/ThemeManager.h"

#include <common/GdiObject.h>
#include <common/SelectedObject.h>

#include <algorithm>
#include <cstdlib>

namespace {

constexpr UINT_PTR kGlideTimer = 1;
constexpr UINT kGlidePeriod = 25;

}

ScrollingTabStrip::ScrollingTabStrip(HWND parent)
    : TabStrip(parent)
{
}

void ScrollingTabStrip::Refresh()
{
    Layout();
    EnsureVisible(m_selection);
    Invalidate(false);
}

void ScrollingTabStrip::EnsureVisible(int index)
{
    if (index < 0 || index >= Count() || index >= static_cast<int>(m_tabRects.size()))
        return;
    const RECT& tab = m_tabRects[static_cast<size_t>(index)];
    int width = m_clientWidth;
    int first = m_tabRects.front().left;
    int end = m_tabRects.back().right;
    m_targetOffset = tab.left - (width + tab.left - tab.right) / 2;
    if (m_targetOffset + width > end)
        m_targetOffset = end - width;
    if (first - m_targetOffset > 0)
        m_targetOffset = 0;
    if (m_targetOffset != m_scrollOffset)
        SetTimer(hwnd(), kGlideTimer, kGlidePeriod, nullptr);
}

LRESULT ScrollingTabStrip::OnTimer(HWND window, UINT_PTR id)
{
    int step = std::abs(m_scrollOffset - m_targetOffset) / 5;
    if (step < 1)
        step = 1;
    if (m_scrollOffset < m_targetOffset)
        m_scrollOffset = std::min(m_scrollOffset + step, m_targetOffset);
    else if (m_scrollOffset > m_targetOffset)
        m_scrollOffset = std::max(m_scrollOffset - step, m_targetOffset);
    if (m_scrollOffset == m_targetOffset)
        KillTimer(window, id);
    Invalidate(false);
    return 0;
}

void ScrollingTabStrip::PaintContent(HDC dc, const RECT& rect)
{
    TabStrip::PaintContent(dc, rect);
    DrawScrollArrows(dc);
}

int ScrollingTabStrip::ArrowWidth()
{
    RECT client {};
    GetClientRect(hwnd(), &client);
    return client.bottom * 3 / 4;
}

bool ScrollingTabStrip::LeftArrowShown()
{
    return !m_tabRects.empty() && m_tabRects.front().left < m_scrollOffset;
}

bool ScrollingTabStrip::RightArrowShown()
{
    RECT client {};
    GetClientRect(hwnd(), &client);
    return !m_tabRects.empty() && m_tabRects.back().right - m_scrollOffset > client.right;
}

void ScrollingTabStrip::DrawScrollArrows(HDC dc)
{
    ThemeManager* manager = GetThemeManager();
    Theme* theme = manager ? manager->CurrentTheme() : nullptr;
    if (!theme)
        return;
    RECT client {};
    GetClientRect(hwnd(), &client);
    int height = client.bottom;
    int a = height * 3 / 4;
    int q = height / 4;
    auto drawBox = [&](RECT box, bool pointsLeft) {
        theme->FillGradientRgb(dc, box, theme->ScrollArrowGradient.top.Packed(),
                               theme->ScrollArrowGradient.bottom.Packed());
        RECT edge = box;
        theme->DrawEdge(dc, &edge, 4, 15);
        POINT head[] = { { 2 * q, q }, { q, 2 * q }, { 2 * q, 3 * q } };
        if (!pointsLeft) {
            for (POINT& point : head)
                point.x = client.right - point.x;
        }
        GdiObject pen;
        pen.CreatePen(theme->ScrollArrowOutline, 1);
        GdiObject brush(CreateSolidBrush(theme->ScrollArrowFill));
        SelectedObject selectedPen(dc, pen.Get());
        SelectedObject selectedBrush(dc, brush.Get());
        Polygon(dc, head, 3);
    };
    if (LeftArrowShown())
        drawBox(RECT { 0, 0, a, height }, true);
    if (RightArrowShown())
        drawBox(RECT { client.right - a, 0, client.right, height }, false);
}

LRESULT ScrollingTabStrip::OnLButtonDown(HWND window, BOOL doubleClick, int x, int y, UINT keys)
{
    RECT client {};
    GetClientRect(window, &client);
    int a = ArrowWidth();
    if (LeftArrowShown() && x <= a) {
        SendMessageW(window, WM_KEYDOWN, VK_LEFT, 0);
        return 0;
    }
    if (RightArrowShown() && x >= client.right - a) {
        SendMessageW(window, WM_KEYDOWN, VK_RIGHT, 0);
        return 0;
    }
    return TabStrip::OnLButtonDown(window, doubleClick, x, y, keys);
}
