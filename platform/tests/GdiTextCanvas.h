// A canvas for text: a DIB section with a font selected, measured and read back as pictures.
#pragma once

#include "GdiCanvas.h"

#include <string>

inline HFONT make_font(int height, int weight = FW_NORMAL, bool underline = false)
{
    LOGFONTW lf {};
    lf.lfHeight = height;
    lf.lfWeight = weight;
    lf.lfUnderline = underline;
    const char16_t face[] = u"Tahoma";
    std::copy(std::begin(face), std::end(face), lf.lfFaceName);
    return CreateFontIndirectW(&lf);
}

// A white canvas with a font of `font_height` pixels selected (12 unless told), black transparent text.
class TextCanvas : public GdiCanvas {
public:
    TextCanvas(int width, int height, int bpp = 32, int font_height = 12)
        : GdiCanvas(width, height, bpp)
    {
        m_font = make_font(-font_height);
        m_old = SelectObject(dc(), m_font);
        SetBkMode(dc(), TRANSPARENT);
    }
    ~TextCanvas()
    {
        SelectObject(dc(), m_old);
        DeleteObject(m_font);
    }
    std::string ink() const { return art({ { RGB(255, 255, 255), '.' } }); }
    int extent(const std::u16string& s) const
    {
        SIZE size {};
        GetTextExtentPoint32W(dc(), s.c_str(), static_cast<int>(s.size()), &size);
        return size.cx;
    }
    int line_height() const
    {
        TEXTMETRICW tm {};
        GetTextMetricsW(dc(), &tm);
        return tm.tmHeight;
    }

private:
    HFONT m_font;
    HGDIOBJ m_old;
};

