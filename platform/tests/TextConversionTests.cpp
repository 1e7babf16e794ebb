#include <windows.h>

#include <gtest/gtest.h>

#include <string>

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

}
