#include "toolkit/Font.h"

Font::Font(const LOGFONTW& description)
    : m_font(CreateFontIndirectW(&description))
{
}

Font::~Font()
{
    if (m_font)
        DeleteObject(m_font);
}
