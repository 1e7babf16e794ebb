// DrawText's layout: prefix characters, line breaks, word wrapping, end ellipsis, alignment and
// the size DT_CALCRECT reports.
#pragma once

#include "gdi/TextRenderer.h"

#include <win/gdi.h>

#include <string>
#include <vector>

namespace platform::gdi {

class TextLayout {
public:
    struct Line {
        std::u32string text;
        std::vector<size_t> underlined;
        int width { 0 };
    };

    TextLayout(TextRenderer& renderer, UINT format);

    // Lays the text out for `rect` (logical width and height matter, not position).
    void layout(const WCHAR* text, int count, const RECT& rect);
    const std::vector<Line>& lines() const { return m_lines; }
    int width() const;
    int height() const;

    // DrawText in full: returns its result and updates the rectangle for DT_CALCRECT.
    int draw(DeviceContext& dc, RECT& rect);

private:
    struct Char {
        char32_t c;
        bool underline;
    };
    std::vector<Char> strip_prefixes(const std::u32string& text) const;
    Line make_line(const std::vector<Char>& chars, size_t begin, size_t end) const;
    // The [begin, end) ranges of the lines a paragraph wraps into.
    std::vector<std::pair<size_t, size_t>> wrap(const std::vector<Char>& paragraph, int width) const;
    Line ellipsised(const std::vector<Char>& chars, size_t begin, size_t end, int width) const;

    TextRenderer& m_renderer;
    UINT m_format;
    std::vector<Line> m_lines;
};

}
