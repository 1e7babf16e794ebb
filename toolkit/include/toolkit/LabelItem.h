// A plain one-line text row on a rounded band; the base of section headers and check rows.
#pragma once

#include "toolkit/ListItem.h"

#include <string>

class ListControl;

class LabelItem : public ListItem {
public:
    LabelItem(ListControl* list, std::u16string text);

    void Draw(HDC dc, const RECT& row, bool listFocused, bool selected) override;
    void DrawBackground(HDC dc, const RECT& row, int index, bool listFocused, bool selected) override;
    int Height() override;

    const std::u16string& Text() const { return m_text; }

protected:
    ListControl* m_list { nullptr }; // the list whose rows are rebuilt when this row changes
    std::u16string m_text;
};
