#include "toolkit/LabelItem.h"

#include "toolkit/FontCache.h"
#include "toolkit/ThemeManager.h"

#include <utility>

LabelItem::LabelItem(ListControl* list, std::u16string text)
    : m_list(list)
    , m_text(std::move(text))
{
}

void LabelItem::Draw(HDC dc, const RECT& row, bool, bool)
{
    GetThemeManager()->CurrentTheme()->DrawItemText(dc, row, m_text.c_str());
}

void LabelItem::DrawBackground(HDC dc, const RECT& row, int, bool listFocused, bool selected)
{
    GetThemeManager()->CurrentTheme()->DrawRoundedItem(dc, row, selected, listFocused);
}

int LabelItem::Height()
{
    const int line = GetLineHeight();
    return line + line / 2;
}
