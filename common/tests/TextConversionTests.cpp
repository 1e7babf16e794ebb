#include <common/KeypadMatch.h>
#include <common/TextConversion.h>

#include <gtest/gtest.h>

namespace {

TEST(TextConversion, RoundTripsBetweenUtf8AndWide)
{
    struct Case {
        std::string utf8;
        WideString wide;
    };
    const Case cases[] = {
        { "", u"" },
        { "hello", u"hello" },
        { "gr\xc3\xbc\xc3\x9f \xe2\x82\xac", u"gr\u00fc\u00df \u20ac" },
        { "\xf0\x9f\x98\x80!", u"\U0001F600!" },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Utf8StringToWide(c.utf8), c.wide) << c.utf8;
        EXPECT_EQ(Utf8ToWide(c.utf8.c_str()), c.wide) << c.utf8;
        EXPECT_EQ(WideToUtf8(c.wide), c.utf8) << c.utf8;
    }
    EXPECT_EQ(Utf8ToWide(nullptr), u"");
}

TEST(TextConversion, ConversionStopsAtAnEmbeddedZero)
{
    EXPECT_EQ(Utf8StringToWide(std::string("ab\0cd", 5)), u"ab");
    EXPECT_EQ(WideToUtf8(WideString(u"ab\0cd", 5)), "ab");
}

TEST(TextConversion, ControlAndPrivateUseCharactersBecomeSpaces)
{
    WideString text = u"a\tb\u0001c\uE123\r\n\u000b\u001f\uF8FF\uF900";
    ReplaceControlCharacters(text);
    EXPECT_EQ(text, u"a\tb c \r\n   \uF900");
}

TEST(TextConversion, SplitStringTable)
{
    struct Case {
        WideString text;
        WideString delimiter;
        std::vector<WideString> pieces;
    };
    const Case cases[] = {
        { u"a,b", u",", { u"a", u"b" } },
        { u"a,", u",", { u"a", u"" } },
        { u",", u",", { u"", u"" } },
        { u"", u",", {} },
        { u"abc", u",", { u"abc" } },
        { u"a::b::::c", u"::", { u"a", u"b", u"", u"c" } },
    };
    for (const auto& c : cases) {
        std::vector<WideString> pieces { u"kept" };
        SplitString(c.text, c.delimiter, pieces);
        ASSERT_FALSE(pieces.empty());
        EXPECT_EQ(pieces.front(), u"kept");
        EXPECT_EQ(std::vector<WideString>(pieces.begin() + 1, pieces.end()), c.pieces);
    }
}

// A label that must fit keeps its start; a character outside the basic plane is never halved.
TEST(TextConversion, ShortenTextTable)
{
    struct Case {
        WideString text;
        WideString shown;
    };
    const Case cases[] = {
        { u"", u"" },
        { u"sixteen units ok", u"sixteen units ok" },
        { u"seventeen units!!", u"seventeen uni..." },
        { u"twelve units\U0001F600 and more", u"twelve units..." },
        { u"eleven unit\U0001F600 and more", u"eleven unit\U0001F600..." },
    };
    for (const Case& c : cases)
        EXPECT_EQ(ShortenText(c.text, 16, 13), c.shown) << WideToUtf8(c.text);
}

TEST(TextConversion, IntegersFormatOverTheirWholeRange)
{
    EXPECT_EQ(IntToString(-7), "-7");
    EXPECT_EQ(IntToString(0), "0");
    EXPECT_EQ(IntToString(INT32_MIN), "-2147483648");
    EXPECT_EQ(IntToString(INT32_MAX), "2147483647");
    EXPECT_EQ(Int64ToString(10000000000LL), "10000000000");
    EXPECT_EQ(Int64ToString(INT64_MIN), "-9223372036854775808");
    EXPECT_EQ(Int64ToString(INT64_MAX), "9223372036854775807");
}

TEST(KeypadMatching, Table)
{
    struct Case {
        const char16_t* pattern;
        const char16_t* text;
        bool matches;
    };
    const Case cases[] = {
        { u"43556", u"Hello", true },
        { u"5", u"Hello", true },
        { u"1", u"Hello", false },
        { u"0", u"+44 20", true },
        { u"", u"", false },
        { u"", u"x", true },
        { u"4", u"", false },
        { u"HEL", u"hello", true },
        { u"7777", u"pqrs", true },
        { u"2", u"\u00e4", false },
        { u"\u00c4", u"\u00e4", true },
        { u"1", u"a1", true },
        { u"556", u"hel", false },
        { u"9", u"Z", true },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(KeypadMatch(c.pattern, c.text), c.matches);
    }
}

}
