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
    GetThemeManager()->CurrentTheme()->DrawCheckBox(dc, row, m_text.c_str(), isEnabled, isChecked, false);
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
