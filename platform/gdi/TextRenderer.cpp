#include "gdi/TextRenderer.h"

#include <algorithm>

namespace platform::gdi {

TextRenderer::TextRenderer(DeviceContext& dc)
    : m_dc(dc)
    , m_font(dc.state().font.get())
{
}

int TextRenderer::line_height() const
{
    return m_font ? m_font->metrics().tmHeight : 0;
}

int TextRenderer::ascent() const
{
    return m_font ? m_font->metrics().tmAscent : 0;
}

int TextRenderer::tab_width() const
{
    return std::max(1, 8 * static_cast<int>(m_font->metrics().tmAveCharWidth));
}

int TextRenderer::advance(uint32_t c) const
{
    if (!m_font || c == U'\r' || c == U'\n')
        return 0;
    return m_font->advance(c);
}

int TextRenderer::width(const std::u32string& text, bool expand_tabs) const
{
    int w = 0;
    for (char32_t c : text) {
        if (expand_tabs && c == U'\t' && m_font) {
            int tab = tab_width();
            w = (w / tab + 1) * tab;
            continue;
        }
        w += advance(c);
    }
    return w;
}

void TextRenderer::fill(int y, int x0, int x1, uint32_t rgb, const std::optional<RECT>& limit)
{
    if (limit) {
        if (y < limit->top || y >= limit->bottom)
            return;
        x0 = std::max<int>(x0, limit->left);
        x1 = std::min<int>(x1, limit->right);
    }
    m_dc.fill_span(y, x0, x1, rgb);
}

void TextRenderer::draw(int x, int top, const std::u32string& text, const std::optional<RECT>& limit,
                        const std::vector<size_t>& underlined, const std::vector<int>* advances, bool expand_tabs)
{
    if (!m_font)
        return;
    const auto& state = m_dc.state();
    int total = 0;
    std::vector<int> pen(text.size() + 1, 0);
    for (size_t i = 0; i < text.size(); ++i) {
        pen[i] = total;
        if (advances && i < advances->size())
            total += (*advances)[i];
        else if (expand_tabs && text[i] == U'\t') {
            int tab = tab_width();
            total = (total / tab + 1) * tab;
        } else
            total += advance(text[i]);
    }
    pen[text.size()] = total;
    int height = line_height();
    if (state.bk_mode == OPAQUE) {
        uint32_t bk = pixel_from_colorref(state.bk_colour);
        for (int y = top; y < top + height; ++y)
            fill(y, x, x + total, bk, limit);
    }
    uint32_t fg = pixel_from_colorref(state.text_colour);
    PixelBuffer& target = m_dc.target();
    bool mono = target.bits_per_pixel() == 1;
    int baseline = top + ascent();
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (c == U'\t' || c == U'\r' || c == U'\n')
            continue;
        const Font::Glyph& g = m_font->glyph(c);
        int gx = x + pen[i] + g.left;
        int gy = baseline - g.top;
        for (int row = 0; row < g.rows; ++row) {
            int y = gy + row;
            if (limit && (y < limit->top || y >= limit->bottom))
                continue;
            int x0 = gx, x1 = gx + g.width;
            if (limit) {
                x0 = std::max<int>(x0, limit->left);
                x1 = std::min<int>(x1, limit->right);
            }
            const uint8_t* coverage = g.coverage.data() + static_cast<ptrdiff_t>(row) * g.width;
            m_dc.for_each_clipped(y, x0, x1, [&](int yy, int a, int b) {
                for (int px = a; px < b; ++px) {
                    uint32_t alpha = coverage[px - gx];
                    if (alpha == 0)
                        continue;
                    if (alpha == 255 || mono) {
                        if (alpha >= 128)
                            target.put(px, yy, fg);
                        continue;
                    }
                    uint32_t d = target.get(px, yy);
                    uint32_t out = 0;
                    for (int shift = 0; shift < 24; shift += 8) {
                        int dc = static_cast<int>((d >> shift) & 0xFF);
                        int fc = static_cast<int>((fg >> shift) & 0xFF);
                        out |= static_cast<uint32_t>(dc + ((fc - dc) * static_cast<int>(alpha) + (fc > dc ? 127 : -127)) / 255)
                            << shift;
                    }
                    target.put(px, yy, out);
                }
            });
        }
    }
    // Underlines: the font's own, and the prefix character's.
    int uy = baseline + m_font->underline_offset();
    int thickness = m_font->underline_thickness();
    if (m_font->logfont().lfUnderline)
        for (int t = 0; t < thickness; ++t)
            fill(uy + t, x, x + total, fg, limit);
    for (size_t index : underlined)
        if (index < text.size())
            for (int t = 0; t < thickness; ++t)
                fill(uy + t, x + pen[index], x + pen[index + 1], fg, limit);
}

}
