// The HTML the HTML view and notification bubbles show, parsed into a flat list of items:
// text runs with their style, line and paragraph breaks, images, links and buttons, and tables
// as start and end marks around their rows and cells. Only the subset the program writes is
// understood; other tags are skipped, their text kept.
#pragma once

#include <win/types.h>

#include <string>
#include <string_view>
#include <vector>

namespace platform::controls {

struct HtmlStyle {
    bool bold { false };
    bool underline { false };
    int link { -1 };         // index into links()
    bool has_color { false };
    COLORREF color { 0 };
    int font_percent { 100 }; // of the view's base font
    int align { 0 };          // 0 left, 1 centre, 2 right
};

// The box of a table, a cell or a button. Lengths are CSS pixels, scaled by the layout.
struct HtmlBlock {
    int width { 0 };              // 0: as wide as the content
    bool width_percent { false }; // `width` is a percentage of the room around
    int align { 0 };              // a table's place in its line: 0 left, 1 centre, 2 right
    int valign { 1 };             // a cell's content: 0 top, 1 middle, 2 bottom
    int padding { 1 };
    int spacing { 2 };
    int border { 0 };
    bool has_background { false };
    COLORREF background { 0 };
    int margin_top { 0 };         // in hundredths of the font's height
    int margin_bottom { 0 };
};

struct HtmlItem {
    enum class Kind { Text, LineBreak, ParagraphBreak, Image, Button, TableStart, RowStart, CellStart, CellEnd, RowEnd,
                      TableEnd };
    Kind kind { Kind::Text };
    std::u16string text;   // text; a button's caption
    std::u16string source; // an image's address; a button's name
    HtmlStyle style;
    HtmlBlock block;       // tables, cells and buttons
};

struct HtmlLink {
    std::u16string href;
    std::u16string target;
};

class HtmlDocument {
public:
    void clear();
    // The source arrives in pieces (DTM_ADDTEXT); it is parsed as a whole on each call.
    void append(std::string_view utf8);
    void append(std::u16string_view text);

    const std::vector<HtmlItem>& items() const { return m_items; }
    const std::vector<HtmlLink>& links() const { return m_links; }
    bool has_background() const { return m_has_background; }
    COLORREF background() const { return m_background; }
    // All text with breaks as "\n", for tests and accessibility.
    std::u16string plain_text() const;

    static std::u16string DecodeEntities(std::u16string_view text);

private:
    void parse();

    std::u16string m_source;
    std::vector<HtmlItem> m_items;
    std::vector<HtmlLink> m_links;
    bool m_has_background { false };
    COLORREF m_background { 0 };
};

}
