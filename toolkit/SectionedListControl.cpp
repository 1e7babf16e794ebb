#include "toolkit/SectionedListControl.h"

#include "toolkit/ThemeManager.h"

#include <common/TextConversion.h>

#include <algorithm>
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

SectionedListControl::SelectedPlace SectionedListControl::SelectedRowPlace()
{
    // Read from the rows shown, not from the sections: an owner may have refilled those already.
    SelectedPlace place;
    if (m_selection < 0 || m_selection >= static_cast<int>(m_rows.size()))
        return place;
    const auto selected = static_cast<size_t>(m_selection);
    for (size_t at = selected + 1; at-- > 0;) {
        if (const auto* header = dynamic_cast<const SectionHeaderItem*>(m_rows[at].Get())) {
            place.section = header->Section();
            place.header = at == selected;
            place.offset = place.header ? 0 : selected - at - 1;
            break;
        }
    }
    if (!place.header)
        place.row = m_rows[selected].Get();
    return place;
}

void SectionedListControl::Rebuild()
{
    // Rows that come or go above the selected one must not move the selection onto another row:
    // the action key would then act on a row the user never chose. A row made anew in its
    // section (the same place, another object) keeps its place there.
    const SelectedPlace place = SelectedRowPlace();
    int found = -1;     // the row itself
    int header = -1;    // its section's header, when the header was selected or the section closed
    int inSection = -1; // its place in its section
    m_rows.clear();
    for (SharedHandle<ListSection>& section : m_sections) {
        const bool anchored = section.Get() == place.section;
        if (!section->rows.empty()) {
            SharedHandle<ListItem> made;
            ListSection* raw = section.Get();
            if (m_showCounts)
                SharedHandle<ListItem>::Create(made, new CountedSectionHeaderItem(this, raw));
            else
                SharedHandle<ListItem>::Create(made, new SectionHeaderItem(this, raw));
            if (anchored && (place.header || section->collapsed))
                header = static_cast<int>(m_rows.size());
            m_rows.push_back(made);
        }
        if (section->collapsed)
            continue;
        if (anchored && !place.header && !section->rows.empty())
            inSection = static_cast<int>(m_rows.size() + std::min(place.offset, section->rows.size() - 1));
        for (SharedHandle<ListItem>& row : section->rows) {
            if (place.row && row.Get() == place.row)
                found = static_cast<int>(m_rows.size());
            m_rows.push_back(row);
        }
    }
    if (found < 0)
        found = header >= 0 ? header : inSection;
    if (found >= 0)
        m_selection = found;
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
