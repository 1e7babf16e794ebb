#include "HistoryItem.h"

#include "ChatWindow.h"
#include "MessageView.h"

#include <toolkit/FontCache.h>
#include <toolkit/ThemeManager.h>

#include <api/Api.h>
#include <common/GdiObject.h>

void HistoryItem::Draw(HDC dc, const RECT& row, bool listFocused, bool selected)
{
    Theme& theme = *GetThemeManager()->CurrentTheme();
    const bool highlighted = selected && listFocused;
    GdiObject lower;
    lower.CreateBrush(highlighted ? theme.ShadedRowLowerSelected : theme.ShadedRowLower);
    GdiObject upper;
    upper.CreateBrush(highlighted ? theme.ShadedRowUpperSelected : theme.ShadedRowUpper);
    FillRect(dc, &row, lower.Brush());
    const RECT top { row.left, row.top, row.right, row.top + (row.bottom - row.top) / 2 };
    FillRect(dc, &top, upper.Brush());
    if (highlighted) {
        RECT edge = row;
        theme.DrawEdge(dc, &edge, Theme::RaisedInner, Theme::Top | Theme::Bottom);
    }
    const int side = row.bottom - row.top;
    const int left = row.left + (row.right - row.left - side) / 2;
    const RECT square { left, row.top, left + side, row.bottom };
    theme.DrawArrow(dc, square, Theme::ArrowUp, theme.ScrollArrowFill);
}

int HistoryItem::Height()
{
    const int dpi = GetLogPixelsY();
    switch (QV_GetSettingLong(kSettingTabSize, 1)) {
    case 1:
        return dpi / 6 + 2;
    case 2:
        return dpi / 5 + 2;
    default:
        return dpi / 8 + 2;
    }
}

void HistoryItem::Request(int count)
{
    if (m_view && m_view->Chat())
        m_view->Chat()->RequestHistory(count);
}

void HistoryItem::Activate()
{
    Request(1);
}

void HistoryItem::OnStylusDown(const RECT&, bool doubleTap, int, int, UINT)
{
    if (doubleTap)
        Request(10);
}

void HistoryItem::ContextMenu(POINT)
{
    Activate();
}
