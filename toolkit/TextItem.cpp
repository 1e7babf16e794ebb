#include "toolkit/TextItem.h"

TextItem::TextItem(void* data, const WCHAR* firstLine, const WCHAR* secondLine)
    : m_data(data)
    , m_firstLine(firstLine ? firstLine : u"")
    , m_secondLine(secondLine ? secondLine : u"")
    , m_iconSize(IconSizeForHeight(ItemHeightForLines(2)))
{
}

void TextItem::Draw(HDC dc, const RECT& row, bool, bool)
{
    const WCHAR* lines[] = { m_firstLine.c_str(), m_secondLine.c_str() };
    DrawItemLines(dc, row, 2, lines, m_icon.Get(), m_iconSize);
}

int TextItem::Height()
{
    return ItemHeightForLines(2);
}
