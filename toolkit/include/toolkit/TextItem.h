// A ready-made two-line row: an icon, a title and a detail line, and a pointer to what it shows.
#pragma once

#include "toolkit/IconHandle.h"
#include "toolkit/ListItem.h"

#include <string>

class TextItem : public ListItem {
public:
    TextItem(void* data, const WCHAR* firstLine, const WCHAR* secondLine);

    void Draw(HDC dc, const RECT& row, bool listFocused, bool selected) override;
    int Height() override;

    void* Data() const { return m_data; }
    const std::u16string& FirstLine() const { return m_firstLine; }
    const std::u16string& SecondLine() const { return m_secondLine; }
    int IconSize() const { return m_iconSize; }

protected:
    void* m_data { nullptr }; // not owned
    std::u16string m_firstLine;
    std::u16string m_secondLine;
    int m_iconSize { 16 };
    IconHandle m_icon;
};
