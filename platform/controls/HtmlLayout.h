// Places an HtmlDocument's items in a width: words flow into lines, breaks start new ones, text
// takes its style's font, images and buttons are boxes, tables put their cells in columns and
// flow each cell's content in its column. Paints the result and finds what a tap hit.
#pragma once

#include "controls/HtmlDocument.h"

#include <windows.h>

#include <map>
#include <string>
#include <vector>

namespace platform::controls {

class HtmlLayout {
public:
    struct Box {
        RECT rect {};
        size_t item { 0 }; // index into the document's items
        std::u16string text;
        bool background { false }; // a table's or cell's area: its colour, its frame
        bool frame { false };
    };

    HtmlLayout();
    ~HtmlLayout();
    HtmlLayout(const HtmlLayout&) = delete;
    HtmlLayout& operator=(const HtmlLayout&) = delete;

    void layout(const HtmlDocument& document, int width);
    int height() const { return m_height; }
    const std::vector<Box>& boxes() const { return m_boxes; }
    // `origin_y` is where the layout's top is drawn; `images` maps an image item to its bitmap.
    void paint(HDC dc, const HtmlDocument& document, int origin_y, COLORREF text_color,
               const std::map<size_t, HBITMAP>& images) const;
    // The box under a point of the layout, or null.
    const Box* hit(int x, int y) const;

private:
    struct Extent {
        int width { 0 }; // of the widest line
        int height { 0 };
    };
    // Lays items [begin, end) out in a column from (left, top), `width` wide, into `out`.
    Extent flow(const HtmlDocument& document, size_t begin, size_t end, int left, int top, int width,
                std::vector<Box>& out);
    // The table whose start and end marks are items `start` and `finish`.
    Extent table(const HtmlDocument& document, size_t start, size_t finish, int left, int top, int width,
                 std::vector<Box>& out);
    HFONT font_for(const HtmlStyle& style) const;

    mutable std::map<int, HFONT> m_fonts; // key: percent * 4 + bold * 2 + underline
    HDC m_dc { nullptr };
    std::vector<Box> m_boxes;
    int m_height { 0 };
};

}
