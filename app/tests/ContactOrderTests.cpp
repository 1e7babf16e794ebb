#include "contacts/ContactOrder.h"

#include "NearbyLocations.h"

#include <api/Api.h>

#include <DeviceTest.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

struct Row {
    int32_t member;
    std::string name;
};

struct OrderCase {
    const char* title;
    std::vector<Row> rows;           // as the group lists them
    std::vector<std::string> sorted; // names in the order the section shows them
};

class ContactOrderTable : public ::testing::TestWithParam<OrderCase> {
};

TEST_P(ContactOrderTable, SortsTheRowsOfASection)
{
    const OrderCase& c = GetParam();
    // Every starting order gives the same result: the section does not depend on the server's order.
    std::vector<Row> rows = c.rows;
    std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.name < b.name; });
    do {
        std::vector<Row> sorted = rows;
        std::sort(sorted.begin(), sorted.end(), [](const Row& a, const Row& b) {
            return ContactOrder({ a.member, a.name }, { b.member, b.name });
        });
        std::vector<std::string> names;
        for (const Row& row : sorted)
            names.push_back(row.name);
        EXPECT_EQ(names, c.sorted);
    } while (std::next_permutation(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.name < b.name; }));
    // The rows' collation keys hold the same order, pair by pair.
    for (const Row& a : c.rows)
        for (const Row& b : c.rows)
            EXPECT_EQ(CollationKey({ a.member, a.name }) < CollationKey({ b.member, b.name }),
                      ContactOrder({ a.member, a.name }, { b.member, b.name }))
                << a.name << " before " << b.name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ContactOrderTable,
    ::testing::Values(
        OrderCase { "LettersWithoutCase", { { 0, "carol" }, { 0, "Bob" }, { 0, "alice" } }, { "alice", "Bob", "carol" } },
        OrderCase { "LeadingSpaces", { { 0, "  carol" }, { 0, "Bob" }, { 0, "alice" } }, { "alice", "Bob", "  carol" } },
        OrderCase { "LeadingDigitsAndPunctuation",
                    { { 0, "carl" }, { 0, "007bond" }, { 0, "_alf" }, { 0, "[zed]" }, { 0, "@bea" } },
                    { "_alf", "@bea", "007bond", "carl", "[zed]" } },
        OrderCase { "NamesWithNothingLeftLast", { { 0, "42" }, { 0, "zoe" }, { 0, "amy" } }, { "amy", "zoe", "42" } },
        OrderCase { "EmptyNameLast", { { 0, "" }, { 0, "~" } }, { "~", "" } },
        OrderCase { "NamesAlikeOnceTrimmedByTheirWholeNames",
                    { { 0, "42" }, { 0, "!!!" }, { 0, "  bob" }, { 0, "Bob" } }, { "  bob", "Bob", "!!!", "42" } },
        OrderCase { "BytesFromBraceOnAreName", { { 0, "{x" }, { 0, "\xc3\xa9mile" }, { 0, "zoe" } },
                    { "zoe", "{x", "\xc3\xa9mile" } },
        OrderCase { "ShorterNameFirst", { { 0, "Annabel" }, { 0, "ann" } }, { "ann", "Annabel" } },
        OrderCase { "ControlBytesAndSpacesWithinNames", { { 0, "ab" }, { 0, "a b" }, { 0, "a\x01" "b" }, { 0, "A" } },
                    { "A", "a\x01" "b", "a b", "ab" } },
        OrderCase { "AdminsThenModeratorsThenMembers",
                    { { 0, "aaron" }, { kMemberModerator, "zed" }, { kMemberAdmin, "yan" }, { kMemberModerator, "mia" },
                      { kMemberAdmin | kMemberModerator, "bob" } },
                    { "bob", "yan", "mia", "zed", "aaron" } },
        OrderCase { "OtherMemberBitsDoNotRank",
                    { { 8, "carl" }, { 16, "amy" }, { kMemberModerator | 8, "zoe" } }, { "zoe", "amy", "carl" } }),
    [](const auto& info) { return std::string(info.param.title); });

TEST(ContactOrder, SortNamePrefersTheUsersOwnNameForTheContact)
{
    EXPECT_EQ(SortName("Mum", "jane"), "Mum");
    EXPECT_EQ(SortName("", "jane"), "jane");
    EXPECT_EQ(SortName(nullptr, "jane"), "jane");
    EXPECT_EQ(SortName(nullptr, nullptr), "");
}

struct SectionCase {
    const char* title;
    int32_t presence;
    int32_t member;
    uint32_t blocked;
    bool nearby;
    ContactSection section;
};

class ContactSectionTable : public ::testing::TestWithParam<SectionCase> {
};

TEST_P(ContactSectionTable, PutsTheContactInItsSection)
{
    const SectionCase& c = GetParam();
    bool asked = false;
    ContactSection section = SectionOfContact(c.presence, c.member, c.blocked, [&] {
        asked = true;
        return c.nearby;
    });
    EXPECT_EQ(section, c.section);
    // Only contacts that are not offline are measured.
    if (c.section == ContactSection::Offline) {
        EXPECT_FALSE(asked);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ContactSectionTable,
    ::testing::Values(SectionCase { "Online", 1, 0, 0, false, ContactSection::Online },
                      SectionCase { "Busy", 5, 0, 0, false, ContactSection::Online },
                      SectionCase { "OnlineNearby", 2, 0, 0, true, ContactSection::Nearby },
                      SectionCase { "Offline", 0, 0, 0, true, ContactSection::Offline },
                      SectionCase { "Unknown", 100, 0, 0, true, ContactSection::Offline },
                      SectionCase { "Banned", 1, 4, 0, true, ContactSection::Offline },
                      SectionCase { "RequestPending", 1, 0x100, 0, true, ContactSection::Offline },
                      SectionCase { "RequestPendingOther", 1, 0x400, 0, false, ContactSection::Offline },
                      SectionCase { "Blocked", 1, 0, 1, true, ContactSection::Offline },
                      SectionCase { "BlockedPrivateOnly", 1, 0, 2, false, ContactSection::Online },
                      SectionCase { "SilencedMember", 1, 8, 0, false, ContactSection::Online },
                      SectionCase { "AdminNearby", 1, 1, 0, true, ContactSection::Nearby }),
    [](const auto& info) { return std::string(info.param.title); });

// The nearby rule on real locations: the user's own and a contact's, a given distance north.
class NearbySection : public testdevice::DeviceTest {
protected:
    ~NearbySection() override { QV_API_Cleanup(); }

    void SetOwnLocation() { nearby::SetOwnLocation(); }

    ContactSection SectionAtMiles(double miles)
    {
        DataMapHandle userData = nearby::UserDataMilesNorth(miles);
        ContactSection section = SectionOfContact(1, 0, 0, [&] { return QV_IsContactNearby(userData, kNearbyMiles, 0) != 0; });
        QV_ReleaseDataMap(userData);
        return section;
    }
};

TEST_F(NearbySection, UnderTenMilesIsNearbyTenOrMoreIsOnline)
{
    SetOwnLocation();
    EXPECT_EQ(SectionAtMiles(9.9), ContactSection::Nearby);
    EXPECT_EQ(SectionAtMiles(10.001), ContactSection::Online);
    EXPECT_EQ(SectionAtMiles(25.0), ContactSection::Online);
}

TEST_F(NearbySection, WithoutTheUsersOwnLocationNobodyIsNearby)
{
    EXPECT_EQ(SectionAtMiles(0.5), ContactSection::Online);
}

TEST(OfflineAutoCollapse, CollapsesOnceWhenTheSectionFirstReachesAHundredRows)
{
    OfflineAutoCollapse rule;
    // Row counts after successive populations, and whether each collapses the section.
    const std::vector<std::pair<int, bool>> steps = { { 10, false }, { 99, false }, { 100, true },
                                                      { 50, false }, { 120, false }, { 99, false }, { 100, false } };
    for (const auto& [rows, collapses] : steps)
        EXPECT_EQ(rule.AfterPopulate(rows), collapses) << rows << " rows";
}

TEST(OfflineAutoCollapse, ABigFirstPopulationCollapsesToo)
{
    OfflineAutoCollapse rule;
    EXPECT_TRUE(rule.AfterPopulate(10000));
}

TEST(OfflineAutoCollapse, AnAutomaticCollapseIsNeverStoredButTheUsersChoiceIs)
{
    OfflineAutoCollapse rule;
    EXPECT_TRUE(rule.MayStore(true));
    ASSERT_TRUE(rule.AfterPopulate(100));
    EXPECT_FALSE(rule.MayStore(true));
    // The user opens it: stored as open.
    rule.UserToggled();
    EXPECT_TRUE(rule.MayStore(false));
    // And closes it again by hand: that is the user's choice, stored as closed.
    EXPECT_TRUE(rule.MayStore(true));
}

}
