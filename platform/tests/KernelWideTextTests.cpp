#include <windows.h>
#include <winnls.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

TEST(WideFormat, ConversionsTable)
{
    struct Case {
        std::u16string expected;
        std::u16string got;
    };
    WCHAR b[128];
    auto f = [&](auto... args) {
        swprintf(b, 128, args...);
        return std::u16string(b);
    };
    const Case cases[] = {
        { u"Bob (3)", f(u"%s (%d)", u"Bob", 3) },
        { u"[  ab|cd  ]", f(u"[%4s|%-4s]", u"ab", u"cd") },
        { u"narrow", f(u"%hs", "narrow") },
        { u"Narrow", f(u"%S", "Narrow") },
        { u"x=\u00e9", f(u"x=%c", u'\u00e9') },
        { u"0809.lang", f(u"%04x.lang", 0x809) },
        { u"-12345678901", f(u"%I64d", -12345678901LL) },
        { u"18446744073709551615", f(u"%llu", 18446744073709551615ULL) },
        { u"3.14", f(u"%.2f", 3.14159) },
        { u"100%", f(u"%d%%", 100) },
        { u"abc", f(u"%.3s", u"abcdef") },
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.got, c.expected);
}

TEST(WideFormat, PointerTextMatchesNarrowFormatting)
{
    int object = 0;
    char narrow[64];
    snprintf(narrow, sizeof narrow, "QV_CTRL_%p", static_cast<void*>(&object));
    WCHAR wide[64];
    int n = wsprintfW(wide, u"QV_CTRL_%p", static_cast<void*>(&object));
    EXPECT_EQ(n, static_cast<int>(strlen(narrow)));
    EXPECT_EQ(std::u16string(wide), std::u16string(narrow, narrow + n));
}

TEST(WideFormat, ShortBuffers)
{
    WCHAR b[4];
    EXPECT_LT(swprintf(b, 4, u"%s", u"toolong"), 0);
    EXPECT_EQ(std::u16string(b), u"too");
    EXPECT_EQ(_snwprintf(b, 4, u"%d", 1234), 4); // fits without its terminator
    EXPECT_EQ(_snwprintf(b, 4, u"%d", 12345), -1);
}

// Output of any length comes out whole; a width or precision too large for any output fails the
// call instead of overflowing.
TEST(WideFormat, LongFieldsAndOutOfRangeWidths)
{
    std::vector<WCHAR> b(4096);
    auto f = [&](auto... args) {
        int n = swprintf(b.data(), b.size(), args...);
        return n < 0 ? std::u16string(u"<failed>") : std::u16string(b.data(), static_cast<size_t>(n));
    };
    char narrow[512];
    std::snprintf(narrow, sizeof narrow, "%.2f", 1e300);
    const std::u16string huge(narrow, narrow + std::strlen(narrow));
    ASSERT_GT(huge.size(), 300u);
    struct Case {
        const char* name;
        std::u16string got;
        std::u16string expected;
    };
    const Case cases[] = {
        { "long %f", f(u"%.2f", 1e300), huge },
        { "wide %d", f(u"%600d", 7), std::u16string(599, u' ') + u"7" },
        { "wide %s", f(u"%-700s|", u"x"), u"x" + std::u16string(699, u' ') + u"|" },
        { "negative * width", f(u"%*d|", -3, 7), u"7  |" },
        { "negative * precision", f(u"%.*s", -1, u"whole"), u"whole" },
        { "width past int", f(u"%99999999999d", 7), u"<failed>" },
        { "precision past int", f(u"%.99999999999f", 1.0), u"<failed>" },
        { "width past any output", f(u"%2000000d", 7), u"<failed>" },
        { "* width of INT_MIN", f(u"%*d", INT_MIN, 7), u"<failed>" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.got, c.expected) << c.name;
    WCHAR small[8] = { u'x' };
    EXPECT_EQ(_snwprintf(small, 8, u"%99999999999d", 1), -1);
    EXPECT_EQ(small[0], 0);
    EXPECT_EQ(wsprintfW(small, u"%99999999999d", 1), 0);
    EXPECT_EQ(small[0], 0);
}

TEST(WideScan, Table)
{
    unsigned id = 0;
    EXPECT_EQ(swscanf(u"0809.lang", u"%x.lang", &id), 1);
    EXPECT_EQ(id, 0x809u);
    EXPECT_EQ(swscanf(u"lang", u"%x.lang", &id), 0);
    EXPECT_EQ(swscanf(u"", u"%x", &id), EOF);
    int y = 0, m = 0, d = 0;
    EXPECT_EQ(swscanf(u"2009-03-07", u"%d-%d-%d", &y, &m, &d), 3);
    EXPECT_EQ(y * 10000 + m * 100 + d, 20090307);
    WCHAR word[16];
    int n = 0;
    EXPECT_EQ(swscanf(u"  hello world", u"%15s%n", word, &n), 1);
    EXPECT_EQ(std::u16string(word), u"hello");
    EXPECT_EQ(n, 7);
    double v = 0;
    EXPECT_EQ(swscanf(u"1.5", u"%lf", &v), 1);
    EXPECT_DOUBLE_EQ(v, 1.5);
}

TEST(WideCase, UnitsTable)
{
    struct Case {
        WCHAR in, upper, lower;
    };
    const Case cases[] = {
        { u'a', u'A', u'a' },
        { u'Z', u'Z', u'z' },
        { u'1', u'1', u'1' },
        { 0x00E9, 0x00C9, 0x00E9 }, // é
        { 0x0436, 0x0416, 0x0436 }, // Cyrillic zhe
        { 0x03A3, 0x03A3, 0x03C3 }, // Greek sigma
        { 0xD83D, 0xD83D, 0xD83D }, // a surrogate stays itself
    };
    for (const auto& c : cases) {
        EXPECT_EQ(towupper(c.in), c.upper) << std::hex << static_cast<int>(c.in);
        EXPECT_EQ(towlower(c.in), c.lower) << std::hex << static_cast<int>(c.in);
    }
}

// One row per unit: the CT_CTYPE1 classes that hold it, as letters: u upper, l lower, d digit,
// s space, p punctuation, c control, b blank, x hexadecimal digit, a alphabetic. The answers
// follow the unit, never the process's locale.
TEST(CharacterTypes, ClassesOfUnits)
{
    struct Case {
        WCHAR unit;
        const char* classes;
    };
    const Case cases[] = {
        { u'a', "alx" },   { u'G', "au" },    { u'F', "aux" },   { u'7', "dx" },   { u'_', "p" },
        { u'-', "p" },     { u'$', "p" },     { u' ', "bs" },    { u'\t', "bcs" }, { u'\n', "cs" },
        { 0x7F, "c" },     { 0x00E9, "al" },  { 0x0416, "au" },  { 0x00A9, "p" },  { 0x3000, "bs" },
        { 0x4E2D, "a" },   { 0xD83D, "" },
    };
    constexpr std::pair<WORD, char> kBits[] = {
        { C1_UPPER, 'u' }, { C1_LOWER, 'l' }, { C1_DIGIT, 'd' }, { C1_SPACE, 's' }, { C1_PUNCT, 'p' },
        { C1_CNTRL, 'c' }, { C1_BLANK, 'b' }, { C1_XDIGIT, 'x' }, { C1_ALPHA, 'a' },
    };
    for (const auto& c : cases) {
        WORD type = 0xFFFF;
        ASSERT_TRUE(GetStringTypeW(CT_CTYPE1, &c.unit, 1, &type));
        std::string got;
        for (const auto& [bit, letter] : kBits)
            if (type & bit)
                got += letter;
        std::string want = c.classes;
        // Compared as sets: the row lists them in any order.
        std::sort(got.begin(), got.end());
        std::sort(want.begin(), want.end());
        EXPECT_EQ(got, want) << std::hex << static_cast<int>(c.unit);
        // Every assigned character is defined; a lone surrogate is not.
        EXPECT_EQ((type & C1_DEFINED) != 0, c.unit != 0xD83D) << std::hex << static_cast<int>(c.unit);
    }
    // A whole text at once, its terminating zero included.
    WORD types[3] {};
    ASSERT_TRUE(GetStringTypeW(CT_CTYPE1, u"a1", -1, types));
    EXPECT_EQ(types[0] & (C1_ALPHA | C1_DIGIT), C1_ALPHA);
    EXPECT_EQ(types[1] & (C1_ALPHA | C1_DIGIT), C1_DIGIT);
    EXPECT_EQ(types[2] & C1_CNTRL, C1_CNTRL);
}

TEST(WideStrings, CompareCopySearch)
{
    WCHAR b[32];
    wcscpy(b, u"Hello");
    wcscat(b, u" World");
    EXPECT_EQ(wcslen(b), 11u);
    EXPECT_EQ(lstrlenW(b), 11);
    EXPECT_EQ(_wcsicmp(b, u"HELLO WORLD"), 0);
    EXPECT_LT(wcscmp(u"abc", u"abd"), 0);
    EXPECT_EQ(_wcsnicmp(u"ABCx", u"abcy", 3), 0);
    EXPECT_EQ(wcschr(b, u'W'), b + 6);
    EXPECT_EQ(wcsrchr(b, u'o'), b + 7);
    EXPECT_EQ(wcsstr(b, u"lo W"), b + 3);
    EXPECT_EQ(wcsstr(b, u"xyz"), nullptr);
    EXPECT_EQ(_wtoi(u" -42x"), -42);
    lstrcpynW(b, u"truncate", 5);
    EXPECT_EQ(std::u16string(b), u"trun");
}

}
