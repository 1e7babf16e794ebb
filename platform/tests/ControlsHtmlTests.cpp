#include "controls/HtmlDocument.h"
#include "controls/HtmlLayout.h"

#include <gtest/gtest.h>

using platform::controls::HtmlDocument;
using platform::controls::HtmlItem;

namespace {

struct HtmlCase {
    const char* name;
    const char* html;
    const char16_t* text;
};

class ControlsHtmlText : public testing::TestWithParam<HtmlCase> { };

TEST_P(ControlsHtmlText, Flattens)
{
    HtmlDocument doc;
    doc.append(std::string_view(GetParam().html));
    EXPECT_EQ(doc.plain_text(), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Rows, ControlsHtmlText, testing::Values(
    HtmlCase { "whitespace collapses", "  a \n\t b  ", u"a b" },
    HtmlCase { "line break", "one<br>two<br />three", u"one\ntwo\nthree" },
    HtmlCase { "paragraphs", "<p>one</p><p>two</p>", u"one\n\ntwo\n\n" },
    HtmlCase { "character references", "&#1055;&#x440;&lt;&amp;&gt;&bogus; & x", u"Пр<&>&bogus; & x" },
    HtmlCase { "utf8", "caf\xc3\xa9", u"café" },
    HtmlCase { "comments and scripts", "a<!-- <b>x</b> -->b<script>var x;</script>c", u"abc" },
    HtmlCase { "unknown tags keep text", "<blink>hi</blink> <span>there</span>", u"hi there" },
    HtmlCase { "table rows break", "<table><tr><td>a</td><td>b</td></tr><tr><td>c</td></tr></table>", u"a b\nc\n" },
    HtmlCase { "button", "x<input type='button' name='cmd:10' value='open'>", u"x[open]" }),
    [](const auto& info) { std::string n = info.param.name; for (char& ch : n) if (!isalnum(ch)) ch = '_'; return n; });

TEST(ControlsHtml, StylesLinksAndImages)
{
    HtmlDocument doc;
    doc.append(std::string_view(
        "<body style='background-color: #102030'><p style=\"font-size: 1.5em; color:#ff0000\">"
        "<b>Bold</b> plain <a href=\"http://x.example/&#97;\" target=\"_blank\">link</a>"
        "<img src='logo.png' alt='logo'></p></body>"));
    ASSERT_TRUE(doc.has_background());
    EXPECT_EQ(doc.background(), RGB(0x10, 0x20, 0x30));
    ASSERT_EQ(doc.links().size(), 1u);
    EXPECT_EQ(doc.links()[0].href, u"http://x.example/a") << "references decode in attributes";
    EXPECT_EQ(doc.links()[0].target, u"_blank");
    const auto& items = doc.items();
    ASSERT_GE(items.size(), 4u);
    EXPECT_EQ(items[0].text, u"Bold");
    EXPECT_TRUE(items[0].style.bold);
    EXPECT_EQ(items[0].style.font_percent, 150);
    EXPECT_TRUE(items[0].style.has_color);
    EXPECT_EQ(items[0].style.color, RGB(255, 0, 0));
    EXPECT_EQ(items[1].text, u" plain ");
    EXPECT_FALSE(items[1].style.bold);
    EXPECT_EQ(items[2].text, u"link");
    EXPECT_EQ(items[2].style.link, 0);
    EXPECT_EQ(items[3].kind, HtmlItem::Kind::Image);
    EXPECT_EQ(items[3].source, u"logo.png");
}

TEST(ControlsHtml, SourceArrivesInPiecesAndClearStartsOver)
{
    HtmlDocument doc;
    doc.append(std::string_view("<p>hel"));
    doc.append(std::string_view("lo <b"));
    doc.append(std::string_view(">world</b></p>"));
    EXPECT_EQ(doc.plain_text(), u"hello world\n\n");
    doc.clear();
    EXPECT_TRUE(doc.items().empty());
    EXPECT_TRUE(doc.links().empty());
}

TEST(ControlsHtml, ButtonsCarryTheirCommandNames)
{
    HtmlDocument doc;
    doc.append(std::string_view(
        "New message<br /><br /><table width='100%'><tr><td width='50%'><input type='button' name='cmd:10' "
        "value='Open' style='width: 100%'></td><td width='50%'><input type='button' name='cmd:11' "
        "value='Dismiss' style='width: 100%'></td></tr></table>"));
    std::vector<std::u16string> names;
    for (const HtmlItem& item : doc.items()) {
        if (item.kind == HtmlItem::Kind::Button)
            names.push_back(item.source + u"=" + item.text);
    }
    EXPECT_EQ(names, (std::vector<std::u16string> { u"cmd:10=Open", u"cmd:11=Dismiss" }));
}

}

namespace {

using platform::controls::HtmlLayout;

// The laid-out rectangles of the boxes whose text (or button caption) is `text`.
std::vector<RECT> boxes_of(const HtmlLayout& layout, const std::u16string& text)
{
    std::vector<RECT> out;
    for (const auto& b : layout.boxes())
        if (!b.background && b.text == text)
            out.push_back(b.rect);
    return out;
}

struct Laid {
    HtmlDocument document;
    HtmlLayout layout;
    Laid(const char* html, int width)
    {
        document.append(std::string_view(html));
        layout.layout(document, width);
    }
    RECT at(const std::u16string& text) const
    {
        auto found = boxes_of(layout, text);
        EXPECT_EQ(found.size(), 1u) << "one box for the text";
        return found.empty() ? RECT {} : found[0];
    }
};

TEST(ControlsHtmlTable, CellsOfARowSideBySideAndColumnsLineUp)
{
    Laid t("<table><tr><td>a</td><td>bbbb</td></tr><tr><td>cccccc</td><td>d</td></tr></table>after", 200);
    RECT a = t.at(u"a"), b = t.at(u"bbbb"), c = t.at(u"cccccc"), d = t.at(u"d"), after = t.at(u"after");
    EXPECT_EQ(a.left, c.left);
    EXPECT_EQ(b.left, d.left) << "a column starts at one place in every row";
    EXPECT_GT(b.left, c.right) << "the first column is as wide as its widest cell";
    EXPECT_EQ(a.top, b.top);
    EXPECT_GE(c.top, a.bottom);
    EXPECT_GE(after.top, d.bottom) << "what follows the table goes below it";
}

TEST(ControlsHtmlTable, PercentWidthsShareTheRoomAndButtonsFillTheirCells)
{
    // The new-message bubble's two buttons.
    Laid t("<table width='100%'><tr><td width='50%'><input type='button' name='cmd:10' value='Open' "
           "style='width: 100%'></td><td width='50%'><input type='button' name='cmd:11' value='Dismiss' "
           "style='width: 100%'></td></tr></table>",
           200);
    RECT open = t.at(u"Open"), dismiss = t.at(u"Dismiss");
    EXPECT_EQ(open.top, dismiss.top);
    EXPECT_LT(open.right, dismiss.left);
    EXPECT_NEAR(open.right - open.left, dismiss.right - dismiss.left, 1) << "equal halves";
    EXPECT_GT(open.right - open.left, 80) << "each button about half the width";
    EXPECT_LE(dismiss.right, 200);
    EXPECT_LT(open.left, 10);
}

TEST(ControlsHtmlTable, NarrowCellsWrapTheirTextInsideThem)
{
    Laid t("<table width='100%' cellspacing='0' cellpadding='0'><tr><td width='30%'>one two three four five</td>"
           "<td>x</td></tr></table>",
           200);
    RECT x = t.at(u"x");
    std::vector<LONG> tops;
    for (const auto& b : t.layout.boxes()) {
        if (b.background || b.text == u"x")
            continue;
        EXPECT_LE(b.rect.right, x.left) << "the first cell's words stay in its column";
        if (tops.empty() || tops.back() != b.rect.top)
            tops.push_back(b.rect.top);
    }
    EXPECT_GE(tops.size(), 3u) << "wrapped into lines";
    EXPECT_GE(x.left, 200 * 30 / 100 - 2);
}

TEST(ControlsHtmlTable, CentredTablesAndVerticalAlignment)
{
    Laid t("<table width='50%' align='center' cellspacing='0' cellpadding='0' style='background-color: #00FF00'>"
           "<tr><td>a<br>b<br>c</td><td valign='top'>t</td><td>m</td><td valign='bottom'>z</td></tr></table>",
           200);
    RECT a = t.at(u"a"), b = t.at(u"b"), c = t.at(u"c");
    EXPECT_EQ(t.at(u"t").top, a.top);
    EXPECT_EQ(t.at(u"m").top, b.top) << "cells are centred vertically unless told otherwise";
    EXPECT_EQ(t.at(u"z").bottom, c.bottom);
    RECT background {};
    for (const auto& box : t.layout.boxes())
        if (box.background)
            background = box.rect;
    EXPECT_NEAR(background.left, 50, 2) << "the table in the middle of its line";
    EXPECT_NEAR(background.right - background.left, 98, 2); // half of the 196 inside the view's margins
    EXPECT_EQ(a.left, background.left);
}

TEST(ControlsHtmlTable, UnfinishedAndStrayMarkupStillLaysOut)
{
    // Cells without rows, rows without an end, text between cells, a table cut off.
    Laid t("<table><td>a</td> stray <td>b<tr><td>c<table><tr><td>inner", 200);
    EXPECT_EQ(t.document.plain_text(), u"a b\nc\ninner\n\n");
    RECT a = t.at(u"a"), b = t.at(u"b"), c = t.at(u"c"), inner = t.at(u"inner");
    EXPECT_EQ(a.top, b.top);
    EXPECT_GT(c.top, a.top);
    EXPECT_GT(inner.top, c.top - 1);
    EXPECT_TRUE(boxes_of(t.layout, u"stray").empty());
    Laid cells_only("<td>x</td><tr>y", 200); // outside a table they are ignored, their text kept
    EXPECT_EQ(cells_only.document.plain_text(), u"xy");
}

}
