#include "toolkit/ChoiceItem.h"

#include "toolkit/FontCache.h"
#include "toolkit/ListControl.h"
#include "toolkit/ThemeManager.h"

#include <common/GdiObject.h>
#include <common/SelectedObject.h>

#include <utility>

namespace {

constexpr UINT kLabelFormat = DT_SINGLELINE | DT_NOCLIP | DT_NOPREFIX;
constexpr UINT kValueFormat = DT_SINGLELINE | DT_NOCLIP;
constexpr int kValueTextInset = 2;

}

ChoiceItem::ChoiceItem(ListControl* list)
    : m_list(list)
{
}

ChoiceItem::~ChoiceItem()
{
    if (icon)
        DestroyIcon(icon);
}

int ChoiceItem::Height()
{
    return GetLogPixelsY() * 20 / 96;
}

int ChoiceItem::LabelWidth(const RECT& row) const
{
    return labelDenominator ? row.right * labelNumerator / labelDenominator : row.right;
}

void ChoiceItem::DrawLines(HDC dc, const RECT& row, int lines, const WCHAR* const* texts, HICON rowIcon, int size)
{
    int indent = ItemHeightForLines(1) / 4;
    if (rowIcon)
        indent = lines == 2 ? row.bottom - row.top : ItemHeightForLines(2);
    DrawItemLinesAt(dc, row, lines, texts, rowIcon, size, indent, kLabelFormat);
}

void ChoiceItem::Draw(HDC dc, const RECT& row, bool listFocused, bool selected)
{
    Theme& theme = *GetThemeManager()->CurrentTheme();
    const WCHAR* lines[] = { label.c_str() };
    DrawLines(dc, row, 1, lines, icon, iconSize);

    RECT value { row.left + (row.right - row.left) * labelNumerator / (labelDenominator ? labelDenominator : 1), row.top,
                 row.right - ItemHeightForLines(1) / 4, row.bottom };
    {
        GdiObject fill(CreateSolidBrush(listFocused && selected ? theme.BarFillSelected : theme.BarFill));
        FillRect(dc, &value, static_cast<HBRUSH>(fill.Get()));
    }
    theme.DrawEdge(dc, &value, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
    RECT button { value.right - (value.bottom - value.top), value.top, value.right, value.bottom };
    DrawFrameControl(dc, &button, DFC_SCROLL, DFCS_SCROLLCOMBOBOX);

    if (m_selectedChoice >= 0 && m_selectedChoice < static_cast<int>(m_choices.size())) {
        Font* font = GetNormalFont();
        SelectedObject selectedFont(dc, font ? font->Handle() : nullptr);
        RECT text { value.left + kValueTextInset, value.top, button.left, value.bottom };
        const std::u16string& chosen = m_choices[static_cast<size_t>(m_selectedChoice)].text;
        DrawTextW(dc, chosen.c_str(), static_cast<int>(chosen.size()), &text, kValueFormat);
    }
}

void ChoiceItem::Activate()
{
    HMENU menu = CreatePopupMenu();
    if (!menu)
        return;
    for (size_t i = 0; i < m_choices.size(); ++i) {
        const UINT flags = MF_STRING | (static_cast<int>(i) == m_selectedChoice ? MF_CHECKED : MF_UNCHECKED);
        AppendMenuW(menu, flags, i + 1, m_choices[i].text.c_str());
    }
    const RECT row = m_list->GetItemRect(m_list->Selection());
    POINT point { LabelWidth(row), row.bottom };
    ClientToScreen(m_list->hwnd(), &point);
    const UINT chosen = static_cast<UINT>(
        TrackPopupMenuEx(menu, TPM_RETURNCMD | TPM_NONOTIFY, point.x, point.y, m_list->hwnd(), nullptr));
    DestroyMenu(menu);
    if (chosen == 0 || chosen > m_choices.size())
        return;
    m_selectedChoice = static_cast<int32_t>(chosen - 1);
    InvalidateRect(m_list->hwnd(), &row, FALSE);
}

void ChoiceItem::OnStylusDown(const RECT& row, bool, int x, int, UINT)
{
    if (x > LabelWidth(row))
        Activate();
}

void ChoiceItem::ContextMenu(POINT)
{
    Activate();
}

void ChoiceItem::AddChoice(std::u16string text, int32_t value)
{
    m_choices.push_back(Choice { std::move(text), value });
}

int32_t ChoiceItem::GetSelectedValue() const
{
    if (m_selectedChoice < 0 || m_selectedChoice >= static_cast<int>(m_choices.size()))
        return 0;
    return m_choices[static_cast<size_t>(m_selectedChoice)].value;
}

bool ChoiceItem::SelectValue(int32_t value)
{
    for (size_t i = 0; i < m_choices.size(); ++i) {
        if (m_choices[i].value != value)
            continue;
        m_selectedChoice = static_cast<int32_t>(i);
        InvalidateRect(m_list->hwnd(), nullptr, FALSE);
        return true;
    }
    return false;
}
