#include "toolkit/SectionedListControl.h"

#include "toolkit/ThemeManager.h"

#include <common/TextConversion.h>

#include <memory>

namespace {

constexpr size_t kCountedTitleLimit = 63;

bool IsHighSurrogate(char16_t unit)
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}

}

SectionedListControl::SectionedListControl(HWND parent)
    : ListControl(parent)
{
}

SectionedListControl::~SectionedListControl()
{
    m_sections.clear();
}

void SectionedListControl::Refresh()
{
    Rebuild();
}

void SectionedListControl::Rebuild()
{
    m_rows.clear();
    for (SharedHandle<ListSection>& section : m_sections) {
        if (!section->rows.empty()) {
            SharedHandle<ListItem> header;
            ListSection* raw = section.Get();
            if (m_showCounts)
                SharedHandle<ListItem>::Create(header, new CountedSectionHeaderItem(this, raw));
            else
                SharedHandle<ListItem>::Create(header, new SectionHeaderItem(this, raw));
            m_rows.push_back(header);
        }
        if (!section->collapsed)
            m_rows.insert(m_rows.end(), section->rows.begin(), section->rows.end());
    }
    ListControl::Refresh();
}

int SectionedListControl::TotalHeight()
{
    int total = 0;
    for (SharedHandle<ListSection>& section : m_sections) {
        CountedSectionHeaderItem header(this, section.Get());
        total += header.Height();
        for (SharedHandle<ListItem>& row : section->rows)
            total += row->Height();
    }
    return total;
}

SectionHeaderItem::SectionHeaderItem(ListControl* list, ListSection* section)
    : LabelItem(list, Utf8StringToWide(section->title))
    , m_section(section)
{
}

void SectionHeaderItem::Toggle()
{
    m_section->collapsed = m_section->collapsed ? 0 : 1;
    // Rebuilds the rows, releasing this header: nothing of it may be touched afterwards.
    m_list->Refresh();
}

void SectionHeaderItem::Activate()
{
    Toggle();
}

void SectionHeaderItem::OnStylusDown(const RECT&, bool doubleTap, int, int, UINT)
{
    if (doubleTap)
        Toggle();
}

void SectionHeaderItem::ContextMenu(POINT)
{
    Toggle();
}

RECT SectionHeaderItem::DrawArrow(HDC dc, const RECT& row) const
{
    Theme& theme = *GetThemeManager()->CurrentTheme();
    RECT content {};
    theme.ItemContentRect(&content, row);
    const int height = content.bottom - content.top;
    RECT arrow { content.left + height / 2, content.top, content.left + height / 2 + height, content.bottom };
    theme.DrawArrow(dc, arrow, m_section->collapsed ? Theme::ArrowRight : Theme::ArrowDown, theme.RowText);
    RECT text = row;
    text.left = arrow.right - content.left;
    return text;
}

void SectionHeaderItem::Draw(HDC dc, const RECT& row, bool, bool)
{
    const RECT text = DrawArrow(dc, row);
    GetThemeManager()->CurrentTheme()->DrawItemText(dc, text, m_text.c_str());
}

std::u16string CountedSectionHeaderItem::CountedTitle(const std::u16string& title, size_t rows)
{
    std::u16string counted = title + u" (" + Utf8StringToWide(std::to_string(rows)) + u")";
    if (counted.size() > kCountedTitleLimit) {
        counted.resize(kCountedTitleLimit);
        if (IsHighSurrogate(counted.back()))
            counted.pop_back();
    }
    return counted;
}

void CountedSectionHeaderItem::Draw(HDC dc, const RECT& row, bool listFocused, bool selected)
{
    if (!m_section->collapsed) {
        SectionHeaderItem::Draw(dc, row, listFocused, selected);
        return;
    }
    const RECT text = DrawArrow(dc, row);
    const std::u16string counted = CountedTitle(m_text, m_section->rows.size());
    GetThemeManager()->CurrentTheme()->DrawItemText(dc, text, counted.c_str());
}
