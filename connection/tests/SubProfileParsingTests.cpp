#include "MapEntries.h"
#include "ContactEntryReader.h"
#include "SubProfileBody.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using maptext::Entry;

using Entries = std::vector<std::pair<std::string, std::string>>;

Entries Walk(const std::string& bytes, bool* malformed = nullptr)
{
    Entries out;
    ContactEntryReader reader(bytes);
    while (reader.Next())
        out.emplace_back(reader.Key(), reader.Value());
    if (malformed)
        *malformed = reader.Malformed();
    return out;
}

struct SplitCase {
    const char* name;
    size_t bodyLength;
    int32_t iv;
    int32_t rk;
    bool parses;
    size_t mapLength;
};

class SubProfileSplit : public testing::TestWithParam<SplitCase> {};

} // namespace

TEST_P(SubProfileSplit, KeepsEveryPartInsideTheBody)
{
    const SplitCase& c = GetParam();
    std::string body(c.bodyLength, '\0');
    for (size_t i = 0; i < body.size(); ++i)
        body[i] = char(i);
    auto parts = SubProfileBody::Split(body, c.iv, c.rk);
    ASSERT_EQ(parts.has_value(), c.parses);
    if (!parts)
        return;
    EXPECT_EQ(parts->map.size(), c.mapLength);
    EXPECT_EQ(parts->iv.size() + parts->map.size() + parts->resumeKey.size(), body.size());
    if (c.iv) {
        EXPECT_EQ(parts->map.data(), body.data() + c.iv);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, SubProfileSplit,
    testing::Values(SplitCase { "plain", 30, 0, 99, true, 30 },
        SplitCase { "iv_and_key", 40, 8, 16, true, 16 },
        SplitCase { "exactly_filled", 24, 8, 16, true, 0 },
        SplitCase { "counts_past_body", 23, 8, 16, false, 0 },
        SplitCase { "iv_too_short_for_setup", 40, 4, 0, false, 0 },
        SplitCase { "negative_key", 40, 8, -1, false, 0 },
        SplitCase { "negative_iv", 40, -8, 0, false, 0 },
        SplitCase { "huge_counts", 40, 0x7FFFFFFF, 0x7FFFFFFF, false, 0 }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ContactEntryReader, WalksEntriesInOrderAndStopsAtTheFirstMalformedOne)
{
    const std::string good = Entry("Nickname", "Ann") + Entry("Online-Status", "1") + Entry("Status", "");
    bool malformed = true;
    EXPECT_EQ(Walk(good, &malformed), (Entries { { "Nickname", "Ann" }, { "Online-Status", "1" }, { "Status", "" } }));
    EXPECT_FALSE(malformed);

    const struct {
        const char* name;
        std::string tail;
    } broken[] = {
        { "no_zero", "Username" },
        { "one_length_byte", std::string("Username\0\x01", 10) },
        { "value_past_end", std::string("Username\0\x00\x05" "ab", 13) },
    };
    for (const auto& b : broken) {
        EXPECT_EQ(Walk(Entry("Nickname", "Ann") + b.tail, &malformed), (Entries { { "Nickname", "Ann" } })) << b.name;
        EXPECT_TRUE(malformed) << b.name;
    }
}

TEST(ContactEntryReader, JoinsTheSplitPiecesOfAUserDataValueOnly)
{
    const std::string longPart(65535, 'a');
    const std::string bytes = Entry("user_data", longPart) + Entry("user_data", "tail") + Entry("Nickname", "x")
        + Entry("Status", std::string(65535, 's')) + Entry("Status", "other");
    Entries walked = Walk(bytes);
    ASSERT_EQ(walked.size(), 4u);
    EXPECT_EQ(walked[0].first, "user_data");
    EXPECT_EQ(walked[0].second, longPart + "tail");
    EXPECT_EQ(walked[1], (std::pair<std::string, std::string> { "Nickname", "x" }));
    EXPECT_EQ(walked[2].second.size(), 65535u);
    EXPECT_EQ(walked[3].second, "other");

    // An exactly-full value ends with an empty piece; an empty value is continued as well.
    EXPECT_EQ(Walk(Entry("user_data.a", longPart) + Entry("user_data.a", "") + Entry("user_data.a", "z")),
        (Entries { { "user_data.a", longPart }, { "user_data.a", "z" } }));
    EXPECT_EQ(Walk(Entry("user_data", "") + Entry("user_data", "v") + Entry("user_data", "w")),
        (Entries { { "user_data", "v" }, { "user_data", "w" } }));
}
