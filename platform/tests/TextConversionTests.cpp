#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

struct Utf8Case {
    const char* name;
    std::string utf8;
    std::u16string utf16;
};

class TextConversion : public testing::TestWithParam<Utf8Case> { };

TEST_P(TextConversion, RoundTripsWithTerminatorCounted)
{
    const auto& c = GetParam();
    int need = MultiByteToWideChar(CP_UTF8, 0, c.utf8.c_str(), -1, nullptr, 0);
    ASSERT_EQ(need, static_cast<int>(c.utf16.size()) + 1);
    std::u16string wide(need, u'\0');
    ASSERT_EQ(MultiByteToWideChar(CP_UTF8, 0, c.utf8.c_str(), -1, wide.data(), need), need);
    EXPECT_EQ(wide.substr(0, need - 1), c.utf16);

    int bytes = WideCharToMultiByte(CP_UTF8, 0, c.utf16.c_str(), -1, nullptr, 0, nullptr, nullptr);
    ASSERT_EQ(bytes, static_cast<int>(c.utf8.size()) + 1);
    std::string narrow(bytes, '\0');
    ASSERT_EQ(WideCharToMultiByte(CP_UTF8, 0, c.utf16.c_str(), -1, narrow.data(), bytes, nullptr, nullptr), bytes);
    EXPECT_EQ(narrow.substr(0, bytes - 1), c.utf8);
}

INSTANTIATE_TEST_SUITE_P(Cases, TextConversion,
    testing::Values(Utf8Case { "empty", "", u"" },
                    Utf8Case { "ascii", "hello", u"hello" },
                    Utf8Case { "two_byte", "gr\xc3\xbc\xc3\x9f", u"gr\u00fc\u00df" },
                    Utf8Case { "three_byte", "\xe2\x82\xac", u"\u20ac" },
                    Utf8Case { "surrogate_pair", "\xf0\x9f\x98\x80", u"\U0001F600" }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TextConversionErrors, ShortBufferFailsWithInsufficientBuffer)
{
    char16_t out[3];
    SetLastError(0);
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "hello", -1, out, 3), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
}

TEST(TextConversionErrors, InvalidUtf8BecomesReplacementCharacters)
{
    char16_t out[8] = {};
    int n = MultiByteToWideChar(CP_UTF8, 0, "a\xff\xc3", 3, out, 8);
    ASSERT_EQ(n, 3);
    EXPECT_EQ(out[0], u'a');
    EXPECT_EQ(out[1], 0xFFFD);
    EXPECT_EQ(out[2], 0xFFFD);
}


// Sequences, valid and not, after ASCII runs of every length and before runs of several: runs
// are widened many bytes at a time, so each sequence meets every edge of those chunks. The units
// are the same wherever a sequence falls, whatever room the caller gives, and nothing is written
// past the units produced or past the room given.
class TextConversionEdges : public testing::TestWithParam<Utf8Case> { };

TEST_P(TextConversionEdges, SameUnitsAtEveryChunkEdge)
{
    const auto& c = GetParam();
    constexpr char16_t kUntouched = 0x1234;
    for (int before = 0; before <= 40; ++before) {
        for (int after : { 0, 1, 15, 16, 17, 40 }) {
            SCOPED_TRACE(testing::Message() << before << " before, " << after << " after");
            const std::string text = std::string(static_cast<size_t>(before), 'a') + c.utf8 + std::string(static_cast<size_t>(after), 'b');
            const std::u16string want = std::u16string(static_cast<size_t>(before), u'a') + c.utf16 + std::u16string(static_cast<size_t>(after), u'b');
            const int n = static_cast<int>(text.size());
            const int units = static_cast<int>(want.size());
            ASSERT_EQ(MultiByteToWideChar(CP_UTF8, 0, text.data(), n, nullptr, 0), units);
            for (int room : { n + 8, n, units }) {
                std::vector<char16_t> out(static_cast<size_t>(room) + 8, kUntouched);
                ASSERT_EQ(MultiByteToWideChar(CP_UTF8, 0, text.data(), n, out.data(), room), units) << room;
                EXPECT_EQ(std::u16string(out.data(), static_cast<size_t>(units)), want) << room;
                EXPECT_TRUE(std::all_of(out.begin() + units, out.end(), [](char16_t u) { return u == kUntouched; })) << room;
            }
            // Too little room: what fits is written, no more, and the call fails.
            if (units == 1)
                continue;
            std::vector<char16_t> out(static_cast<size_t>(units) + 8, kUntouched);
            SetLastError(0);
            ASSERT_EQ(MultiByteToWideChar(CP_UTF8, 0, text.data(), n, out.data(), units - 1), 0);
            EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
            EXPECT_EQ(std::u16string(out.data(), static_cast<size_t>(units - 1)), want.substr(0, static_cast<size_t>(units - 1)));
            EXPECT_TRUE(std::all_of(out.begin() + units - 1, out.end(), [](char16_t u) { return u == kUntouched; }));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, TextConversionEdges,
    testing::Values(Utf8Case { "two_byte", "\xc3\xbc", u"\u00fc" },
                    Utf8Case { "three_byte", "\xe2\x82\xac", u"\u20ac" },
                    Utf8Case { "four_byte", "\xf0\x9f\x98\x80", u"\U0001F600" },
                    Utf8Case { "highest", "\xf4\x8f\xbf\xbf", u"\U0010FFFF" },
                    Utf8Case { "stray_continuation", "\x80", u"\uFFFD" },
                    Utf8Case { "never_a_lead", "\xff", u"\uFFFD" },
                    Utf8Case { "overlong_two", "\xc0\xaf", u"\uFFFD\uFFFD" },
                    Utf8Case { "overlong_three", "\xe0\x80\xaf", u"\uFFFD\uFFFD\uFFFD" },
                    Utf8Case { "surrogate", "\xed\xa0\x80", u"\uFFFD\uFFFD\uFFFD" },
                    Utf8Case { "beyond_unicode", "\xf4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD" },
                    // Cut short by the ASCII that follows (or by the end of the text).
                    Utf8Case { "cut_three", "\xe2\x82", u"\uFFFD\uFFFD" },
                    Utf8Case { "cut_four", "\xf0\x9f\x98", u"\uFFFD\uFFFD\uFFFD" },
                    // A run of sequences longer than a chunk.
                    Utf8Case { "many", "\xc3\xbc\xc3\xbc\xe2\x82\xac\xe2\x82\xac\xc3\xbc\xc3\xbc\xf0\x9f\x98\x80\xc3\xbc",
                               u"\u00fc\u00fc\u20ac\u20ac\u00fc\u00fc\U0001F600\u00fc" }),
    [](const auto& info) { return std::string(info.param.name); });

}
