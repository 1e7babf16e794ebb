// Measures and draws runs of text in a DC's font: glyph coverage blended in the text colour,
// straight into the target's memory.
#pragma once

#include "gdi/DeviceContext.h"
#include "gdi/Font.h"

#include <optional>
#include <string>
#include <vector>

namespace platform::gdi {

class TextRenderer {
public:
    explicit TextRenderer(DeviceContext& dc);

    Font* font() const { return m_font; }
    int line_height() const;
    int ascent() const;
    // Width of a run; tab stops (when expanded) count from `origin` pixels before the run.
    int width(const std::u32string& text, bool expand_tabs = false) const;
    int advance(uint32_t code_point) const;
    // Per character advances adding up to the width; a shaped cluster's width goes to its first
    // character.
    std::vector<int> advances(const std::u32string& text) const;

    // Draws at a target position: x of the first pen position, y of the top of the line cell.
    // `limit` (target coordinates) clips in addition to the DC. `underlined` lists indices
    // of characters drawn with an underline; `advances` overrides the font's.
    // `right_to_left`: the line's reading order (ETO_RTLREADING).
    void draw(int x, int top, const std::u32string& text, const std::optional<RECT>& limit,
              const std::vector<size_t>& underlined = {}, const std::vector<int>* advances = nullptr,
              bool expand_tabs = false, bool right_to_left = false);

private:
    int tab_width() const;
    void draw_shaped(int x, int top, const std::u32string& text, const std::optional<RECT>& limit,
                     const std::vector<size_t>& underlined, bool expand_tabs, bool right_to_left);
    void fill_background(int x, int top, int width, const std::optional<RECT>& limit);
    void blit(const Font::Glyph& glyph, int pen_x, int baseline, int rise, uint32_t rgb, const std::optional<RECT>& limit);
    void underline(int x, int baseline, int width, uint32_t rgb, const std::optional<RECT>& limit);
    void fill(int y, int x0, int x1, uint32_t rgb, const std::optional<RECT>& limit);

    DeviceContext& m_dc;
    Font* m_font { nullptr };
};

}
