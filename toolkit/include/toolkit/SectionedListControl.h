// A list whose rows come from ordered sections. Each section with rows shows a header with an
// arrow, then its rows unless it is collapsed; tapping the header twice, Enter or the menu key
// on it collapses or opens it.
#pragma once

#include "toolkit/LabelItem.h"
#include "toolkit/ListControl.h"

#include <common/SharedHandle.h>

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

struct ListSection {
    std::string key;   // the owner's name for it; not shown
    std::string title; // UTF-8
    uint8_t collapsed { 0 };
    std::deque<SharedHandle<ListItem>> rows;
};

class SectionedListControl : public ListControl {
public:
    explicit SectionedListControl(HWND parent);
    ~SectionedListControl() override;

    std::vector<SharedHandle<ListSection>>& Sections() { return m_sections; }
    // Headers then read "title (n)" while their section is collapsed.
    void SetShowCounts(bool show) { m_showCounts = show; }

    int TotalHeight() override;
    // Refresh of this list: Rebuild.
    void Refresh() override;
    // Makes the rows again from the sections, with new headers, then lays out and repaints. The
    // selection stays on its row (or its section's header) while that is still shown.
    void Rebuild();

private:
    // What the selection was on before a rebuild: a row, or a header and so its section.
    struct SelectedPlace {
        const ListItem* row { nullptr };
        const ListSection* section { nullptr };
        size_t offset { 0 }; // the row's place in its section
        bool header { false };
    };
    SelectedPlace SelectedRowPlace();

    std::vector<SharedHandle<ListSection>> m_sections;
    bool m_showCounts { false };
};

// The header of a section: the arrow and the title. A single tap only selects it.
class SectionHeaderItem : public LabelItem {
public:
    SectionHeaderItem(ListControl* list, ListSection* section);

    void Draw(HDC dc, const RECT& row, bool listFocused, bool selected) override;
    void Activate() override;
    void OnStylusDown(const RECT& row, bool doubleTap, int x, int y, UINT keys) override;
    void ContextMenu(POINT screen) override;

    const ListSection* Section() const { return m_section; }

protected:
    // Draws the arrow and returns the rectangle left for the text.
    RECT DrawArrow(HDC dc, const RECT& row) const;
    void Toggle();

    ListSection* m_section { nullptr }; // owned by the list's sections
};

// A header that also gives the number of rows while its section is collapsed.
class CountedSectionHeaderItem : public SectionHeaderItem {
public:
    using SectionHeaderItem::SectionHeaderItem;

    void Draw(HDC dc, const RECT& row, bool listFocused, bool selected) override;

    // "title (n)", at most 63 units, never cut inside a surrogate pair.
    static std::u16string CountedTitle(const std::u16string& title, size_t rows);
};
