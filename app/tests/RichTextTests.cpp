// Message bodies as the chat lays them out: which elements a body becomes (words, links, group
// names, smileys, line breaks, the "/me" action) and where each piece lands at a width, checked
// against the small font's own measurements; taps on links; the pixels that reach the screen.
#include "chat/RichText.h"
#include "shell/MainWindow.h"

#include <api/Api.h>
#include <common/BitmapDC.h>
#include <common/DibSurface.h>
#include <common/ScreenDC.h>
#include <common/SelectedObject.h>
#include <common/TextConversion.h>
#include <toolkit/FontCache.h>
#include <toolkit/ThemeManager.h>

#include <DeviceTest.h>
#include <platform_shell_test.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

class RichTextTest : public testdevice::DeviceTest {
protected:
    void SetUp() override { Clean(); }
    void TearDown() override { Clean(); }

    static void Clean()
    {
        ReleaseThemeManager();
        ResetFonts();
        QV_API_Cleanup();
    }
};

// The width of a run of text in the small font, as the layout measures it.
int Measure(const std::u16string& text)
{
    ScreenDC screen;
    SelectedObject font(screen.Handle(), GetSmallFont()->Handle());
    SIZE size {};
    GetTextExtentPoint32W(screen.Handle(), text.data(), static_cast<int>(text.size()), &size);
    return size.cx;
}

RichText Make(const std::u16string& body, const char* linkTarget = nullptr)
{
    std::string bytes = WideToUtf8(body);
    return RichText(bytes.data(), bytes.size(), linkTarget);
}

struct ExpectedPiece {
    std::u16string text;
    int line;
};

struct ExpectedElement {
    char kind; // 'T' text, 'S' smiley, 'B' line break
    std::u16string text;
    bool link;
    bool action;
    std::vector<ExpectedPiece> pieces;
};

struct LayoutCase {
    const char* title;
    std::u16string body;
    std::u16string widthOf; // the width is this text's plus `pixels`
    int pixels;
    bool rightToLeft;
    std::vector<ExpectedElement> elements;
    // The pieces (numbered in text order) from the left, line after line; empty: in text order,
    // or in reverse on each line of a right-to-left text.
    std::vector<int> fromTheLeft {};
};

std::vector<ExpectedPiece> On(int line, std::u16string text)
{
    return { { std::move(text), line } };
}

ExpectedElement Word(std::u16string text, int line = 0)
{
    return { 'T', text, false, false, On(line, text) };
}

ExpectedElement Link(std::u16string text, int line = 0)
{
    return { 'T', text, true, false, On(line, text) };
}

ExpectedElement Action(std::u16string text, int line = 0)
{
    return { 'T', text, false, true, On(line, text) };
}

ExpectedElement Broken(std::u16string text, std::vector<ExpectedPiece> pieces)
{
    return { 'T', std::move(text), false, false, std::move(pieces) };
}

ExpectedElement Smiley(int line = 0)
{
    return { 'S', u"", false, false, On(line, u"") };
}

const ExpectedElement kBreak { 'B', u"", false, false, {} };

class RichTextLayoutTable : public RichTextTest, public ::testing::WithParamInterface<LayoutCase> {
};

TEST_P(RichTextLayoutTable, PlacesEachElementOnItsLines)
{
    const LayoutCase& c = GetParam();
    RichText text = Make(c.body);
    const int width = Measure(c.widthOf) + c.pixels;
    const int height = text.Layout(width);
    EXPECT_EQ(text.IsRightToLeft(), c.rightToLeft);

    const auto& elements = text.Elements();
    ASSERT_EQ(elements.size(), c.elements.size());
    // Lines are numbered by their bottoms, where the pieces of one line meet.
    std::map<LONG, int> lineOfBottom;
    for (const auto& element : elements)
        for (const RECT& rect : element->Rects())
            lineOfBottom.emplace(rect.bottom, 0);
    int line = 0;
    for (auto& entry : lineOfBottom)
        entry.second = line++;

    struct Placed {
        RECT rect;
        int line;
    };
    std::vector<Placed> placed;
    for (size_t i = 0; i < elements.size(); ++i) {
        SCOPED_TRACE("element " + std::to_string(i));
        const ExpectedElement& expected = c.elements[i];
        RichTextElement* element = elements[i].Get();
        const auto& rects = element->Rects();
        ASSERT_EQ(rects.size(), expected.pieces.size());
        for (size_t k = 0; k < rects.size(); ++k)
            placed.push_back({ rects[k], lineOfBottom[rects[k].bottom] });
        EXPECT_EQ(element->IsLink(), expected.link);
        switch (expected.kind) {
        case 'T': {
            auto* word = dynamic_cast<TextElement*>(element);
            ASSERT_NE(word, nullptr);
            EXPECT_EQ(WideToUtf8(word->Text()), WideToUtf8(expected.text));
            EXPECT_EQ(word->IsAction(), expected.action);
            ASSERT_EQ(word->PieceStarts().size(), rects.size());
            size_t start = 0;
            for (size_t k = 0; k < rects.size(); ++k) {
                const ExpectedPiece& piece = expected.pieces[k];
                EXPECT_EQ(word->PieceStarts()[k], static_cast<int32_t>(start));
                EXPECT_EQ(WideToUtf8(word->Text().substr(start, piece.text.size())), WideToUtf8(piece.text));
                EXPECT_EQ(lineOfBottom[rects[k].bottom], piece.line) << WideToUtf8(piece.text);
                EXPECT_EQ(rects[k].right - rects[k].left, Measure(piece.text)) << WideToUtf8(piece.text);
                EXPECT_EQ(rects[k].bottom - rects[k].top, GetSmallLineHeight());
                start += piece.text.size();
            }
            if (!rects.empty()) {
                EXPECT_EQ(start, word->Text().size()) << "the pieces cover the whole word";
            }
            break;
        }
        case 'S': {
            auto* smiley = dynamic_cast<SmileyElement*>(element);
            ASSERT_NE(smiley, nullptr);
            for (size_t k = 0; k < rects.size(); ++k) {
                EXPECT_EQ(lineOfBottom[rects[k].bottom], expected.pieces[k].line);
                EXPECT_EQ(rects[k].right - rects[k].left, smiley->Shown().cx);
                EXPECT_EQ(rects[k].bottom - rects[k].top, smiley->Shown().cy);
            }
            break;
        }
        case 'B':
            EXPECT_NE(dynamic_cast<LineBreakElement*>(element), nullptr);
            break;
        }
    }

    // Each line's pieces follow each other without gaps from the left edge in the order expected:
    // text order, or right-to-left text from the right with its finished lines flush on the left.
    std::vector<int> fromTheLeft = c.fromTheLeft;
    if (fromTheLeft.empty()) {
        for (size_t k = 0; k < placed.size();) {
            size_t end = k;
            while (end < placed.size() && placed[end].line == placed[k].line)
                ++end;
            for (size_t i = k; i < end; ++i)
                fromTheLeft.push_back(static_cast<int>(c.rightToLeft ? end - 1 - (i - k) : i));
            k = end;
        }
    }
    ASSERT_EQ(fromTheLeft.size(), placed.size());
    for (size_t v = 0; v < fromTheLeft.size(); ++v) {
        const Placed& piece = placed[static_cast<size_t>(fromTheLeft[v])];
        const bool firstOfLine = v == 0 || placed[static_cast<size_t>(fromTheLeft[v - 1])].line != piece.line;
        EXPECT_EQ(piece.rect.left, firstOfLine ? 0 : placed[static_cast<size_t>(fromTheLeft[v - 1])].rect.right)
            << "piece " << fromTheLeft[v];
    }
    EXPECT_EQ(height, lineOfBottom.empty() ? 0 : lineOfBottom.rbegin()->first);
}

const std::u16string kHebrewHello = u"\u05E9\u05DC\u05D5\u05DD";
const std::u16string kHebrewWorld = u"\u05E2\u05D5\u05DC\u05DD";

INSTANTIATE_TEST_SUITE_P(
    Bodies, RichTextLayoutTable,
    ::testing::Values(
        LayoutCase { "me_as_first_word", u"/me waves", u"", 1000, false,
                     { Action(u"*"), Action(u" "), Action(u"waves"), Action(u" *") } },
        LayoutCase { "me_as_second_word", u"Ann /me waves", u"", 1000, false,
                     { Word(u"Ann"), Word(u" "), Action(u"*"), Action(u" "), Action(u"waves"), Action(u" *") } },
        LayoutCase { "me_as_third_word_is_text", u"Ann and /me waves", u"", 1000, false,
                     { Word(u"Ann"), Word(u" "), Word(u"and"), Word(u" "), Word(u"/me"), Word(u" "), Word(u"waves") } },
        LayoutCase { "me_after_a_leading_space_follows_an_empty_word", u" /me waves", u"", 1000, false,
                     { Word(u""), Word(u" "), Action(u"*"), Action(u" "), Action(u"waves"), Action(u" *") } },
        LayoutCase { "bracketed_name_with_spaces_is_one_link", u"join [Night owls] now", u"", 1000, false,
                     { Word(u"join"), Word(u" "), Link(u"[Night owls]"), Word(u" "), Word(u"now") } },
        LayoutCase { "unclosed_bracket_runs_to_the_end_and_is_no_link", u"see [Night owls", u"", 1000, false,
                     { Word(u"see"), Word(u" "), Word(u"[Night owls") } },
        LayoutCase { "two_line_feeds_break_twice_but_add_one_line", u"one\n\ntwo", u"", 1000, false,
                     { Word(u"one", 0), kBreak, kBreak, Word(u"two", 1) } },
        LayoutCase { "line_feed_inside_spaces", u"one \n two", u"", 1000, false,
                     { Word(u"one", 0), Word(u" ", 0), kBreak, Word(u" ", 1), Word(u"two", 1) } },
        LayoutCase { "words_wrap_whole", u"aaa aaa", u"aaaa", 0, false,
                     { Word(u"aaa", 0), Word(u" ", 0), Word(u"aaa", 1) } },
        LayoutCase { "word_wider_than_the_line", u"aaaaaaaaaa", u"aaaa", 0, false,
                     { Broken(u"aaaaaaaaaa", { { u"aaaa", 0 }, { u"aaaa", 1 }, { u"aa", 2 } }) } },
        LayoutCase { "word_wider_than_the_line_starts_where_the_line_is", u"aa aaaaaaaaaa", u"aaaa", 0, false,
                     { Word(u"aa", 0), Word(u" ", 0),
                       Broken(u"aaaaaaaaaa", { { u"a", 0 }, { u"aaaa", 1 }, { u"aaaa", 2 }, { u"a", 3 } }) } },
        LayoutCase { "one_pixel_width_puts_each_character_on_a_line", u"hi you", u"", 1, false,
                     { Broken(u"hi", { { u"h", 0 }, { u"i", 1 } }), Broken(u" ", { { u" ", 2 } }),
                       Broken(u"you", { { u"y", 3 }, { u"o", 4 }, { u"u", 5 } }) } },
        LayoutCase { "right_to_left_line", kHebrewHello + u", " + kHebrewWorld, u"", 1000, true,
                     { Word(kHebrewHello + u",\u200F"), Word(u" "), Word(kHebrewWorld) } },
        LayoutCase { "right_to_left_lines_wrap_from_the_right", kHebrewHello + u" " + kHebrewWorld + u" " + kHebrewHello,
                     kHebrewHello + u" " + kHebrewWorld + u" ", 1, true,
                     { Word(kHebrewHello, 0), Word(u" ", 0), Word(kHebrewWorld, 0), Word(u" ", 0), Word(kHebrewHello, 1) } },
        // English inside a right-to-left text reads from the left within each line; numbers and
        // right-to-left words alone keep the layout from the right.
        LayoutCase { "left_to_right_run_in_right_to_left_text", kHebrewHello + u" one two three", u"", 1000, true,
                     { Word(kHebrewHello), Word(u" "), Word(u"one"), Word(u" "), Word(u"two"), Word(u" "), Word(u"three") },
                     { 2, 3, 4, 5, 6, 1, 0 } },
        LayoutCase { "left_to_right_runs_end_with_their_line",
                     kHebrewHello + u" one two three " + kHebrewWorld, kHebrewHello + u" one two ", 1, true,
                     { Word(kHebrewHello, 0), Word(u" ", 0), Word(u"one", 0), Word(u" ", 0), Word(u"two", 0),
                       Word(u" ", 0), Word(u"three", 1), Word(u" ", 1), Word(kHebrewWorld, 1) },
                     { 2, 3, 4, 5, 1, 0, 8, 7, 6 } },
        LayoutCase { "numbers_in_right_to_left_text_stay_from_the_right", kHebrewHello + u" 12 34", u"", 1000, true,
                     { Word(kHebrewHello), Word(u" "), Word(u"12"), Word(u" "), Word(u"34") } },
        LayoutCase { "smiley_between_english_words_joins_their_run", kHebrewHello + u" hi :) you", u"", 1000, true,
                     { Word(kHebrewHello), Word(u" "), Word(u"hi"), Word(u" "), Smiley(), Word(u" "), Word(u"you") },
                     { 2, 3, 4, 5, 6, 1, 0 } },
        LayoutCase { "link_followed_by_a_comma", u"see www.yarvo.com, now", u"", 1000, false,
                     { Word(u"see"), Word(u" "), Link(u"www.yarvo.com,"), Word(u" "), Word(u"now") } },
        // A scheme in any case, but only with its slashes; "www." as the shell completes it.
        LayoutCase { "link_prefixes_as_the_shell_takes_them", u"HTTP://a.b ftps:x Www.c WWW.c [x] [] ht", u"", 1000, false,
                     { Link(u"HTTP://a.b"), Word(u" "), Word(u"ftps:x"), Word(u" "), Word(u"Www.c"), Word(u" "),
                       Link(u"WWW.c"), Word(u" "), Link(u"[x]"), Word(u" "), Word(u"[]"), Word(u" "), Word(u"ht") } },
        LayoutCase { "smileys_are_pictures", u"hi :) (ninja)", u"", 1000, false,
                     { Word(u"hi"), Word(u" "), Smiley(), Word(u" "), Smiley() } }),
    [](const ::testing::TestParamInfo<LayoutCase>& info) { return std::string(info.param.title); });

TEST_F(RichTextTest, AnAdvertisementIsOneLinkThatOpensItsTarget)
{
    RichText text = Make(u"/me buy now", "http://ads.example/offer");
    text.Layout(1000);
    ASSERT_EQ(text.Elements().size(), 6u);
    for (size_t i = 1; i < 5; ++i)
        EXPECT_TRUE(text.Elements()[i]->IsLink()) << i;
    EXPECT_FALSE(text.Elements()[0]->IsLink()) << "the action's asterisks are no links";
    EXPECT_FALSE(text.Elements()[5]->IsLink());

    platform_test::ClearShellExecutions();
    const RECT& now = text.Elements()[4]->Rects().at(0);
    EXPECT_TRUE(text.HitTestLink({ now.left + 1, now.top + 1 }));
    EXPECT_TRUE(text.ClickAt({ now.left + 1, now.top + 1 }));
    auto runs = platform_test::ShellExecutions();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(WideToUtf8(runs[0].file), "http://ads.example/offer");
    EXPECT_EQ(WideToUtf8(runs[0].verb), "open");
}

// A word is a link only when the shell opens it as a web address; any other word that starts
// like one would open a file of the phone, or start a program, on one tap.
TEST_F(RichTextTest, OnlyWhatTheShellOpensAsAWebAddressIsALink)
{
    struct Case {
        std::u16string word;
        bool link;
    };
    const Case cases[] = {
        { u"http://x.org/a", true },
        { u"HTTPS://x.org", true },
        { u"ftp://files.x.org", true },
        { u"ftps://files.x.org", true },
        { u"www.yarvo.com", true },
        { u"WWW.yarvo.com", true },
        { u"http:\\..\\.device\\device-id", false },
        { u"http:x.org", false },
        { u"https:\\Windows\\wceload.exe", false },
        { u"ftp:offer.cab", false },
        { u"Www.yarvo.com", false },
        { u"www.", false },
        { u"file:///etc/passwd", false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(WideToUtf8(c.word));
        RichText text = Make(c.word);
        text.Layout(1000);
        ASSERT_EQ(text.Elements().size(), 1u);
        EXPECT_EQ(text.Elements()[0]->IsLink(), c.link);
        const RECT& rect = text.Elements()[0]->Rects().at(0);
        const POINT centre { (rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2 };
        platform_test::ClearShellExecutions();
        EXPECT_EQ(text.HitTestLink(centre), c.link);
        EXPECT_EQ(text.ClickAt(centre), c.link);
        auto runs = platform_test::ShellExecutions();
        ASSERT_EQ(runs.size(), c.link ? 1u : 0u);
        if (c.link) {
            EXPECT_EQ(runs[0].file, c.word);
        }
        // The element's own tap, whatever reaches it, opens nothing else either.
        text.Elements()[0]->Click();
        EXPECT_EQ(platform_test::ShellExecutions().size(), c.link ? 2u : 0u);
    }
}

TEST_F(RichTextTest, AnAdvertisementWhoseTargetIsNoWebAddressIsNoLink)
{
    for (const char* target : { "\\Program Files\\Yarvo\\wceload.exe", "\\My Documents\\offer.cab", "http:offer" }) {
        SCOPED_TRACE(target);
        RichText text = Make(u"buy now", target);
        text.Layout(1000);
        EXPECT_TRUE(text.LinkTarget().empty());
        platform_test::ClearShellExecutions();
        for (const auto& element : text.Elements()) {
            const RECT& rect = element->Rects().at(0);
            const POINT inside { rect.left + 1, rect.top + 1 };
            EXPECT_FALSE(element->IsLink());
            EXPECT_FALSE(text.HitTestLink(inside));
            EXPECT_FALSE(text.ClickAt(inside));
        }
        EXPECT_TRUE(platform_test::ShellExecutions().empty());
        EXPECT_FALSE(OpenLink(Utf8ToWide(target))) << "nor is it opened when asked directly";
        EXPECT_TRUE(platform_test::ShellExecutions().empty());
    }
}

TEST_F(RichTextTest, TapsOpenLinksJoinGroupsAndIgnorePlainWords)
{
    std::vector<std::u16string> joined;
    QV_RegisterFunction(
        MainWindow::kJoinGroupFunction,
        [](void* context, void* parameter) -> intptr_t {
            static_cast<std::vector<std::u16string>*>(context)->push_back(static_cast<const char16_t*>(parameter));
            return 1;
        },
        &joined);
    RichText text = Make(u"go www.yarvo.com [Night owls]\nplain");
    text.Layout(1000);
    auto centre = [&](size_t element) {
        const RECT& rect = text.Elements()[element]->Rects().at(0);
        return POINT { (rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2 };
    };
    platform_test::ClearShellExecutions();

    EXPECT_FALSE(text.HitTestLink(centre(0)));
    EXPECT_FALSE(text.ClickAt(centre(0)));
    EXPECT_TRUE(text.HitTestLink(centre(2)));
    EXPECT_TRUE(text.ClickAt(centre(2)));
    EXPECT_TRUE(text.ClickAt(centre(4)));
    EXPECT_FALSE(text.HitTestLink({ 999, 1 })) << "beyond the text's end";
    EXPECT_FALSE(text.ClickAt({ 999, 1 }));

    auto runs = platform_test::ShellExecutions();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(WideToUtf8(runs[0].file), "www.yarvo.com") << "passed as written, without a scheme";
    ASSERT_EQ(joined.size(), 1u);
    EXPECT_EQ(WideToUtf8(joined[0]), "Night owls");
    QV_UnregisterFunction(MainWindow::kJoinGroupFunction);
}

TEST_F(RichTextTest, SmileysFollowTheSettingAndOneWiderThanTheLineIsNotShown)
{
    QV_SetSettingLong(kSettingShowSmilies, 0);
    RichText plain = Make(u":)");
    ASSERT_EQ(plain.Elements().size(), 1u);
    EXPECT_NE(dynamic_cast<TextElement*>(plain.Elements()[0].Get()), nullptr);

    QV_SetSettingLong(kSettingShowSmilies, 1);
    RichText smiley = Make(u":)");
    ASSERT_EQ(smiley.Elements().size(), 1u);
    auto* element = dynamic_cast<SmileyElement*>(smiley.Elements()[0].Get());
    ASSERT_NE(element, nullptr);
    const int shownWidth = element->Shown().cx;
    EXPECT_EQ(smiley.Layout(shownWidth + 1), element->Shown().cy);
    EXPECT_EQ(element->Rects().size(), 1u);
    EXPECT_EQ(smiley.Layout(shownWidth), 0);
    EXPECT_TRUE(element->Rects().empty());
}

// The strip's cells are drawn for a 16-pixel line: on a screen of twice the density they grow
// with the text, whole pixels doubled, and keep the text's height rather than half of it.
TEST_F(RichTextTest, SmileysGrowWithTheTextOnDenserScreens)
{
    for (const int dpi : { 96, 192 }) {
        SCOPED_TRACE(dpi);
        testdevice::ScreenScope screen(dpi == 96 ? 240 : 480, dpi == 96 ? 320 : 640, dpi, u"PocketPC");
        Clean();
        RichText text = Make(u"hi :)");
        text.Layout(1000);
        ASSERT_EQ(text.Elements().size(), 3u);
        auto* smiley = dynamic_cast<SmileyElement*>(text.Elements()[2].Get());
        ASSERT_NE(smiley, nullptr);
        const RECT cell = smiley->Cell();
        const int scale = dpi / 96;
        EXPECT_EQ(smiley->Shown().cx, (cell.right - cell.left) * scale);
        EXPECT_EQ(smiley->Shown().cy, (cell.bottom - cell.top) * scale);
        const int lineHeight = GetSmallLineHeight();
        EXPECT_GE(smiley->Shown().cy * 4, lineHeight * 3) << "no smaller than three quarters of the text";
        EXPECT_LE(smiley->Shown().cy * 2, lineHeight * 3) << "no taller than one and a half lines";

        // Painted, the picture fills its rectangle: inked rows reach its bottom quarter.
        const RECT placed = smiley->Rects().at(0);
        DibSurface surface(placed.right + 1, placed.bottom + 1);
        ScreenDC screenDc;
        {
            BitmapDC dc(screenDc.Handle(), surface.Bitmap());
            RECT all { 0, 0, surface.Width(), surface.Height() };
            HBRUSH magenta = CreateSolidBrush(RGB(0xFF, 0, 0xFF));
            FillRect(dc.Handle(), &all, magenta);
            DeleteObject(magenta);
            smiley->Paint(dc.Handle(), { 0, 0 }, RGB(0, 0, 0));
        }
        int lowestInked = -1;
        for (int y = placed.top; y < placed.bottom; ++y)
            for (int x = placed.left; x < placed.right; ++x) {
                const uint8_t* p = surface.Pixel(x, y);
                if (RGB(p[2], p[1], p[0]) != RGB(0xFF, 0, 0xFF))
                    lowestInked = y;
            }
        EXPECT_GE(lowestInked, placed.bottom - (placed.bottom - placed.top) / 4);
    }
    Clean();
}

TEST_F(RichTextTest, TheBodyEndsAtItsLengthOrAZeroByteAndLosesItsCarriageReturns)
{
    const char body[] = "one\r\ntwo\0three";
    RichText text(body, sizeof body - 1, nullptr);
    EXPECT_EQ(WideToUtf8(text.Text()), "one\ntwo");
    text.SetText(body, 3, nullptr);
    EXPECT_EQ(WideToUtf8(text.Text()), "one");
    text.SetText(nullptr, 0, nullptr);
    EXPECT_TRUE(text.Elements().empty());
    EXPECT_EQ(text.Layout(100), 0);
}

struct SplitCase {
    std::u16string text;
    std::vector<std::u16string> items;
    size_t mostItems { SIZE_MAX };
};

TEST(RichTextSplitWords, WordsSeparatorRunsAndLineFeeds)
{
    const SplitCase cases[] = {
        { u"", {} },
        { u" a", { u"", u" ", u"a" } },
        { u"a \t b", { u"a", u" \t ", u"b" } },
        { u"a\nb", { u"a", u"\n", u"b" } },
        { u"a \n\n b\n", { u"a", u" ", u"\n", u"\n", u" ", u"b", u"\n" } },
        { u"a\u200Bb", { u"a", u"\u200B", u"b" } },
        { u"[a b]c d", { u"[a b]", u"c", u" ", u"d" } },
        { u"x [a b", { u"x", u" ", u"[a b" } },
        { u"a b c", { u"a", u" ", u"b c" }, 3 },
        { u"a \n\n\n b", { u"a", u" ", u"\n\n\n b" }, 3 },
    };
    for (const SplitCase& c : cases) {
        std::vector<std::string> got, expected;
        for (const auto& item : RichText::SplitWords(c.text, c.mostItems))
            got.push_back(WideToUtf8(item));
        for (const auto& item : c.items)
            expected.push_back(WideToUtf8(item));
        EXPECT_EQ(got, expected) << WideToUtf8(c.text);
    }
}

// Breaking a word by characters once started a new line at the same character whenever that one
// character did not fit, forever when a character is wider than the line.
TEST_F(RichTextTest, ALineNarrowerThanOneCharacterStillTakesOneCharacterPerLine)
{
    const std::u16string word = u"W\U0001F600i\u0301x";
    for (int width : { 1, 0, -100, INT_MIN }) {
        SCOPED_TRACE(width);
        RichText text = Make(u"ab " + word);
        const int height = text.Layout(width);
        size_t pieces = 0;
        for (const auto& element : text.Elements()) {
            auto* run = dynamic_cast<TextElement*>(element.Get());
            ASSERT_NE(run, nullptr);
            const auto& starts = run->PieceStarts();
            for (size_t k = 0; k < starts.size(); ++k) {
                size_t end = k + 1 < starts.size() ? starts[k + 1] : run->Text().size();
                EXPECT_LT(starts[k], static_cast<int32_t>(end)) << "every piece holds a character";
            }
            pieces += starts.size();
        }
        // "a", "b", " ", "W", the pair, "i" with its accent, "x": one line each, neither the
        // surrogate pair nor the combining accent torn from its character.
        EXPECT_EQ(pieces, 7u);
        EXPECT_EQ(height, 7 * GetSmallLineHeight());
    }
}

// Measuring growing prefixes cost the square of a word's length: a word as wide as the widest
// layout would never have been laid out.
TEST_F(RichTextTest, AWordOfMillionsOfCharactersIsMeasuredOnce)
{
    const size_t length = 400'000;
    std::string body(length, 'a');
    RichText text(body.data(), body.size(), nullptr);
    const int perLine = 1000;
    const int width = Measure(std::u16string(perLine, u'a'));
    text.Layout(width);
    auto* word = dynamic_cast<TextElement*>(text.Elements().at(0).Get());
    ASSERT_NE(word, nullptr);
    ASSERT_EQ(word->PieceStarts().size(), length / perLine);
    EXPECT_EQ(word->PieceStarts()[1], perLine);
    EXPECT_EQ(word->PieceStarts().back(), static_cast<int32_t>(length - perLine));

    // And at the widest width there is, one line holds as much as fits, measured in one pass.
    RichText wide(body.data(), body.size(), nullptr);
    const int lines = wide.Layout(INT_MAX) / GetSmallLineHeight();
    auto* wideWord = dynamic_cast<TextElement*>(wide.Elements().at(0).Get());
    ASSERT_NE(wideWord, nullptr);
    EXPECT_EQ(static_cast<int>(wideWord->PieceStarts().size()), lines);
    EXPECT_GE(lines, 2) << "wider than the widest line";
}

// One element per word would let a body of megabytes of short words take gigabytes: the words
// past a limit stay one plain run, and no character is lost.
TEST_F(RichTextTest, AFloodOfWordsKeepsEveryCharacterInABoundedNumberOfElements)
{
    std::string body;
    for (int i = 0; i < 100'000; ++i)
        body += "ab\n";
    RichText text(body.data(), body.size(), nullptr);
    EXPECT_LE(text.Elements().size(), 65'536u);
    std::u16string shown;
    for (const auto& element : text.Elements()) {
        if (auto* run = dynamic_cast<TextElement*>(element.Get()))
            shown += run->Text();
        else if (dynamic_cast<LineBreakElement*>(element.Get()))
            shown += u"\n";
    }
    EXPECT_TRUE(shown == text.Text());
    EXPECT_GT(text.Layout(200), 0);
}

// Colours and pixels as they reach a bitmap: the action in the theme's action colour, links in its
// link colour, plain words in the row's colour, the smiley's picture without its magenta, and no
// piece of a broken word drawing beyond the width.
TEST_F(RichTextTest, PaintsEachElementInItsColourWithinItsRectangles)
{
    const COLORREF background = RGB(255, 255, 255);
    const COLORREF plainColour = RGB(0, 0, 0);
    Theme* theme = GetThemeManager()->CurrentTheme();
    RichText text = Make(u"hi /me www.yarvo.com :) WWWWWWWWWWWWWWWWWWWWWWWW");
    const int width = 120;
    const int height = text.Layout(width);
    ASSERT_GT(height, 2 * GetSmallLineHeight()) << "the long word is broken over lines";

    const int margin = 10;
    DibSurface surface(width + 2 * margin, height + 2 * margin);
    ScreenDC screen;
    {
        BitmapDC dc(screen.Handle(), surface.Bitmap());
        RECT all { 0, 0, surface.Width(), surface.Height() };
        HBRUSH white = CreateSolidBrush(background);
        FillRect(dc.Handle(), &all, white);
        DeleteObject(white);
        text.Paint(dc.Handle(), { margin, margin, margin + width, margin + height }, plainColour);
    }
    auto pixel = [&](int x, int y) {
        const uint8_t* p = surface.Pixel(x, y);
        return RGB(p[2], p[1], p[0]);
    };
    // Colours drawn inside an element's rectangles.
    auto inked = [&](const RichTextElement& element) {
        std::vector<COLORREF> colours;
        for (const RECT& rect : element.Rects())
            for (int y = rect.top; y < rect.bottom; ++y)
                for (int x = rect.left; x < rect.right; ++x)
                    if (pixel(x + margin, y + margin) != background)
                        colours.push_back(pixel(x + margin, y + margin));
        return colours;
    };
    auto has = [](const std::vector<COLORREF>& colours, COLORREF colour) {
        return std::find(colours.begin(), colours.end(), colour) != colours.end();
    };
    // Text is smoothed: every inked pixel is a blend of the background and the one colour.
    auto blendsOf = [&](const std::vector<COLORREF>& colours, COLORREF colour) {
        auto channel = [](COLORREF c, int index) { return int((c >> (8 * index)) & 0xFF); };
        int widest = 0;
        for (int i = 1; i < 3; ++i)
            if (std::abs(channel(colour, i) - channel(background, i))
                > std::abs(channel(colour, widest) - channel(background, widest)))
                widest = i;
        for (COLORREF ink : colours) {
            double share = double(channel(ink, widest) - channel(background, widest))
                / (channel(colour, widest) - channel(background, widest));
            for (int i = 0; i < 3; ++i) {
                double expected = channel(background, i) + share * (channel(colour, i) - channel(background, i));
                if (std::abs(channel(ink, i) - expected) > 4)
                    return false;
            }
        }
        return !colours.empty();
    };
    const auto& elements = text.Elements();
    ASSERT_EQ(elements.size(), 10u);
    EXPECT_TRUE(blendsOf(inked(*elements[0]), plainColour)) << "a plain word";
    EXPECT_TRUE(blendsOf(inked(*elements[2]), theme->ActionText)) << "the asterisk";
    EXPECT_TRUE(blendsOf(inked(*elements[4]), theme->LinkText)) << "a link, also in the action";
    EXPECT_TRUE(blendsOf(inked(*elements[8]), theme->ActionText)) << "words after /me";
    auto smiley = inked(*elements[6]);
    EXPECT_GT(smiley.size(), 20u) << "the picture is drawn";
    EXPECT_FALSE(has(smiley, RGB(255, 0, 255))) << "magenta is transparent";

    for (int y = 0; y < surface.Height(); ++y) {
        for (int x = 0; x < surface.Width(); ++x) {
            if (x >= margin && x < margin + width && y >= margin && y < margin + height)
                continue;
            ASSERT_EQ(pixel(x, y), background) << "ink outside the text at " << x << "," << y;
        }
    }
}

}
