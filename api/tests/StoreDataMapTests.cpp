#include "DataMap.h"

#include <api/Api.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace {

using Entries = std::vector<std::pair<std::string, std::string>>;

// A map owned by the test, released at the end whatever happens.
struct MapFixture {
    DataMapHandle map { QV_CreateDataMap() };
    ~MapFixture() { QV_ReleaseDataMap(map); }

    void Set(const std::string& key, const std::string& value)
    {
        QV_SetDataMapEntry(map, key.c_str(), value.data(), static_cast<int32_t>(value.size()));
    }
    std::string Encode() const
    {
        std::string out(static_cast<size_t>(QV_EncodeDataMap(map, nullptr)), '\0');
        EXPECT_EQ(QV_EncodeDataMap(map, out.data()), static_cast<int32_t>(out.size()));
        return out;
    }
    int32_t Parse(const std::string& bytes) { return QV_ParseDataMap(map, bytes.data(), static_cast<int32_t>(bytes.size())); }
    Entries All() const
    {
        Entries all;
        const char* key = nullptr;
        const char* value = nullptr;
        int32_t length = 0;
        for (int32_t more = QV_EnumDataMapBegin(map, &key, &value, &length); more;
             more = QV_EnumDataMapNext(map, &key, &value, &length))
            all.emplace_back(key, std::string(value, static_cast<size_t>(length)));
        return all;
    }
};

std::string Chunk(const std::string& key, const std::string& value)
{
    std::string out = key;
    out.push_back('\0');
    out.push_back(static_cast<char>(value.size() >> 8));
    out.push_back(static_cast<char>(value.size() & 0xFF));
    return out + value;
}

std::string Filled(size_t n)
{
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i)
        s[i] = static_cast<char>(i * 7 + 3);
    return s;
}

struct EncodingCase {
    const char* name;
    Entries entries;
    std::string bytes;
};

class DataMapEncoding : public testing::TestWithParam<EncodingCase> { };

TEST_P(DataMapEncoding, EncodesByteForByteAndParsesBack)
{
    const auto& c = GetParam();
    MapFixture out;
    for (const auto& [k, v] : c.entries)
        out.Set(k, v);
    EXPECT_EQ(out.Encode(), c.bytes);

    MapFixture in;
    ASSERT_EQ(in.Parse(c.bytes), 1);
    EXPECT_EQ(in.All(), out.All());
}

INSTANTIATE_TEST_SUITE_P(Cases, DataMapEncoding,
    testing::Values(
        EncodingCase { "empty_map", {}, "" },
        EncodingCase { "one_entry", { { "a", "xy" } }, std::string("a\0\0\x02xy", 6) },
        EncodingCase { "empty_value", { { "k", "" } }, std::string("k\0\0\0", 4) },
        EncodingCase { "binary_value", { { "b", std::string("\0\xff\0", 3) } }, Chunk("b", std::string("\0\xff\0", 3)) },
        EncodingCase { "keys_in_folded_order", { { "b", "2" }, { "A", "1" }, { "ab", "3" } },
                       Chunk("A", "1") + Chunk("ab", "3") + Chunk("b", "2") },
        EncodingCase { "exactly_one_chunk", { { "v", Filled(65535) } }, Chunk("v", Filled(65535)) },
        EncodingCase { "one_byte_over", { { "v", Filled(65536) } },
                       Chunk("v", Filled(65535)) + Chunk("v", Filled(65536).substr(65535)) },
        EncodingCase { "seventy_thousand", { { "big", Filled(70000) }, { "z", "end" } },
                       Chunk("big", Filled(70000).substr(0, 65535)) + Chunk("big", Filled(70000).substr(65535)) + Chunk("z", "end") },
        EncodingCase { "three_chunks", { { "v", Filled(2 * 65535 + 10) } },
                       Chunk("v", Filled(2 * 65535 + 10).substr(0, 65535)) + Chunk("v", Filled(2 * 65535 + 10).substr(65535, 65535))
                           + Chunk("v", Filled(2 * 65535 + 10).substr(2 * 65535)) }),
    [](const auto& info) { return std::string(info.param.name); });

struct ParseCase {
    const char* name;
    std::string bytes;
    int32_t result;
    Entries entries;
};

class DataMapParse : public testing::TestWithParam<ParseCase> { };

TEST_P(DataMapParse, KeepsWhatIsValidAndNeverReadsPastTheInput)
{
    const auto& c = GetParam();
    MapFixture m;
    // Exactly sized heap copy so the sanitizer sees any read beyond the input.
    std::vector<char> exact(c.bytes.begin(), c.bytes.end());
    EXPECT_EQ(QV_ParseDataMap(m.map, exact.empty() ? nullptr : exact.data(), static_cast<int32_t>(exact.size())), c.result);
    EXPECT_EQ(m.All(), c.entries);
}

INSTANTIATE_TEST_SUITE_P(Cases, DataMapParse,
    testing::Values(
        ParseCase { "empty_input", "", 1, {} },
        ParseCase { "key_without_zero", "abc", 0, {} },
        ParseCase { "no_length", std::string("a\0", 2), 0, {} },
        ParseCase { "half_length", std::string("a\0\0", 3), 0, {} },
        ParseCase { "value_past_end", Chunk("a", "1") + std::string("b\0\0\x05xy", 6), 0, { { "a", "1" } } },
        ParseCase { "length_max_but_short", Chunk("a", "1") + std::string("b\0\xff\xff", 4), 0, { { "a", "1" } } },
        ParseCase { "empty_key_stops", Chunk("a", "1") + std::string("\0garbage", 8), 1, { { "a", "1" } } },
        ParseCase { "chunks_join", Chunk("k", "ab") + Chunk("k", "cd"), 1, { { "k", "abcd" } } },
        ParseCase { "case_variant_replaces", Chunk("a", "1") + Chunk("A", "2"), 1, { { "a", "2" } } },
        ParseCase { "later_repeat_replaces", Chunk("a", "1") + Chunk("b", "x") + Chunk("a", "2"), 1, { { "a", "2" }, { "b", "x" } } },
        ParseCase { "empty_value", Chunk("e", ""), 1, { { "e", "" } } }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DataMapParseErrors, NegativeLengthAndNullInputAreRejected)
{
    MapFixture m;
    EXPECT_EQ(QV_ParseDataMap(m.map, "a\0\0\0", -1), 0);
    EXPECT_EQ(QV_ParseDataMap(m.map, nullptr, 4), 0);
    EXPECT_EQ(QV_ParseDataMap(nullptr, "a\0\0\0", 4), 0);
    EXPECT_EQ(QV_ParseDataMap(m.map, nullptr, 0), 1);
    EXPECT_TRUE(m.All().empty());
}

TEST(DataMapParseErrors, MergesIntoExistingEntries)
{
    MapFixture m;
    m.Set("keep", "1");
    m.Set("over", "old");
    ASSERT_EQ(m.Parse(Chunk("OVER", "new")), 1);
    EXPECT_EQ(m.All(), (Entries { { "keep", "1" }, { "over", "new" } }));
}

TEST(DataMapEntries, KeysMatchWithoutRegardToCase)
{
    MapFixture m;
    QV_SetDataMapString(m.map, "Status", "away");
    ASSERT_NE(QV_GetDataMapString(m.map, "status"), nullptr);
    EXPECT_STREQ(QV_GetDataMapString(m.map, "status"), "away");
    QV_SetDataMapString(m.map, "status", "busy");
    EXPECT_EQ(m.All().size(), 1u);
    EXPECT_STREQ(QV_GetDataMapString(m.map, "STATUS"), "busy");
    QV_RemoveDataMapEntry(m.map, "sTaTuS");
    EXPECT_EQ(QV_GetDataMapString(m.map, "Status"), nullptr);
}

TEST(DataMapEntries, ValuesAreZeroTerminatedAndEmptyIsNotAbsent)
{
    MapFixture m;
    m.Set("e", "");
    ASSERT_NE(QV_GetDataMapString(m.map, "e"), nullptr);
    EXPECT_STREQ(QV_GetDataMapString(m.map, "e"), "");
    m.Set("bin", std::string("ab\0cd", 5));
    const char* value = nullptr;
    int32_t length = -1;
    ASSERT_EQ(QV_GetDataMapEntry(m.map, "bin", &value, &length), 1);
    EXPECT_EQ(length, 5);
    EXPECT_EQ(value[5], '\0');

    const char* untouched = "x";
    int32_t untouchedLength = 42;
    EXPECT_EQ(QV_GetDataMapEntry(m.map, "none", &untouched, &untouchedLength), 0);
    EXPECT_STREQ(untouched, "x");
    EXPECT_EQ(untouchedLength, 42);
}

struct NumberCase {
    const char* name;
    const char* text; // null: the key is absent
    int32_t asInt;
    uint64_t asInt64;
};

class DataMapNumbers : public testing::TestWithParam<NumberCase> { };

TEST_P(DataMapNumbers, ReadLikeTheRuntimeConversions)
{
    const auto& c = GetParam();
    MapFixture m;
    if (c.text)
        QV_SetDataMapString(m.map, "n", c.text);
    EXPECT_EQ(QV_GetDataMapInt(m.map, "n"), c.asInt);
    EXPECT_EQ(QV_GetDataMapInt64(m.map, "n"), c.asInt64);
}

INSTANTIATE_TEST_SUITE_P(Cases, DataMapNumbers,
    testing::Values(
        NumberCase { "absent", nullptr, 0, 0 },
        NumberCase { "digits_then_letters", "12abc", 12, 12 },
        NumberCase { "leading_blanks_sign", "  -7", -7, UINT64_MAX - 6 },
        NumberCase { "letters", "abc", 0, 0 },
        NumberCase { "big_id", "18446744073709551615", INT32_MAX, UINT64_MAX },
        NumberCase { "too_big", "99999999999999999999", INT32_MAX, UINT64_MAX },
        NumberCase { "large_negative", "-3000000000", INT32_MIN, static_cast<uint64_t>(-3000000000LL) }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DataMapNumbers, IntIsStoredAsDecimalText)
{
    MapFixture m;
    QV_SetDataMapInt(m.map, "n", -42);
    EXPECT_STREQ(QV_GetDataMapString(m.map, "n"), "-42");
}

// Each map enumerates with a cursor into its own entries; a copy would carry one into another's.
static_assert(!std::is_copy_constructible_v<DataMap> && !std::is_copy_assignable_v<DataMap>);

TEST(DataMapEnumeration, SurvivesRemovalOfTheCurrentEntryAndClear)
{
    MapFixture m;
    for (const char* k : { "a", "b", "c", "d" })
        QV_SetDataMapString(m.map, k, k);
    const char* key = nullptr;
    std::vector<std::string> seen;
    ASSERT_EQ(QV_EnumDataMapBegin(m.map, &key, nullptr, nullptr), 1);
    seen.push_back(key);
    ASSERT_EQ(QV_EnumDataMapNext(m.map, &key, nullptr, nullptr), 1);
    seen.push_back(key);
    QV_RemoveDataMapEntry(m.map, "b"); // the entry under the cursor
    while (QV_EnumDataMapNext(m.map, &key, nullptr, nullptr))
        seen.push_back(key);
    EXPECT_EQ(seen, (std::vector<std::string> { "a", "b", "c", "d" }));

    ASSERT_EQ(QV_EnumDataMapBegin(m.map, &key, nullptr, nullptr), 1);
    QV_ClearDataMap(m.map);
    EXPECT_EQ(QV_EnumDataMapNext(m.map, &key, nullptr, nullptr), 0);
    EXPECT_EQ(QV_EnumDataMapBegin(m.map, &key, nullptr, nullptr), 0);
}

TEST(DataMapNested, ReadsThroughEncodedValues)
{
    MapFixture inner;
    QV_SetDataMapString(inner.map, "utc_offset", "+0100");
    MapFixture outer;
    outer.Set("ext", inner.Encode());

    char* text = nullptr;
    int32_t length = -1;
    QV_GetNestedAttribute(outer.map, "ext.utc_offset", &text, &length);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(length, 5);
    EXPECT_STREQ(text, "+0100");
    QV_FreeNestedAttribute(&text);
    EXPECT_EQ(text, nullptr);
    QV_FreeNestedAttribute(&text);
}

TEST(DataMapNested, MissingEntryLeavesTheTextPointerAlone)
{
    MapFixture m;
    char sentinel = 0;
    char* text = &sentinel;
    int32_t length = 9;
    QV_GetNestedAttribute(m.map, "ext.utc_offset", &text, &length);
    EXPECT_EQ(length, 0);
    EXPECT_EQ(text, &sentinel);
}

TEST(DataMapNested, MalformedInnerValueYieldsWhatItHolds)
{
    MapFixture m;
    m.Set("ext", Chunk("a", "1") + std::string("b\0\x09", 3));
    char* text = nullptr;
    int32_t length = 0;
    QV_GetNestedAttribute(m.map, "ext.a", &text, &length);
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "1");
    QV_FreeNestedAttribute(&text);
    QV_GetNestedAttribute(m.map, "ext.b", &text, &length);
    EXPECT_EQ(text, nullptr);
    EXPECT_EQ(length, 0);
}

TEST(DataMapNested, WritesBuildAndRemoveLevels)
{
    MapFixture m;
    const char* state = "3";
    QV_SetNestedAttribute(m.map, "extbridge.b7.state", &state, 1);
    const char* other = "x";
    QV_SetNestedAttribute(m.map, "extbridge.b8", &other, 1);

    char* text = nullptr;
    int32_t length = 0;
    QV_GetNestedAttribute(m.map, "extbridge.b7.state", &text, &length);
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "3");
    QV_FreeNestedAttribute(&text);

    // Removing the only entry of b7 removes b7; extbridge stays for b8.
    QV_SetNestedAttribute(m.map, "extbridge.b7.state", nullptr, 0);
    MapFixture bridge;
    const char* encoded = nullptr;
    int32_t encodedLength = 0;
    ASSERT_EQ(QV_GetDataMapEntry(m.map, "extbridge", &encoded, &encodedLength), 1);
    ASSERT_EQ(QV_ParseDataMap(bridge.map, encoded, encodedLength), 1);
    EXPECT_EQ(bridge.All(), (Entries { { "b8", "x" } }));

    QV_SetNestedAttribute(m.map, "extbridge.b8", nullptr, 0);
    EXPECT_EQ(QV_GetDataMapString(m.map, "extbridge"), nullptr);
    EXPECT_TRUE(m.All().empty());
}

TEST(DataMapHandles, DuplicateAndReleaseCountReferences)
{
    DataMapHandle map = QV_CreateDataMap();
    EXPECT_EQ(QV_GetHandleReferenceCount(map), 1);
    EXPECT_EQ(QV_DuplicateDataMapHandle(map), map);
    EXPECT_EQ(QV_GetHandleReferenceCount(map), 2);
    QV_ReleaseDataMap(map);
    EXPECT_EQ(QV_GetHandleReferenceCount(map), 1);
    QV_ReleaseDataMap(map);
    EXPECT_EQ(QV_DuplicateDataMapHandle(nullptr), nullptr);
    QV_ReleaseDataMap(nullptr);
}

}
