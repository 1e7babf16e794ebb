#include "gdi/TextRenderer.h"
#include "gdi/TextShaper.h"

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
    if (m_font && TextShaper::needed(text))
        return TextShaper::shape(*m_font, text, expand_tabs ? tab_width() : 0).width;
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

std::vector<int> TextRenderer::advances(const std::u32string& text) const
{
    std::vector<int> out(text.size(), 0);
    if (m_font && TextShaper::needed(text)) {
        for (const TextShaper::Glyph& g : TextShaper::shape(*m_font, text).glyphs)
            out[g.cluster] += g.advance;
        return out;
    }
    for (size_t i = 0; i < text.size(); ++i)
        out[i] = advance(text[i]);
    return out;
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

void TextRenderer::fill_background(int x, int top, int width, const std::optional<RECT>& limit)
{
    if (m_dc.state().bk_mode != OPAQUE)
        return;
    uint32_t bk = pixel_from_colorref(m_dc.state().bk_colour);
    for (int y = top; y < top + line_height(); ++y)
        fill(y, x, x + width, bk, limit);
}

void TextRenderer::blit(const Font::Glyph& g, int pen_x, int baseline, int rise, uint32_t fg, const std::optional<RECT>& limit)
{
    PixelBuffer& target = m_dc.target();
    bool mono = target.bits_per_pixel() == 1;
    int gx = pen_x + g.left;
    int gy = baseline - g.top - rise;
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

void TextRenderer::underline(int x, int baseline, int width, uint32_t fg, const std::optional<RECT>& limit)
{
    int uy = baseline + m_font->underline_offset();
    for (int t = 0; t < m_font->underline_thickness(); ++t)
        fill(uy + t, x, x + width, fg, limit);
}

void TextRenderer::draw(int x, int top, const std::u32string& text, const std::optional<RECT>& limit,
                        const std::vector<size_t>& underlined, const std::vector<int>* advances, bool expand_tabs)
{
    if (!m_font)
        return;
    if (!advances && TextShaper::needed(text)) {
        draw_shaped(x, top, text, limit, underlined, expand_tabs);
        return;
    }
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
    fill_background(x, top, total, limit);
    uint32_t fg = pixel_from_colorref(m_dc.state().text_colour);
    int baseline = top + ascent();
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (c == U'\t' || c == U'\r' || c == U'\n')
            continue;
        blit(m_font->glyph(c), x + pen[i], baseline, 0, fg, limit);
    }
    // Underlines: the font's own, and the prefix character's.
    if (m_font->logfont().lfUnderline)
        underline(x, baseline, total, fg, limit);
    for (size_t index : underlined)
        if (index < text.size())
            underline(x + pen[index], baseline, pen[index + 1] - pen[index], fg, limit);
}

void TextRenderer::draw_shaped(int x, int top, const std::u32string& text, const std::optional<RECT>& limit,
                               const std::vector<size_t>& underlined, bool expand_tabs)
{
    TextShaper::Line line = TextShaper::shape(*m_font, text, expand_tabs ? tab_width() : 0);
    fill_background(x, top, line.width, limit);
    uint32_t fg = pixel_from_colorref(m_dc.state().text_colour);
    int baseline = top + ascent();
    for (const TextShaper::Glyph& g : line.glyphs) {
        if (!g.visible)
            continue;
        const Font::Glyph& drawn = g.by_character ? m_font->glyph(text[g.cluster]) : m_font->glyph_at(g.index);
        blit(drawn, x + g.x + g.dx, baseline, g.dy, fg, limit);
    }
    if (m_font->logfont().lfUnderline)
        underline(x, baseline, line.width, fg, limit);
    for (const TextShaper::Glyph& g : line.glyphs)
        if (std::find(underlined.begin(), underlined.end(), g.cluster) != underlined.end())
            underline(x + g.x, baseline, g.advance, fg, limit);
}

}
