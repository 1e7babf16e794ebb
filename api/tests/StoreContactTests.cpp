#include <api/Names.h>
#include "StoreFixture.h"

namespace {

class Contacts : public StoreFixture { };

std::string IdBytes(int64_t id)
{
    std::string bytes;
    for (int i = 0; i < 8; ++i)
        bytes.push_back(static_cast<char>((static_cast<uint64_t>(id) >> (8 * i)) & 0xFF));
    return bytes;
}

TEST_F(Contacts, NewContactIsBlank)
{
    ContactHandle c = QV_CreateContact(nullptr);
    ContactData record {};
    QV_GetContactData(c, &record);
    EXPECT_EQ(record.id, 0);
    EXPECT_STREQ(record.nickname, "");
    EXPECT_STREQ(record.userName, "");
    EXPECT_STREQ(record.key, "");
    EXPECT_EQ(record.reservedValue, -1);
    EXPECT_EQ(record.service, nullptr);
    EXPECT_EQ(QV_GetContactID(nullptr), 0);
    QV_ReleaseContact(c);
}

TEST_F(Contacts, NotificationsFollowWhatCountsAsChanged)
{
    ContactHandle c = QV_CreateContact(nullptr);
    Notifications heard;
    Subscription* sub = QV_ContactSubscribe(&Notifications::Record, c, &heard);
    EventCounter changed;
    Subscription* event = QV_EventSubscribe(&EventCounter::Count, kEventContactChanged, &changed, 0);
    struct Step {
        const char* what;
        uint32_t mask;
        int32_t status;
        const char* nickname;
        int32_t reserved;
        int32_t silent;
        size_t notified;
    };
    const Step steps[] = {
        { "same status", kContactMaskOnlineStatus, 0, nullptr, -1, 0, 0 },
        { "new status", kContactMaskOnlineStatus, 1, nullptr, -1, 0, 1 },
        { "same nickname text", kContactMaskNickname, 1, "", -1, 0, 2 },
        { "reserved value only", kContactMaskReservedValue, 1, nullptr, 7, 0, 2 },
        { "silent change", kContactMaskOnlineStatus, 2, nullptr, 7, 1, 2 },
    };
    for (const Step& step : steps) {
        ContactData record {};
        record.mask = step.mask;
        record.onlineStatus = step.status;
        record.nickname = step.nickname;
        record.reservedValue = step.reserved;
        QV_SetContactData(c, &record, step.silent);
        EXPECT_EQ(heard.Count(), step.notified) << step.what;
        EXPECT_EQ(changed.raised, static_cast<int>(step.notified)) << step.what;
    }
    ContactData read {};
    QV_GetContactData(c, &read);
    EXPECT_EQ(read.onlineStatus, 2);
    EXPECT_EQ(read.reservedValue, 7);
    EXPECT_EQ(heard.parameters.back(), c);
    QV_EventUnsubscribe(event);
    QV_ContactUnsubscribe(sub);
    QV_ReleaseContact(c);
}

TEST_F(Contacts, KeysNameTheContactAcrossObjects)
{
    ServiceTypeHandle type = MakeType("net");
    ServiceHandle bridge = MakeService(type, "me@net");
    ServiceHandle own = MakeService(nullptr, "me");
    ContactHandle b1 = MakeContact(bridge, 1, "pal");
    ContactHandle b2 = MakeContact(bridge, 2, "pal");
    ContactHandle o1 = MakeContact(own, 100);
    ContactHandle o2 = MakeContact(own, 101);
    ContactHandle o3 = MakeContact(own, 100);
    auto key = [](ContactHandle c) {
        ContactData r {};
        QV_GetContactData(c, &r);
        return std::string(r.key);
    };
    EXPECT_EQ(key(b1), Md5Of("netme@netpal"));
    EXPECT_EQ(key(b1), key(b2));
    EXPECT_EQ(key(o1), Md5Of("me" + IdBytes(100)));
    EXPECT_NE(key(o1), key(o2));
    EXPECT_NE(o1, o3);
    EXPECT_EQ(key(o1), key(o3));

    // A silent set still recomputes the key.
    ContactData id {};
    id.mask = kContactMaskId;
    id.id = 101;
    QV_SetContactData(o1, &id, 1);
    EXPECT_EQ(key(o1), key(o2));
    // The service's user name is part of the key: the same id set again takes the new name.
    ServiceData renamed {};
    renamed.size = sizeof renamed;
    renamed.mask = kServiceMaskUserName;
    renamed.userName = "you";
    QV_SetServiceData(own, &renamed);
    QV_SetContactData(o2, &id, 1);
    EXPECT_EQ(key(o2), Md5Of("you" + IdBytes(101)));
    for (ContactHandle c : { b1, b2, o1, o2, o3 })
        QV_ReleaseContact(c);
    QV_ReleaseService(bridge);
    QV_ReleaseService(own);
    QV_DeleteServiceType(type);
}

TEST_F(Contacts, LastReleaseGivesBackServiceAndUserData)
{
    ServiceHandle own = MakeService(nullptr, "me");
    DataMapHandle data = QV_CreateDataMap();
    ContactHandle c = MakeContact(own, 5);
    ContactData record {};
    record.mask = kContactMaskUserData;
    record.userData = data;
    QV_SetContactData(c, &record, 1);
    EXPECT_EQ(QV_GetHandleReferenceCount(own), 2);
    EXPECT_EQ(QV_GetHandleReferenceCount(data), 2);
    EXPECT_EQ(QV_DuplicateContactHandle(c), c);
    EXPECT_EQ(QV_GetHandleReferenceCount(c), 2);
    QV_ReleaseContact(c);
    EXPECT_EQ(QV_GetHandleReferenceCount(c), 1);
    EXPECT_EQ(QV_GetHandleReferenceCount(own), 2);
    QV_ReleaseContact(c);
    EXPECT_EQ(QV_GetHandleReferenceCount(own), 1);
    EXPECT_EQ(QV_GetHandleReferenceCount(data), 1);
    QV_ReleaseDataMap(data);
    QV_ReleaseService(own);
}

TEST_F(Contacts, CustomNicknameGoesToTheProfileTheServerAndTheContact)
{
    ServiceHandle own = QV_GetPrimaryService();
    ContactHandle c = MakeContact(own, 42);
    Notifications heard;
    Subscription* sub = QV_ContactSubscribe(&Notifications::Record, c, &heard);
    QV_SetCustomNicknameForContact(c, "Bob");
    EXPECT_EQ(ProfileAttribute("extbridge.b0.42"), "Bob");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].Entries(), (MapEntries { { "user_data.extbridge.b0.42", "Bob" } }));
    ContactData read {};
    QV_GetContactData(c, &read);
    EXPECT_STREQ(read.customNickname, "Bob");
    EXPECT_EQ(heard.Count(), 1u);

    QV_SetCustomNicknameForContact(c, nullptr);
    EXPECT_EQ(ProfileAttribute("extbridge.b0.42"), "<absent>");
    EXPECT_EQ(sent.back().Entries(), (MapEntries { { "user_data.extbridge.b0.42", "" } }));
    QV_GetContactData(c, &read);
    EXPECT_STREQ(read.customNickname, "");
    QV_ContactUnsubscribe(sub);
    QV_ReleaseContact(c);
    QV_ReleaseService(own);
}

TEST_F(Contacts, CustomNicknameOfABridgeContactUsesItsKey)
{
    ServiceTypeHandle type = MakeType("net");
    ServiceHandle bridge = MakeService(type, "me@net");
    ContactHandle c = MakeContact(bridge, 0, "pal");
    QV_SetCustomNicknameForContact(c, "Pal");
    EXPECT_TRUE(sent.empty());
    ContactData read {};
    QV_GetContactData(c, &read);
    EXPECT_STREQ(read.customNickname, "");

    bridgeIds[bridge] = 3;
    QV_SetCustomNicknameForContact(c, "Pal");
    std::string path = "extbridge.b3." + std::string(read.key);
    EXPECT_EQ(ProfileAttribute(path.c_str()), "Pal");
    QV_ReleaseContact(c);
    QV_ReleaseService(bridge);
    QV_DeleteServiceType(type);
}

TEST_F(Contacts, PruneRemovesMatchingMembersOfMappedGroupsOnly)
{
    ServiceHandle own = MakeService(nullptr, "me");
    ServiceHandle other = MakeService(nullptr, "other");
    ContactHandle online = MakeContact(own, 1);
    ContactHandle offline = MakeContact(own, 2);
    ContactHandle foreign = MakeContact(other, 3);
    ContactData status {};
    status.mask = kContactMaskOnlineStatus;
    status.onlineStatus = 1;
    QV_SetContactData(online, &status, 1);
    QV_SetContactData(foreign, &status, 1);

    GroupHandle mapped = QV_GetGroup(0, 1);
    GroupData loose {};
    GroupHandle unmapped = QV_CreateGroup(&loose);
    for (ContactHandle c : { online, offline, foreign }) {
        QV_AddGroupMember(mapped, c);
        QV_AddGroupMember(unmapped, c);
    }
    Notifications heard;
    Subscription* sub = QV_GroupSubscribe(&Notifications::Record, mapped, &heard);

    QV_PruneContacts(1, own, 1, 1);
    EXPECT_EQ(QV_GroupContainsMember(mapped, online), 0);
    EXPECT_EQ(QV_GroupContainsMember(mapped, offline), 1);
    EXPECT_EQ(QV_GroupContainsMember(mapped, foreign), 1);
    EXPECT_EQ(heard.Count(), 1u);
    EXPECT_EQ(heard.parameters[0], nullptr);

    QV_PruneContacts(0, nullptr, 0, 0);
    uint32_t count = 0;
    QV_GetGroupMembers(mapped, nullptr, nullptr, &count);
    EXPECT_EQ(count, 0u);
    QV_GetGroupMembers(unmapped, nullptr, nullptr, &count);
    EXPECT_EQ(count, 3u);
    EXPECT_EQ(QV_GetHandleReferenceCount(online), 2);

    QV_GroupUnsubscribe(sub);
    QV_ReleaseGroup(mapped);
    QV_ReleaseGroup(unmapped);
    EXPECT_EQ(QV_GetHandleReferenceCount(online), 1);
    for (ContactHandle c : { online, offline, foreign })
        QV_ReleaseContact(c);
    QV_ReleaseService(own);
    QV_ReleaseService(other);
}

}
