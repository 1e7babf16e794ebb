#include "gdi/TextShaper.h"

#include <fribidi.h>

#include <algorithm>

namespace platform::gdi {

namespace {

bool right_to_left_type(FriBidiCharType type)
{
    return FRIBIDI_IS_RTL(type) || FRIBIDI_IS_ARABIC(type) || type == FRIBIDI_TYPE_RLE || type == FRIBIDI_TYPE_RLO
        || type == FRIBIDI_TYPE_RLI;
}

}

bool TextShaper::needed(const std::u32string& text)
{
    for (char32_t c : text)
        if (right_to_left_type(fribidi_get_bidi_type(c)))
            return true;
    return false;
}

TextShaper::Line TextShaper::shape(Font& font, const std::u32string& text, int tab_width, bool right_to_left)
{
    Line line;
    auto length = static_cast<FriBidiStrIndex>(text.size());
    if (length == 0)
        return line;
    const auto* chars = reinterpret_cast<const FriBidiChar*>(text.data());
    std::vector<FriBidiCharType> types(text.size());
    std::vector<FriBidiBracketType> brackets(text.size());
    std::vector<FriBidiLevel> levels(text.size());
    std::vector<FriBidiStrIndex> map(text.size());
    fribidi_get_bidi_types(chars, length, types.data());
    fribidi_get_bracket_types(chars, length, types.data(), brackets.data());
    // Text reads left to right unless told otherwise; the text's own runs go their way.
    FriBidiParType direction = right_to_left ? FRIBIDI_PAR_RTL : FRIBIDI_PAR_LTR;
    bool ordered = fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), length, &direction, levels.data()) != 0;
    for (FriBidiStrIndex i = 0; i < length; ++i)
        map[static_cast<size_t>(i)] = i;
    if (ordered)
        ordered = fribidi_reorder_line(0, types.data(), length, 0, direction, levels.data(), nullptr, map.data()) != 0;
    if (!ordered)
        std::fill(levels.begin(), levels.end(), 0); // keep logical order rather than draw nothing

    auto place = [&](Glyph g) {
        g.x = line.width;
        char32_t c = text[g.cluster];
        if (c == U'\t') {
            g.visible = false;
            g.advance = tab_width > 0 ? (line.width / tab_width + 1) * tab_width - line.width : font.glyph(c).advance;
        } else if (c == U'\r' || c == U'\n' || Font::is_invisible(c)) {
            g.visible = false;
            g.advance = 0;
        }
        line.width += g.advance;
        line.glyphs.push_back(g);
    };
    // Visual runs: positions whose characters share a level and follow each other in the text.
    size_t v = 0;
    while (v < text.size()) {
        size_t first = static_cast<size_t>(map[v]);
        FriBidiLevel level = levels[first];
        bool rtl = FRIBIDI_LEVEL_IS_RTL(level);
        size_t end = v + 1;
        while (end < text.size() && levels[static_cast<size_t>(map[end])] == level
               && static_cast<size_t>(map[end]) == static_cast<size_t>(map[end - 1]) + (rtl ? -1 : 1))
            ++end;
        size_t last = static_cast<size_t>(map[end - 1]);
        if (rtl) {
            for (const Font::ShapedGlyph& s : font.shape(text, last, first + 1, true)) {
                Glyph g;
                g.index = s.index;
                g.advance = s.advance;
                g.dx = s.dx;
                g.dy = s.dy;
                g.cluster = s.cluster;
                place(g);
            }
        } else {
            // Left-to-right runs draw as the plain path does, glyph for character.
            for (size_t i = first; i <= last; ++i) {
                Glyph g;
                g.by_character = true;
                g.advance = font.glyph(text[i]).advance;
                g.cluster = i;
                place(g);
            }
        }
        v = end;
    }
    return line;
}

}
