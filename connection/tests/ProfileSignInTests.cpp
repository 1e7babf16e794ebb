// The server's profile reaching the store through the real plug-in: the roster and groups of the
// sign-in, changes pushed while online, and malformed profiles that must change nothing.
#include "MapEntries.h"
#include "ServerFixture.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

using servertest::SessionTest;

namespace {

struct Member {
    std::string nickname;
    std::string statusMessage;
    int32_t onlineStatus { 0 };
    int32_t value { 0 };
};

// The members of a mapped group that belong to the user's own service (the bridges' contacts
// join the list too, under ids of their networks), by contact id, with what the store says of each.
std::map<int64_t, Member> Members(int64_t groupId)
{
    std::map<int64_t, Member> out;
    const OwnedService own(QV_GetPrimaryService());
    GroupHandle group = QV_GetGroup(groupId, 0);
    if (!group)
        return out;
    uint32_t count = 0;
    QV_GetGroupMembers(group, nullptr, nullptr, &count);
    std::vector<ContactHandle> members(count);
    std::vector<int32_t> values(count);
    QV_GetGroupMembers(group, members.data(), values.data(), &count);
    for (uint32_t i = 0; i < count; ++i) {
        ContactData record {};
        record.size = sizeof record;
        QV_GetContactData(members[i], &record);
        if (record.service == own.Get())
            out[record.id] = { record.nickname, record.statusMessage, record.onlineStatus, values[i] };
    }
    QV_ReleaseGroup(group);
    return out;
}

std::string GroupName(int64_t id)
{
    GroupHandle group = QV_GetGroup(id, 0);
    if (!group)
        return "<none>";
    GroupData record {};
    record.size = sizeof record;
    QV_GetGroupData(group, &record);
    std::string name = record.name;
    QV_ReleaseGroup(group);
    return name;
}

std::map<int64_t, int32_t> Values(const std::map<int64_t, Member>& members)
{
    std::map<int64_t, int32_t> out;
    for (const auto& [id, member] : members)
        out[id] = member.value;
    return out;
}

// Bytes of a data-map encoding as a JSON string: every byte here is below 0x80.
std::string JsonBytes(const std::string& bytes)
{
    std::string out = "\"";
    for (unsigned char c : bytes) {
        if (c < 0x20 || c == '"' || c == '\\') {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", c);
            out += escape;
        } else
            out.push_back(char(c));
    }
    return out + "\"";
}

using maptext::Entry;

class ProfileSignInTest : public SessionTest {
protected:
    void SignInWithControl()
    {
        StartServer();
        ASSERT_NE(controlPort, 0);
        UseServers(ports);
        WriteCredentials("demo", "demo");
        LoadAndStart();
        ASSERT_TRUE(WaitForState(100));
    }

};

} // namespace

TEST_F(ProfileSignInTest, RosterAndGroupsReachTheStore)
{
    StartServer();
    UseServers(ports);
    WriteCredentials("demo", "demo");
    LoadAndStart();
    ASSERT_TRUE(WaitForState(100));

    auto list = Members(0);
    EXPECT_EQ(Values(list), (std::map<int64_t, int32_t> { { 1002, 0 }, { 1003, 0 }, { 1004, 0 } }));
    EXPECT_EQ(list[1002].nickname, "Alice");
    EXPECT_EQ(list[1002].statusMessage, "At work");
    EXPECT_EQ(list[1002].onlineStatus, 1);
    EXPECT_EQ(list[1003].nickname, "Bob");
    EXPECT_EQ(list[1003].onlineStatus, 0);
    EXPECT_EQ(list[1004].nickname, "Echo Bot");

    EXPECT_EQ(GroupName(5001), "Test room");
    EXPECT_EQ(Values(Members(5001)), (std::map<int64_t, int32_t> { { 1001, 1 }, { 1002, 0 }, { 1003, 0 }, { 1004, 2 } }));
    EXPECT_EQ(QV_GetGroup(5002, 0), nullptr) << "not a member of the secret room";

    ServiceData own = PrimaryRecord();
    EXPECT_STREQ(own.nickname, "Demo User");
    EXPECT_STREQ(own.statusMessage, "Trying Yarvo");
    EXPECT_EQ(QV_GetVariantLong(kVariantSubId), 1001);
    EXPECT_EQ(QV_GetVariantLong(kVariantPrivileges), 1050624);
    char* text = nullptr;
    int32_t length = 0;
    QV_GetNestedAttribute(static_cast<DataMapHandle>(QV_GetVariantPtr(kVariantUserData)), "ext.name1", &text,
                          &length);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::string(text, size_t(length)), "Demo");
    QV_FreeNestedAttribute(&text);
}

TEST_F(ProfileSignInTest, ChangesPushedWhileOnlineReachTheStoreAndTheirEvents)
{
    SignInWithControl();
    std::vector<int64_t> changed;
    Subscription* watch = QV_EventSubscribe(
        [](void* context, void* contact) -> intptr_t {
            static_cast<std::vector<int64_t>*>(context)->push_back(QV_GetContactID(static_cast<ContactHandle>(contact)));
            return 0;
        },
        kEventContactChanged, &changed, 0);
    std::string answer = Control(R"({"cmd": "profile", "user": "demo", "map": {"contacts": {"1003": )"
                                 R"({"Status": "Back soon", "Online-Status": "2"}},)"
                                 R"( "group_sub": {"5001": {"1005": {"capabilities": "8"}, "name": "Renamed room"}}}})");
    EXPECT_NE(answer.find("\"delivered\": true"), std::string::npos) << answer;
    EXPECT_TRUE(PumpUntil([] { return GroupName(5001) == "Renamed room"; }, 15));
    QV_EventUnsubscribe(watch);
    auto list = Members(0);
    EXPECT_EQ(list[1003].statusMessage, "Back soon");
    EXPECT_EQ(list[1003].onlineStatus, 2);
    EXPECT_EQ(list[1003].nickname, "Bob") << "an update leaves what it does not name";
    EXPECT_NE(std::find(changed.begin(), changed.end(), 1003), changed.end());
    auto room = Members(5001);
    EXPECT_EQ(room[1005].value, 8);
    EXPECT_EQ(room[1004].value, 2);
    EXPECT_EQ(QV_GetVariantLong(kVariantConnectionState), 100);
}

TEST_F(ProfileSignInTest, MalformedProfilesAreDroppedWithoutHarm)
{
    SignInWithControl();
    // A valid entry for bob beside a contact entry cut short: the whole packet goes.
    std::string bob = Entry("Status", "Should not appear");
    std::string cut = Entry("Nickname", "Carol");
    cut.resize(cut.size() - 3);
    const std::string body = Entry("contacts", Entry("1003", bob) + Entry("1005", cut));
    std::string answer = Control(R"({"cmd": "push", "user": "demo", "command": "SUB PROFILE", "body": )"
                                 + JsonBytes(body) + "}");
    EXPECT_NE(answer.find("\"delivered\": true"), std::string::npos) << answer;
    answer = Control(R"({"cmd": "push", "user": "demo", "command": "SUB PROFILE", "body": )"
                     + JsonBytes(Entry("contacts", "1004")) + "}");
    EXPECT_NE(answer.find("\"delivered\": true"), std::string::npos) << answer;
    // A later good update still arrives, so the bad ones were read and dropped before it.
    Control(R"({"cmd": "profile", "user": "demo", "map": {"contacts": {"1002": {"Status": "Still here"}}}})");
    ASSERT_TRUE(PumpUntil([] { return Members(0)[1002].statusMessage == "Still here"; }, 15));
    EXPECT_EQ(Members(0)[1003].statusMessage, "");
    EXPECT_EQ(Members(0).count(1005), 0u);
    EXPECT_EQ(QV_GetVariantLong(kVariantConnectionState), 100);
}

namespace {

// The log index of a packet in a control answer; -1 when there is none.
int IndexOf(const std::string& answer)
{
    const size_t at = answer.find("\"index\": ");
    return at == std::string::npos ? -1 : std::atoi(answer.c_str() + at + 9);
}

}

TEST_F(ProfileSignInTest, OwnProfileChangesGoToTheServer)
{
    SignInWithControl();
    DataMapHandle fields = QV_CreateDataMap();
    QV_SetDataMapString(fields, "about", "Changed on the phone");
    QV_SetUserDataSection("ext", fields);
    QV_ReleaseDataMap(fields);
    std::string answer = Control(R"({"cmd": "wait", "command": "SUB PROFILE UPDATE", "user": "demo"})");
    EXPECT_NE(answer.find("user_data.ext"), std::string::npos) << answer;
    EXPECT_NE(answer.find("Changed on the phone"), std::string::npos) << answer;
    const int first = IndexOf(answer);
    ASSERT_GE(first, 0) << answer;

    GroupHandle room = QV_GetGroup(5001, 0);
    ASSERT_NE(room, nullptr);
    GroupData record {};
    record.size = sizeof record;
    record.mask = kGroupMaskUserFlags;
    record.userFlags = kGroupFlagMuted;
    QV_SetGroupData(room, &record);
    QV_ReleaseGroup(room);
    answer = Control(R"({"cmd": "wait", "command": "SUB PROFILE UPDATE", "user": "demo", "since": )"
                     + std::to_string(first + 1) + "}");
    EXPECT_NE(answer.find("user_data.extgroup.5001"), std::string::npos) << answer;
}

namespace {

// A contact on the list by id; no reference is added (the list keeps one).
ContactHandle ListedContact(int64_t id)
{
    GroupHandle list = QV_GetGroup(0, 0);
    uint32_t count = 0;
    QV_GetGroupMembers(list, nullptr, nullptr, &count);
    std::vector<ContactHandle> members(count);
    QV_GetGroupMembers(list, members.data(), nullptr, &count);
    QV_ReleaseGroup(list);
    for (ContactHandle member : members)
        if (QV_GetContactID(member) == id)
            return member;
    return nullptr;
}

}

TEST_F(ProfileSignInTest, AQueriedProfileReachesTheContact)
{
    SignInWithControl();
    // Alice's record goes stale here; the answer to the query brings the server's back.
    ContactHandle alice = ListedContact(1002);
    ASSERT_NE(alice, nullptr);
    ContactData stale {};
    stale.size = sizeof stale;
    stale.mask = kContactMaskStatusMessage | kContactMaskUserData;
    stale.statusMessage = "stale";
    QV_SetContactData(alice, &stale, 0);

    ServiceHandle primary = QV_GetPrimaryService();
    char name[64];
    std::snprintf(name, sizeof name, kServiceRequestProfile, static_cast<void*>(primary));
    QV_ReleaseService(primary);
    uint64_t id = 1002;
    ASSERT_EQ(QV_CallFunction(name, &id), 1);
    ASSERT_TRUE(PumpUntil([] { return Members(0)[1002].statusMessage == "At work"; }, 15));
    ContactData record {};
    record.size = sizeof record;
    QV_GetContactData(ListedContact(1002), &record);
    ASSERT_NE(record.userData, nullptr);
    EXPECT_NE(QV_GetDataMapString(record.userData, "loc"), nullptr);
}
