#include "StoreFixture.h"

#include <api/Names.h>
#include <cstring>

namespace {

class Profile : public StoreFixture {
protected:
    // Stores rights for a section as the server's profile would deliver them.
    static void StoreRights(const char* section, const MapEntries& rights)
    {
        DataMapHandle map = QV_CreateDataMap();
        for (const auto& [key, value] : rights)
            QV_SetDataMapString(map, key.c_str(), value.c_str());
        std::string encoded(static_cast<size_t>(QV_EncodeDataMap(map, nullptr)), '\0');
        QV_EncodeDataMap(map, encoded.data());
        QV_SetDataMapEntry(UserAcl(), section, encoded.data(), static_cast<int32_t>(encoded.size()));
        QV_ReleaseDataMap(map);
    }
};

struct DefaultCase {
    const char* section;
    uint8_t contacts, groups, everyone, flagB;
    const char* storedA;
    const char* storedB;
};

class ProfileDefaults : public Profile, public testing::WithParamInterface<DefaultCase> { };

TEST_P(ProfileDefaults, MissingRightsAreFilledStoredAndSent)
{
    const DefaultCase& c = GetParam();
    ACLData record {};
    record.size = sizeof record;
    EXPECT_EQ(QV_GetACLData(c.section, &record), 1);
    EXPECT_EQ(record.mask, 0u);
    EXPECT_EQ(record.contacts, c.contacts);
    EXPECT_EQ(record.groups, c.groups);
    EXPECT_EQ(record.everyone, c.everyone);
    EXPECT_EQ(record.fourth, 0);
    EXPECT_EQ(record.flagB, c.flagB);
    EXPECT_EQ(record.flagT, 0);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].command, "SUB PROFILE UPDATE");
    auto entries = sent[0].Entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].first, std::string("user_acl.") + c.section);
    EXPECT_EQ(DecodeEntries(entries[0].second), (MapEntries { { "a", c.storedA }, { "b", c.storedB }, { "t", "0" }, { "u", "" } }));

    // Stored now: a second read comes from the store and says so in the mask.
    ACLData again {};
    EXPECT_EQ(QV_GetACLData(c.section, &again), 1);
    EXPECT_EQ(again.mask, kACLMaskAccess | kACLMaskFlagB | kACLMaskFlagT);
    EXPECT_EQ(again.contacts, c.contacts);
    EXPECT_EQ(sent.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Sections, ProfileDefaults,
    testing::Values(DefaultCase { "ext", 1, 1, 1, 0, "14", "0" }, DefaultCase { "qvloffline", 1, 0, 0, 0, "2", "0" },
                    DefaultCase { "qvlonline", 1, 0, 0, 0, "2", "0" }, DefaultCase { "cal", 1, 0, 0, 1, "2", "1" },
                    DefaultCase { "loc", 1, 1, 0, 1, "6", "1" }),
    [](const auto& info) { return std::string(info.param.section); });

TEST_F(Profile, UnknownSectionGetsNothing)
{
    uint64_t ids[1] = { 9 };
    ACLData record {};
    record.contacts = 1;
    record.ids = ids;
    EXPECT_EQ(QV_GetACLData("other", &record), 0);
    EXPECT_EQ(record.contacts, 0);
    EXPECT_EQ(record.flagT, 1);
    EXPECT_EQ(record.ids, ids);
    EXPECT_TRUE(sent.empty());
}

TEST_F(Profile, UserIdsAreReadInTwoCalls)
{
    StoreRights("ext", { { "a", "14" }, { "u", "5,,7" }, { "t", "1" } });
    ACLData record {};
    EXPECT_EQ(QV_GetACLData("ext", &record), 1);
    EXPECT_EQ(record.idCount, 2u);
    EXPECT_EQ(record.mask, kACLMaskAccess | kACLMaskFlagT);
    EXPECT_EQ(record.contacts, 1);
    EXPECT_EQ(record.groups, 1);
    EXPECT_EQ(record.everyone, 1);
    EXPECT_EQ(record.fourth, 0);
    EXPECT_EQ(record.flagT, 1);

    std::vector<uint64_t> ids(record.idCount);
    ACLData second {};
    second.idCount = record.idCount;
    second.ids = ids.data();
    EXPECT_EQ(QV_GetACLData("ext", &second), 1);
    EXPECT_EQ(ids, (std::vector<uint64_t> { 5, 7 }));
    EXPECT_EQ(second.mask, kACLMaskAccess | kACLMaskFlagT | kACLMaskIds);

    // An array smaller than the list is never overrun.
    uint64_t one[1] = { 0 };
    ACLData small {};
    small.idCount = 1;
    small.ids = one;
    QV_GetACLData("ext", &small);
    EXPECT_EQ(one[0], 5u);
}

TEST_F(Profile, NewRightsClearTheSectionThenResendIt)
{
    DataMapHandle fields = QV_CreateDataMap();
    QV_SetDataMapString(fields, "name", "Ann");
    QV_SetUserDataSection("ext", fields);
    sent.clear();

    uint64_t ids[2] = { 1, 18446744073709551615ULL };
    ACLData record {};
    record.contacts = 1;
    record.fourth = 1;
    record.flagB = 1;
    record.idCount = 2;
    record.ids = ids;
    QV_SetACLData("ext", &record);
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0].Entries(), (MapEntries { { "user_data.ext", "" } }));
    auto rights = sent[1].Entries();
    ASSERT_EQ(rights.size(), 1u);
    EXPECT_EQ(rights[0].first, "user_acl.ext");
    EXPECT_EQ(DecodeEntries(rights[0].second),
              (MapEntries { { "a", "3" }, { "b", "1" }, { "t", "0" }, { "u", "1,18446744073709551615" } }));
    auto resent = sent[2].Entries();
    ASSERT_EQ(resent.size(), 1u);
    EXPECT_EQ(resent[0].first, "user_data.ext");
    EXPECT_EQ(DecodeEntries(resent[0].second), (MapEntries { { "name", "Ann" } }));
    EXPECT_EQ(ProfileAttribute("ext.name"), "Ann");
    QV_ReleaseDataMap(fields);
}

TEST_F(Profile, OnlyTheFiveSectionsAreAccepted)
{
    EventCounter updated;
    Subscription* sub = QV_EventSubscribe(&EventCounter::Count, kEventUserDataUpdated, &updated, 0);
    DataMapHandle fields = QV_CreateDataMap();
    QV_SetDataMapString(fields, "x", "1");
    QV_SetUserDataSection("EXT", fields);
    QV_SetUserDataSection("extra", fields);
    EXPECT_EQ(updated.raised, 0);
    EXPECT_TRUE(sent.empty());
    QV_SetUserDataSection("cal", fields);
    EXPECT_EQ(updated.raised, 1);
    EXPECT_EQ(sent.size(), 1u);
    QV_SetUserDataSection("cal", nullptr);
    EXPECT_EQ(sent.back().Entries(), (MapEntries { { "user_data.cal", "" } }));
    const char* value = nullptr;
    int32_t length = -1;
    EXPECT_EQ(QV_GetDataMapEntry(UserData(), "cal", &value, &length), 1);
    EXPECT_EQ(length, 0);
    QV_EventUnsubscribe(sub);
    QV_ReleaseDataMap(fields);
}

TEST_F(Profile, PacketsCountOnlyTheBodyAndTakeFreshIds)
{
    DataMapHandle update = QV_CreateDataMap();
    QV_SetSubProfileSection(update);
    EXPECT_TRUE(sent.empty());
    QV_SetSubProfileSection(nullptr);
    QV_SetDataMapString(update, "user_data.ext.x", "abc");
    QV_SetSubProfileSection(update);
    QV_SetSubProfileSection(update);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].headers.at("Content-Length"), std::to_string(sent[0].body.size()));
    EXPECT_EQ(sent[0].body.size(), std::strlen("user_data.ext.x") + 3 + 3);
    EXPECT_EQ(std::stoll(sent[1].headers.at("Mesg-Id")), std::stoll(sent[0].headers.at("Mesg-Id")) + 1);
    QV_ReleaseDataMap(update);
}

TEST_F(Profile, BridgeStateIsStoredAndSent)
{
    EXPECT_EQ(QV_GetLastKnownBridgeState(7), 1);
    QV_SetLastKnownBridgeState(7, 0);
    EXPECT_EQ(QV_GetLastKnownBridgeState(7), 0);
    EXPECT_EQ(ProfileAttribute("extbridge.b7.state"), "0");
    EXPECT_EQ(sent.back().Entries(), (MapEntries { { "user_data.extbridge.b7.state", "0" } }));
    QV_SetLastKnownBridgeState(-2, 5);
    EXPECT_EQ(QV_GetLastKnownBridgeState(-2), 5);
    QV_Cleanup_User();
    EXPECT_EQ(QV_GetLastKnownBridgeState(7), 1);
}

TEST_F(Profile, CleanupKeepsTheSameEmptiedMaps)
{
    DataMapHandle data = UserData();
    DataMapHandle acl = UserAcl();
    ASSERT_NE(data, nullptr);
    ASSERT_NE(acl, nullptr);
    QV_SetLastKnownBridgeState(7, 3);
    ACLData record {};
    QV_GetACLData("loc", &record);
    QV_Cleanup_User();
    EXPECT_EQ(UserData(), data);
    EXPECT_EQ(UserAcl(), acl);
    EXPECT_EQ(QV_EncodeDataMap(data, nullptr), 0);
    EXPECT_EQ(QV_EncodeDataMap(acl, nullptr), 0);
}

}
