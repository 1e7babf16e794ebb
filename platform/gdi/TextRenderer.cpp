#include "gdi/TextRenderer.h"
#include "gdi/TextShaper.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

namespace {

// The text colour laid over a pixel with the glyph's coverage: each channel
// (under x (255 - alpha) + fg x alpha) / 255, rounded to nearest. Red and blue are worked together
// in one word (each product fits 16 bits), green alone; (x + 128 + ((x + 128) >> 8)) >> 8 is x / 255
// rounded for every x up to 255 x 255.
inline uint32_t blend(uint32_t under, uint32_t fg, uint32_t alpha)
{
    const uint32_t keep = 255 - alpha;
    uint32_t rb = (under & 0xFF00FF) * keep + (fg & 0xFF00FF) * alpha + 0x800080;
    uint32_t g = (under & 0x00FF00) * keep + (fg & 0x00FF00) * alpha + 0x008000;
    rb = ((rb + ((rb >> 8) & 0xFF00FF)) >> 8) & 0xFF00FF;
    g = ((g + ((g >> 8) & 0x00FF00)) >> 8) & 0x00FF00;
    return rb | g;
}

// Lays `count` coverage values over as many 32-bit pixels: what blend() does pixel by pixel,
// pixels of no coverage left as they are (their alpha byte too).
inline void blend_row(uint8_t* pixels, const uint8_t* coverage, int count, uint32_t fg)
{
    int px = 0;
#if defined(__SSE2__)
    // Four pixels at a time in 16-bit lanes: the same sums as blend(), channel by channel.
    const __m128i zero = _mm_setzero_si128();
    const __m128i full = _mm_set1_epi16(255);
    const __m128i half = _mm_set1_epi16(128);
    const __m128i colour = _mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>(fg)), zero);
    const __m128i solid = _mm_set1_epi32(static_cast<int>(fg));
    const __m128i no_alpha = _mm_set1_epi32(0x00FFFFFF);
    for (; px + 4 <= count; px += 4) {
        uint32_t four = 0;
        std::memcpy(&four, coverage + px, sizeof four);
        if (four == 0)
            continue;
        uint8_t* at = pixels + static_cast<ptrdiff_t>(px) * 4;
        if (four == 0xFFFFFFFF) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(at), solid);
            continue;
        }
        const __m128i under = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        __m128i alpha = _mm_cvtsi32_si128(static_cast<int>(four));
        alpha = _mm_unpacklo_epi8(alpha, alpha);
        alpha = _mm_unpacklo_epi16(alpha, alpha); // each pixel's coverage in its four bytes
        auto mix = [&](__m128i under16, __m128i alpha16) {
            __m128i x = _mm_add_epi16(_mm_mullo_epi16(under16, _mm_sub_epi16(full, alpha16)),
                                      _mm_mullo_epi16(colour, alpha16));
            x = _mm_add_epi16(x, half);
            return _mm_srli_epi16(_mm_add_epi16(x, _mm_srli_epi16(x, 8)), 8);
        };
        __m128i mixed = _mm_packus_epi16(mix(_mm_unpacklo_epi8(under, zero), _mm_unpacklo_epi8(alpha, zero)),
                                         mix(_mm_unpackhi_epi8(under, zero), _mm_unpackhi_epi8(alpha, zero)));
        mixed = _mm_and_si128(mixed, no_alpha);
        const __m128i untouched = _mm_cmpeq_epi8(alpha, zero);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(at),
                         _mm_or_si128(_mm_and_si128(untouched, under), _mm_andnot_si128(untouched, mixed)));
    }
#endif
    for (; px < count; ++px) {
        const uint32_t alpha = coverage[px];
        if (alpha == 0)
            continue;
        uint8_t* at = pixels + static_cast<ptrdiff_t>(px) * 4;
        PixelBuffer::store32(at, alpha == 255 ? fg : blend(PixelBuffer::load32(at), fg, alpha));
    }
}

}

void TextRenderer::blit(const Font::Glyph& g, int pen_x, int baseline, int rise, uint32_t fg, const std::optional<RECT>& limit)
{
    PixelBuffer& target = m_dc.target();
    const bool mono = target.bits_per_pixel() == 1;
    const bool direct = target.bits_per_pixel() == 32;
    // Looked up once for the glyph, not for each of its rows.
    const std::vector<RECT>& clip = m_dc.clip_region().rects();
    const int gx = pen_x + g.left;
    const int gy = baseline - g.top - rise;
    for (int row = 0; row < g.rows; ++row) {
        const int y = gy + row;
        if (limit && (y < limit->top || y >= limit->bottom))
            continue;
        int x0 = gx, x1 = gx + g.width;
        if (limit) {
            x0 = std::max<int>(x0, limit->left);
            x1 = std::min<int>(x1, limit->right);
        }
        const uint8_t* coverage = g.coverage.data() + static_cast<ptrdiff_t>(row) * g.width;
        for (const RECT& r : clip) {
            if (y < r.top || y >= r.bottom)
                continue;
            const int a = std::max<int>(x0, r.left);
            const int b = std::min<int>(x1, r.right);
            if (direct) {
                // The common target: the pixels of the row addressed directly.
                if (a < b)
                    blend_row(target.row(y) + static_cast<ptrdiff_t>(a) * 4, coverage + (a - gx), b - a, fg);
                continue;
            }
            for (int px = a; px < b; ++px) {
                const uint32_t alpha = coverage[px - gx];
                if (alpha == 0)
                    continue;
                if (alpha == 255 || mono) {
                    if (alpha >= 128)
                        target.put(px, y, fg);
                    continue;
                }
                target.put(px, y, blend(target.get(px, y), fg, alpha));
            }
        }
    }
}

void TextRenderer::underline(int x, int baseline, int width, uint32_t fg, const std::optional<RECT>& limit)
{
    int uy = baseline + m_font->underline_offset();
    for (int t = 0; t < m_font->underline_thickness(); ++t)
        fill(uy + t, x, x + width, fg, limit);
}

void TextRenderer::draw(int x, int top, const std::u32string& text, const std::optional<RECT>& limit,
                        const std::vector<size_t>& underlined, const std::vector<int>* advances, bool expand_tabs,
                        bool right_to_left)
{
    if (!m_font)
        return;
    if (!advances && TextShaper::needed(text)) {
        draw_shaped(x, top, text, limit, underlined, expand_tabs, right_to_left);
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
                               const std::vector<size_t>& underlined, bool expand_tabs, bool right_to_left)
{
    TextShaper::Line line = TextShaper::shape(*m_font, text, expand_tabs ? tab_width() : 0, right_to_left);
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
