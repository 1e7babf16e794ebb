#include "controls/HtmlDocument.h"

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
