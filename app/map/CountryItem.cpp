#include "map/CountryItem.h"

#include <toolkit/FontCache.h>
#include <toolkit/ThemeManager.h>

#include <common/BitmapDC.h>
#include <common/SelectedObject.h>

namespace {

// Space around the flag and before the name.
constexpr int kFlagPadding = 16;

}

CountryItem::CountryItem(std::u16string name, HBITMAP strip, int32_t flagX, int32_t flagY, int32_t flagWidth,
                         int32_t flagHeight, Name drawn)
    : m_name(std::move(name))
    , m_flagBitmap(strip)
    , m_flagX(flagX)
    , m_flagY(flagY)
    , m_flagWidth(flagWidth)
    , m_flagHeight(flagHeight)
    , m_drawn(drawn)
{
}

int CountryItem::Height()
{
    return ItemHeightForLines(1);
}

void CountryItem::Draw(HDC dc, const RECT& row, bool, bool)
{
    const int rowHeight = row.bottom - row.top;
    const int box = rowHeight + kFlagPadding;
    const int lineHeight = GetSmallLineHeight();
    RECT band { row.left + box, row.top + (rowHeight - lineHeight) / 2, row.right,
                row.top + (rowHeight - lineHeight) / 2 + lineHeight };
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetThemeManager()->CurrentTheme()->RowText);
    {
        SelectedObject font(dc, GetSmallBoldFont()->Handle());
        const UINT format = DT_SINGLELINE | DT_NOPREFIX | DT_VCENTER | DT_END_ELLIPSIS;
        DrawTextW(dc, m_name.c_str(), -1, &band, m_drawn == Name::Unclipped ? format | DT_NOCLIP : format);
    }
    if (!m_flagBitmap || m_flagWidth <= 0 || m_flagHeight <= 0)
        return;
    BitmapDC strip(dc, m_flagBitmap);
    BitBlt(dc, row.left + (box - m_flagWidth) / 2, row.top + (rowHeight - m_flagHeight) / 2, m_flagWidth, m_flagHeight,
           strip.Handle(), m_flagX, m_flagY, SRCCOPY);
}
