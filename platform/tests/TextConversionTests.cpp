#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <type_traits>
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

// The converter against a plain one that takes a byte at a time: invalid bytes give one replacement
// character each, and a sequence is refused when cut short, overlong, a surrogate or beyond U+10FFFF.
std::u16string ByteAtATime(const std::string& text)
{
    static const uint32_t kLeast[] = { 0, 0, 0x80, 0x800, 0x10000 };
    std::u16string out;
    size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        const size_t length = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
        uint32_t cp = length <= 1 ? c : c & (0x7F >> length);
        bool valid = length > 0 && i + length <= text.size();
        for (size_t k = 1; valid && k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            valid = (next & 0xC0) == 0x80;
            cp = (cp << 6) | (next & 0x3F);
        }
        valid = valid && cp >= kLeast[length] && cp <= 0x10FFFF && (cp < 0xD800 || cp > 0xDFFF);
        if (!valid) {
            out += u'\uFFFD';
            ++i;
        } else if (cp >= 0x10000) {
            out += static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
            out += static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
            i += length;
        } else {
            out += static_cast<char16_t>(cp);
            i += length;
        }
    }
    return out;
}

// Counts, then converts with room for as many as the input's length, for exactly the result and
// for one too few: what differs from the plain result `want`, or nothing. The input sits in a
// buffer of its own size and the output in one a little longer than the room given, so a read past
// the input or a write past the room or the result shows; too little room fills what fits and fails.
template<typename In, typename Out, typename Convert>
std::string Difference(const std::basic_string<In>& text, const std::basic_string<Out>& want, Convert convert)
{
    constexpr Out kUntouched = 0x5A;
    const std::vector<In> input(text.begin(), text.end());
    const int n = static_cast<int>(input.size());
    const int wanted = static_cast<int>(want.size());
    auto describe = [&](const std::string& what) {
        std::string hex;
        for (In c : text) {
            char digits[8];
            std::snprintf(digits, sizeof digits, "%x ", static_cast<unsigned>(static_cast<std::make_unsigned_t<In>>(c)));
            hex += digits;
        }
        return what + " for " + hex;
    };
    if (convert(input.data(), n, nullptr, 0) != wanted)
        return describe("count");
    std::vector<Out> out;
    for (int room : { n, wanted, wanted - 1 }) {
        if (room <= 0)
            continue;
        out.assign(static_cast<size_t>(room) + 8, kUntouched);
        const bool fits = room >= wanted;
        SetLastError(0);
        const int result = convert(input.data(), n, out.data(), room);
        const auto written = static_cast<std::ptrdiff_t>(std::min(room, wanted));
        if (result != (fits ? wanted : 0) || (!fits && GetLastError() != static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER))
            || !std::equal(out.begin(), out.begin() + written, want.begin())
            || !std::all_of(out.begin() + written, out.end(), [](Out u) { return u == kUntouched; }))
            return describe("room " + std::to_string(room));
    }
    return {};
}

std::string WideningDifference(const std::string& text)
{
    return Difference(text, ByteAtATime(text), [](const char* in, int n, char16_t* out, int room) {
        return MultiByteToWideChar(CP_UTF8, 0, in, n, out, room);
    });
}

// Every kind of sequence: the bounds of each length, and the ways a sequence is invalid.
const char* const kSequences[] = {
    "\xc2\x80", "\xc3\xa9", "\xdf\xbf",                              // two bytes
    "\xe0\xa0\x80", "\xe2\x82\xac", "\xed\x9f\xbf", "\xee\x80\x80", "\xef\xbf\xbf", // three
    "\xf0\x90\x80\x80", "\xf0\x9f\x98\x80", "\xf4\x8f\xbf\xbf",           // four
    "\x80", "\xbf", "\xfe", "\xff", "\xf8\x88\x80\x80\x80",                // never a lead
    "\xc0\xaf", "\xc1\xbf", "\xe0\x9f\xbf", "\xf0\x8f\xbf\xbf",          // overlong
    "\xed\xa0\x80", "\xed\xbf\xbf",                                   // surrogates
    "\xf4\x90\x80\x80", "\xf5\x80\x80\x80",                            // beyond U+10FFFF
    "\xc3", "\xe2", "\xe2\x82", "\xf0", "\xf0\x9f", "\xf0\x9f\x98",         // cut short
};
// Runs of every length up to kLongestRun meet the others at the lengths next to the edges of the
// widened chunks.
constexpr int kLongestRun = 70;
constexpr int kEdgeRuns[] = { 0, 1, 2, 3, 7, 8, 9, 15, 16, 17, 31, 32, 33, 47, 48, 49, 63, 64, 65, 70 };

std::string Ascii(int length)
{
    std::string run;
    for (int k = 0; k < length; ++k)
        run += static_cast<char>('!' + k % 94);
    return run;
}

TEST(TextConversionAgainstByteAtATime, EverySequenceAfterAndBeforeEveryRun)
{
    for (const char* sequence : kSequences)
        for (int run = 0; run <= kLongestRun; ++run)
            for (int edge : kEdgeRuns) {
                ASSERT_EQ(WideningDifference(Ascii(run) + sequence + Ascii(edge)), "");
                ASSERT_EQ(WideningDifference(Ascii(edge) + sequence + Ascii(run)), "");
            }
}

TEST(TextConversionAgainstByteAtATime, EveryPairOfSequencesAroundEveryRun)
{
    for (const char* first : kSequences)
        for (const char* second : kSequences)
            for (int between = 0; between <= kLongestRun; ++between)
                ASSERT_EQ(WideningDifference(Ascii(5) + first + Ascii(between) + second + Ascii(17)), "");
}

// UTF-16 back to UTF-8 a unit at a time: a pair of surrogates gives four bytes, a lone one the
// replacement character.
std::string UnitAtATime(const std::u16string& text)
{
    std::string out;
    auto put = [&](uint32_t byte) { out += static_cast<char>(byte); };
    for (size_t i = 0; i < text.size(); ++i) {
        uint32_t cp = text[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF)
            cp = 0x10000 + ((cp - 0xD800) << 10) + (text[++i] - 0xDC00);
        else if (cp >= 0xD800 && cp <= 0xDFFF)
            cp = 0xFFFD;
        if (cp < 0x80) {
            put(cp);
        } else if (cp < 0x800) {
            put(0xC0 | (cp >> 6));
            put(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            put(0xE0 | (cp >> 12));
            put(0x80 | ((cp >> 6) & 0x3F));
            put(0x80 | (cp & 0x3F));
        } else {
            put(0xF0 | (cp >> 18));
            put(0x80 | ((cp >> 12) & 0x3F));
            put(0x80 | ((cp >> 6) & 0x3F));
            put(0x80 | (cp & 0x3F));
        }
    }
    return out;
}

std::string NarrowingDifference(const std::u16string& text)
{
    return Difference(text, UnitAtATime(text), [](const char16_t* in, int n, char* out, int room) {
        return WideCharToMultiByte(CP_UTF8, 0, in, n, out, room, nullptr, nullptr);
    });
}

const char16_t* const kUnits[] = {
    u"\u0080", u"\u00e9", u"\u07ff", u"\u0800", u"\u20ac", u"\uffff", u"\U00010000", u"\U0010FFFF",
    u"\xd800", u"\xdbff", u"\xdc00", u"\xdfff", u"\xdc00\xd800", // lone and reversed surrogates
};

std::u16string WideAscii(int length)
{
    const std::string run = Ascii(length);
    return std::u16string(run.begin(), run.end());
}

TEST(TextConversionAgainstUnitAtATime, EveryKindOfUnitAfterAndBeforeEveryRun)
{
    for (const char16_t* unit : kUnits)
        for (int run = 0; run <= kLongestRun; ++run)
            for (int edge : kEdgeRuns) {
                ASSERT_EQ(NarrowingDifference(WideAscii(run) + unit + WideAscii(edge)), "");
                ASSERT_EQ(NarrowingDifference(WideAscii(edge) + unit + WideAscii(run)), "");
            }
}

}
