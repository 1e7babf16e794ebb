// Puts a line of text into visual order: runs the bidirectional algorithm reorders, right-to-left
// runs shaped (Arabic joins, marks sit on their letters). Text without right-to-left characters
// never comes here and keeps the plain one-glyph-per-character path.
#pragma once

#include "gdi/Font.h"

#include <cstddef>
#include <string>
#include <vector>

namespace platform::gdi {

class TextShaper {
public:
    struct Glyph {
        unsigned index { 0 };  // the font's glyph index, unless drawn by character
        bool by_character { false };
        int x { 0 };           // pen position from the start of the line
        int advance { 0 };
        int dx { 0 };          // offset of the glyph from its pen position, right and up
        int dy { 0 };
        size_t cluster { 0 };  // index of the first character it draws
        bool visible { true }; // joiners, direction marks and tabs draw nothing
    };
    struct Line {
        std::vector<Glyph> glyphs; // left to right
        int width { 0 };
    };

    // Whether the text holds anything the plain path would draw the wrong way round.
    static bool needed(const std::u32string& text);

    // `tab_width` > 0 expands tabs to multiples of it. `right_to_left`: the line's reading order
    // (its runs go from the right), else left to right.
    static Line shape(Font& font, const std::u32string& text, int tab_width = 0, bool right_to_left = false);
};

}
