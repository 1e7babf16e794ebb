#include "toolkit/CheckItem.h"

#include "toolkit/ListControl.h"
#include "toolkit/ThemeManager.h"

#include <utility>

CheckItem::CheckItem(ListControl* list, std::u16string label, bool enabled, bool checked)
    : LabelItem(list, std::move(label))
    , isEnabled(enabled)
    , isChecked(checked)
{
}

void CheckItem::Draw(HDC dc, const RECT& row, bool, bool)
{
    // Inside the row's band, where the text of the plain rows begins: a box the row's full height
    // would stick out of the band into its neighbours.
    Theme* theme = GetThemeManager()->CurrentTheme();
    RECT band {};
    theme->ItemContentRect(&band, row);
    const RECT box { band.left + (band.bottom - band.top) / 2, band.top, band.right, band.bottom };
    theme->DrawCheckBox(dc, box, m_text.c_str(), isEnabled, isChecked, false);
}

int CheckItem::Height()
{
    return ItemHeightForLines(1);
}

void CheckItem::Toggle()
{
    if (!isEnabled)
        return;
    isChecked = !isChecked;
    m_list->Refresh();
}

void CheckItem::Activate()
{
    Toggle();
}

void CheckItem::OnStylusDown(const RECT&, bool, int, int, UINT)
{
    Toggle();
}

void CheckItem::ContextMenu(POINT)
{
    Toggle();
}
