// Right-to-left text in one DrawText call: runs put in visual order by the bidirectional
// algorithm, Arabic joined, and the character types that detect such text.
#include "GdiTextCanvas.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Hebrew and Arabic at a size where their letters are told apart.
class RightToLeftCanvas : public TextCanvas {
public:
    RightToLeftCanvas()
        : TextCanvas(160, 24, 32, 14)
    {
    }
};

const UINT kLine = DT_SINGLELINE | DT_NOPREFIX | DT_NOCLIP;

std::string drawn(const std::u16string& text)
{
    RightToLeftCanvas canvas;
    RECT r { 2, 2, 158, 22 };
    DrawTextW(canvas.dc(), text.c_str(), -1, &r, kLine);
    return canvas.ink();
}

// ExtTextOut at the same place, reading right to left when asked.
std::string written(const std::u16string& text, UINT options)
{
    RightToLeftCanvas canvas;
    ExtTextOutW(canvas.dc(), 2, 2, options, nullptr, text.c_str(), static_cast<UINT>(text.size()), nullptr);
    return canvas.ink();
}

// The reference: each piece drawn on its own, left to right, each after the last.
std::string drawn_in_pieces(const std::vector<std::u16string>& pieces)
{
    RightToLeftCanvas canvas;
    int x = 2;
    for (const auto& piece : pieces) {
        RECT r { x, 2, 158, 22 };
        DrawTextW(canvas.dc(), piece.c_str(), -1, &r, kLine);
        x += canvas.extent(piece);
    }
    return canvas.ink();
}

struct VisualOrder {
    const char* name;
    std::u16string text;                // logical order, as stored
    std::vector<std::u16string> pieces; // what the eye reads from the left
    UINT options { 0 };                 // ETO_RTLREADING: drawn by ExtTextOut reading right to left
};

class RightToLeftText : public testing::TestWithParam<VisualOrder> { };

TEST_P(RightToLeftText, DrawsItsRunsInVisualOrder)
{
    const VisualOrder& row = GetParam();
    std::string expected = drawn_in_pieces(row.pieces);
    if (row.options & ETO_RTLREADING)
        EXPECT_EQ(written(row.text, row.options), expected) << "expected:\n" << expected;
    else
        EXPECT_EQ(drawn(row.text), expected) << "expected:\n" << expected;
    RightToLeftCanvas canvas;
    int sum = 0;
    for (const auto& piece : row.pieces)
        sum += canvas.extent(piece);
    EXPECT_EQ(canvas.extent(row.text), sum); // measured as drawn
}

// Hebrew alef, bet, gimel; shin, lamed, vav, final mem.
INSTANTIATE_TEST_SUITE_P(Table, RightToLeftText, testing::Values(
    VisualOrder { "HebrewWord", u"\u05D0\u05D1\u05D2", { u"\u05D2", u"\u05D1", u"\u05D0" } },
    VisualOrder { "HebrewInLatin", u"ab \u05D0\u05D1\u05D2 cd", { u"ab ", u"\u05D2", u"\u05D1", u"\u05D0", u" cd" } },
    VisualOrder { "LatinInHebrew", u"\u05D0 ab \u05D1", { u"\u05D0", u" ab ", u"\u05D1" } },
    // Numbers after Hebrew stay left to right but go left of the word, the space between them too.
    VisualOrder { "NumberAfterHebrew", u"\u05D0\u05D1 123", { u"123", u" ", u"\u05D1", u"\u05D0" } },
    // A bracket in a right-to-left run is drawn mirrored.
    VisualOrder { "MirroredBrackets", u"\u05D0(\u05D1)", { u"(", u"\u05D1", u")", u"\u05D0" } },
    // The marks the message view inserts, and the zero-width space it splits on, take no room.
    VisualOrder { "RightToLeftMarks", u"\u200F\u05E9\u05DC\u05D5\u05DD\u200F",
                  { u"\u05DD", u"\u05D5", u"\u05DC", u"\u05E9" } },
    VisualOrder { "ZeroWidthSpace", u"ab\u200Bcd", { u"ab", u"cd" } },
    // Read right to left, a run of Latin words keeps its order and goes left of the Hebrew;
    // Hebrew alone reads the same either way.
    VisualOrder { "LatinRunInRightToLeftReading", u"\u05E9\u05DC\u05D5\u05DD one two",
                  { u"one two", u" ", u"\u05DD", u"\u05D5", u"\u05DC", u"\u05E9" }, ETO_RTLREADING },
    VisualOrder { "HebrewWordsInRightToLeftReading", u"\u05D0\u05D1 \u05D2",
                  { u"\u05D2", u" ", u"\u05D1", u"\u05D0" }, ETO_RTLREADING },
    // Arabic letters join: initial, medial and final forms of beh, the final one leftmost.
    VisualOrder { "ArabicJoins", u"\u0628\u0628\u0628", { u"\uFE90", u"\uFE92", u"\uFE91" } }),
    [](const testing::TestParamInfo<VisualOrder>& info) { return std::string(info.param.name); });

TEST(RightToLeftText, ReorderingIsNotMirroringTheWholeLine)
{
    std::string logical = drawn(u"\u05D0\u05D1\u05D2");
    EXPECT_NE(logical, drawn_in_pieces({ u"\u05D0", u"\u05D1", u"\u05D2" }));
    EXPECT_NE(logical.find_first_not_of(".\n"), std::string::npos);
    // Joined Arabic is not its letters drawn apart.
    EXPECT_NE(drawn(u"\u0628\u0628\u0628"), drawn_in_pieces({ u"\u0628", u"\u0628", u"\u0628" }));
}

TEST(RightToLeftText, MeasuringAgreesWithDrawing)
{
    RightToLeftCanvas canvas;
    const std::u16string text = u"\u0645\u0631\u062D\u0628\u0627 ab";
    RECT calc { 0, 0, 1000, 0 };
    DrawTextW(canvas.dc(), text.c_str(), -1, &calc, kLine | DT_CALCRECT);
    EXPECT_EQ(calc.right, canvas.extent(text));
    // Per-character extents grow to the whole width.
    std::vector<int> widths(text.size());
    SIZE size {};
    int fit = 0;
    ASSERT_TRUE(GetTextExtentExPointW(canvas.dc(), text.c_str(), static_cast<int>(text.size()), 1000, &fit,
                                      widths.data(), &size));
    EXPECT_EQ(fit, static_cast<int>(text.size()));
    EXPECT_EQ(widths.back(), size.cx);
    EXPECT_EQ(size.cx, canvas.extent(text));
    for (size_t i = 1; i < widths.size(); ++i)
        EXPECT_GE(widths[i], widths[i - 1]);
    // The drawn ink stays inside the measured width.
    RECT r { 0, 0, 160, 24 };
    DrawTextW(canvas.dc(), text.c_str(), -1, &r, kLine);
    std::string ink = canvas.ink();
    for (size_t line = 0; line < 24; ++line)
        EXPECT_EQ(ink.substr(line * 161 + static_cast<size_t>(calc.right) + 1, 160 - static_cast<size_t>(calc.right) - 1),
                  std::string(160 - static_cast<size_t>(calc.right) - 1, '.'));
}

TEST(RightToLeftText, EllipsisStaysAtTheEndOfTheLogicalText)
{
    RightToLeftCanvas canvas;
    const std::u16string text = u"\u05D0\u05D1\u05D2\u05D3\u05D4\u05D5\u05D6\u05D7\u05D8\u05D9\u05DB\u05DC";
    int width = canvas.extent(u"\u05D0\u05D1\u05D2") + canvas.extent(u"...");
    RECT r { 2, 2, 2 + width, 22 };
    DrawTextW(canvas.dc(), text.c_str(), -1, &r, DT_SINGLELINE | DT_END_ELLIPSIS);
    // The dots follow the kept start of the text, to its left as the paragraph reads left to right.
    EXPECT_EQ(canvas.ink(), drawn_in_pieces({ u"\u05D2", u"\u05D1", u"\u05D0", u"..." }));
}

struct Typed {
    const char* name;
    std::u16string text;
    std::vector<WORD> types;
};

class StringTypes : public testing::TestWithParam<Typed> { };

TEST_P(StringTypes, LayoutTypesOfEachUnit)
{
    const Typed& row = GetParam();
    std::vector<WORD> types(row.text.size(), 0xFFFF);
    ASSERT_TRUE(GetStringTypeW(CT_CTYPE2, row.text.c_str(), static_cast<int>(row.text.size()), types.data()));
    EXPECT_EQ(types, row.types);
    std::vector<WORD> ex(row.text.size(), 0xFFFF);
    ASSERT_TRUE(GetStringTypeExW(LOCALE_USER_DEFAULT, CT_CTYPE2, row.text.c_str(), static_cast<int>(row.text.size()),
                                 ex.data()));
    EXPECT_EQ(ex, row.types);
}

INSTANTIATE_TEST_SUITE_P(Table, StringTypes, testing::Values(
    Typed { "Latin", u"Ab", { C2_LEFTTORIGHT, C2_LEFTTORIGHT } },
    Typed { "HebrewAndArabic", u"\u05D0\u0628", { C2_RIGHTTOLEFT, C2_RIGHTTOLEFT } },
    Typed { "Marks", u"\u200E\u200F\u200B", { C2_LEFTTORIGHT, C2_RIGHTTOLEFT, C2_NOTAPPLICABLE } },
    Typed { "Numbers", u"1+$\u0661,", { C2_EUROPENUMBER, C2_EUROPESEPARATOR, C2_EUROPETERMINATOR, C2_ARABICNUMBER,
                                        C2_COMMONSEPARATOR } },
    Typed { "Spacing", u" \t\n!", { C2_WHITESPACE, C2_SEGMENTSEPARATOR, C2_BLOCKSEPARATOR, C2_OTHERNEUTRAL } },
    // A pair of surrogates is one character (Phoenician alf is right to left).
    Typed { "SurrogatePair", u"\U00010900a", { C2_RIGHTTOLEFT, C2_RIGHTTOLEFT, C2_LEFTTORIGHT } }),
    [](const testing::TestParamInfo<Typed>& info) { return std::string(info.param.name); });

TEST(StringTypes, TerminatedTextAndRefusals)
{
    WORD types[4] = { 9, 9, 9, 9 };
    ASSERT_TRUE(GetStringTypeW(CT_CTYPE2, u"a\u05D0", -1, types));
    EXPECT_EQ(types[0], C2_LEFTTORIGHT);
    EXPECT_EQ(types[1], C2_RIGHTTOLEFT);
    EXPECT_EQ(types[2], C2_NOTAPPLICABLE); // the terminator
    EXPECT_EQ(types[3], 9);
    EXPECT_FALSE(GetStringTypeW(CT_CTYPE2, u"a", 0, types));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_FALSE(GetStringTypeW(CT_CTYPE2, nullptr, 1, types));
    EXPECT_FALSE(GetStringTypeW(7, u"a", 1, types));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_FLAGS));
}

}
