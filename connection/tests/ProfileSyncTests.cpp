// The server's profile applied to the store by the session's handlers, in-process: the sign-in
// profile, updates while online, the resume key and bodies that must be dropped whole.
#include "MapEntries.h"
#include "../../common/tests/TestDevice.h"

#include "AvatarStore.h"
#include "ProfileCommands.h"
#include "Session.h"
#include "StoreViews.h"
#include "TestSession.h"

#include <api/Api.h>
#include <platform/DeviceSimulator.h>

#include <gtest/gtest.h>


#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

using maptext::Pairs;
using maptext::Entry;
using maptext::Map;

constexpr uint64_t kOwnId = 1001;

std::string OwnEntry()
{
    return Map({ { "Username", "demo" }, { "Nickname", "Demo User" }, { "Status", "Trying" },
                 { "Online-Status", "1" }, { "Privileges", "5" } });
}

std::string AliceEntry()
{
    return Map({ { "Username", "alice" }, { "Nickname", "Alice" }, { "Status", "At work" }, { "Online-Status", "1" },
                 { "Device-Type", "2" }, { "contact", "1" }, { "user_data", Map({ { "ext", "alice's" } }) } });
}

// A contact known by its user name only, on the list and waiting for the other side.
std::string BobEntry()
{
    return Map({ { "Username", "bob" }, { "contact", "1" }, { "state", "1" } });
}

std::string RoomEntry()
{
    return Map({ { "1001", Map({ { "capabilities", "1" } }) }, { "1002", Map({ { "capabilities", "0" } }) },
                 { "1003", Map({ { "capabilities", "8" } }) }, { "desc", "A room" }, { "icon-id", "0" },
                 { "name", "Test room" } });
}

Pairs SignInPairs()
{
    return { { "Sub-Id", std::to_string(kOwnId) },
             { "Privileges", "1050624" },
             { "Nickname", "Demo User" },
             { "Status", "Trying Yarvo" },
             { "notify", "1" },
             { "contacts", Map({ { "1001", OwnEntry() }, { "1002", AliceEntry() }, { "1003", BobEntry() } }) },
             { "group_sub", Map({ { "5001", RoomEntry() } }) },
             { "user_data", Map({ { "ext", Map({ { "name1", "Demo" } }) } }) },
             { "user_acl", Map({ { "ext", Map({ { "a", "14" } }) } }) } };
}

struct ContactView {
    std::string nickname;
    std::string userName;
    std::string statusMessage;
    std::string customNickname;
    int32_t onlineStatus { 0 };
    int32_t deviceType { 0 };
    int32_t blocked { 0 };
    int32_t iconId { 0 };
    int32_t privileges { 0 };
    uint8_t avatarCached { 0 };
    DataMapHandle userData { nullptr };
};

class ProfileSyncTest : public testdevice::DeviceTest {
protected:
    void SetUp() override
    {
        DeviceTest::SetUp();
        QV_API_Cleanup();
        session = &testSession.Start();
        m_stateWatch = QV_VariantSubscribe(&ProfileSyncTest::OnState, kVariantConnectionState, this);
        m_contactWatch = QV_EventSubscribe(&ProfileSyncTest::OnContactChanged, kEventContactChanged, this, 0);
    }

    void TearDown() override
    {
        QV_VariantUnsubscribe(m_stateWatch);
        QV_EventUnsubscribe(m_contactWatch);
        testSession.Stop();
        QV_API_Cleanup();
    }

    static Packet Profile(const std::string& body, const Pairs& headers = {})
    {
        Packet packet("SUB PROFILE");
        for (const auto& [name, value] : headers)
            packet.SetHeader(name, value);
        packet.SetBody(body);
        return packet;
    }

    int SignIn(const Pairs& pairs = SignInPairs(), const Pairs& headers = { { "RK", "resume-me" } })
    {
        QV_SetVariantLong(kVariantConnectionState, Session::LoggingIn);
        states.clear();
        Packet packet = Profile(Map(pairs), headers);
        return OnSubProfile(*session, packet);
    }

    int Update(const Pairs& pairs)
    {
        Packet packet = Profile(Map(pairs));
        return OnSubProfile(*session, packet);
    }

    ContactView Contact(uint64_t id)
    {
        ContactData record {};
        record.size = sizeof record;
        QV_GetContactData(session->Contacts().ForId(id).Get(), &record);
        return ContactView { record.nickname, record.userName, record.statusMessage, record.customNickname,
                             record.onlineStatus, record.deviceType, record.blocked, record.iconId,
                             record.privileges, record.avatarCached, record.userData };
    }

    std::map<int64_t, int32_t> Members(int64_t groupId) { return GroupMembers(groupId); }

    GroupData Group(int64_t id)
    {
        GroupData record {};
        record.size = sizeof record;
        GroupHandle group = QV_GetGroup(id, 0);
        if (group) {
            QV_GetGroupData(group, &record);
            QV_ReleaseGroup(group);
        }
        return record;
    }

    static std::string Nested(const char* variant, const char* path)
    {
        char* text = nullptr;
        int32_t length = 0;
        QV_GetNestedAttribute(static_cast<DataMapHandle>(QV_GetVariantPtr(variant)), path, &text, &length);
        std::string out = text ? std::string(text, size_t(length)) : std::string("<absent>");
        QV_FreeNestedAttribute(&text);
        return out;
    }

    TestSession testSession;
    Session* session { nullptr };
    std::vector<int32_t> states;
    std::vector<int64_t> changedContacts;

private:
    static intptr_t OnState(void* context, void*)
    {
        static_cast<ProfileSyncTest*>(context)->states.push_back(QV_GetVariantLong(kVariantConnectionState));
        return 0;
    }

    static intptr_t OnContactChanged(void* context, void* contact)
    {
        static_cast<ProfileSyncTest*>(context)->changedContacts.push_back(
            QV_GetContactID(static_cast<ContactHandle>(contact)));
        return 0;
    }

    Subscription* m_stateWatch { nullptr };
    Subscription* m_contactWatch { nullptr };
};

} // namespace

TEST_F(ProfileSyncTest, SignInFillsTheStoreAndGoesOnline)
{
    ServiceHandle primary = QV_GetPrimaryService();
    ServiceData chosen {};
    chosen.size = sizeof chosen;
    chosen.mask = kServiceMaskAutoConnect;
    chosen.autoConnect = 2;
    QV_SetServiceData(primary, &chosen);
    QV_ReleaseService(primary);

    ASSERT_EQ(SignIn(), 1);
    EXPECT_EQ(states, (std::vector<int32_t> { 50, 60, 100 }));
    EXPECT_EQ(session->SubId(), kOwnId);
    EXPECT_EQ(QV_GetVariantLong(kVariantSubId), int32_t(kOwnId));
    EXPECT_EQ(session->ResumeKey(), "resume-me");
    EXPECT_EQ(QV_GetVariantLong(kVariantPrivileges), 5) << "the own contact's entry comes last";

    ContactView alice = Contact(1002);
    EXPECT_EQ(alice.nickname, "Alice");
    EXPECT_EQ(alice.statusMessage, "At work");
    EXPECT_EQ(alice.onlineStatus, 1);
    EXPECT_EQ(alice.deviceType, 2);
    ASSERT_NE(alice.userData, nullptr);
    EXPECT_STREQ(QV_GetDataMapString(alice.userData, "ext"), "alice's");
    ContactView bob = Contact(1003);
    EXPECT_EQ(bob.nickname, "bob") << "a user name without a nickname names the contact";
    EXPECT_EQ(bob.onlineStatus, 0);

    EXPECT_EQ(Members(0), (std::map<int64_t, int32_t> { { 1002, 0 }, { 1003, 1 << 8 } }));
    EXPECT_EQ(Members(5001), (std::map<int64_t, int32_t> { { 1001, 1 }, { 1002, 0 }, { 1003, 8 } }));
    GroupData room = Group(5001);
    EXPECT_STREQ(room.name, "Test room");
    EXPECT_STREQ(room.description, "A room");
    EXPECT_EQ(room.state, 0);

    EXPECT_EQ(Nested(kVariantUserData, "ext.name1"), "Demo");
    EXPECT_EQ(Nested(kVariantUserAcl, "ext.a"), "14");
    EXPECT_EQ(Contact(kOwnId).userData, QV_GetVariantPtr(kVariantUserData));
    EXPECT_EQ(Contact(kOwnId).deviceType, 3);

    primary = QV_GetPrimaryService();
    ServiceData own {};
    own.size = sizeof own;
    QV_GetServiceData(primary, &own);
    EXPECT_STREQ(own.nickname, "Demo User");
    EXPECT_STREQ(own.statusMessage, "Trying Yarvo");
    EXPECT_STREQ(own.userName, "demo");
    EXPECT_EQ(own.state, 2) << "signed in with the presence the user chose";
    EXPECT_EQ(own.notify, 1);
    QV_ReleaseService(primary);
}

TEST_F(ProfileSyncTest, LastOnlineAsksForStoredMessagesAndWaitsInState70)
{
    ASSERT_EQ(SignIn(SignInPairs(), { { "Last-Online", "1765490000.000000" } }), 1);
    EXPECT_EQ(states, (std::vector<int32_t> { 50, 60, 70 }));
    EXPECT_EQ(session->Requests().Count(), 1u);
}

TEST_F(ProfileSyncTest, ResumeKeyIsDecipheredWithTheSessionCipher)
{
    const uint8_t key[16] = { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16 };
    const uint8_t iv[8] = { 9, 8, 7, 6, 5, 4, 3, 2 };
    session->KeyCipher(key);
    Salsa20Context server {};
    QV_SALSA20_KeySetup(&server, key, 128, 64);
    QV_SALSA20_IVSetup(&server, iv);
    std::string sealed = "0123456789abcdef0123456789abcdef";
    const std::string plain = sealed;
    QV_SALSA20_EncryptBytes(&server, reinterpret_cast<const uint8_t*>(sealed.data()),
                            reinterpret_cast<uint8_t*>(sealed.data()), uint32_t(sealed.size()));
    const std::string body = std::string(reinterpret_cast<const char*>(iv), 8) + Map(SignInPairs()) + sealed;
    QV_SetVariantLong(kVariantConnectionState, Session::LoggingIn);
    Packet packet = Profile(body, { { "IV", "8" }, { "RK", std::to_string(sealed.size()) } });
    ASSERT_EQ(OnSubProfile(*session, packet), 1);
    EXPECT_EQ(session->ResumeKey(), plain);
    EXPECT_EQ(Contact(1002).nickname, "Alice") << "the map lies between the IV and the key";
}

TEST_F(ProfileSyncTest, ServerTimeDeltaComesFromTheTimestampAndThePhonesClock)
{
    // The phone's clock, not the host's: 2025-12-11 00:00:00.500 UTC, held still.
    SYSTEMTIME phone { 2025, 12, 4, 11, 0, 0, 0, 500 };
    platform::simulator::SetClock(phone, false);
    const bool signedIn = SignIn(SignInPairs(), { { "Timestamp", "1765411300.250000" } }) == 1;
    platform::simulator::UseHostClock();
    ASSERT_TRUE(signedIn);
    EXPECT_EQ(session->ServerTimeDelta(), (PacketTime { 99, 750000 }));

    // A stamp without its microseconds leaves the delta as it was.
    session->SetServerTimeDelta({ 7, 7 });
    ASSERT_EQ(SignIn(SignInPairs(), { { "Timestamp", "1765490000" } }), 1);
    EXPECT_EQ(session->ServerTimeDelta(), (PacketTime { 7, 7 }));
}

TEST_F(ProfileSyncTest, AWildTimestampGivesABoundedDelta)
{
    // Values beyond any clock, up to the ends of 64 bits: the delta saturates, nothing overflows.
    const struct {
        const char* stamp;
        bool ahead;
    } cases[] = {
        { "-9223372036854775808.-9223372036854775808", false },
        { "9223372036854775807.9223372036854775807", true },
        { "99999999999999999999999.5", true },
        { "-4000000000.0", false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stamp);
        ASSERT_EQ(SignIn(SignInPairs(), { { "Timestamp", c.stamp } }), 1);
        PacketTime delta = session->ServerTimeDelta();
        EXPECT_EQ(delta.seconds, c.ahead ? INT32_MAX : INT32_MIN);
        EXPECT_GE(delta.microseconds, 0);
        EXPECT_LT(delta.microseconds, 1000000);
    }
}

struct MalformedCase {
    const char* name;
    std::string body;
    Pairs headers;
};

void PrintTo(const MalformedCase& c, std::ostream* out)
{
    *out << c.name;
}

class MalformedProfile : public ProfileSyncTest, public testing::WithParamInterface<MalformedCase> {};

TEST_P(MalformedProfile, IsDroppedWholeAtSignIn)
{
    const MalformedCase& c = GetParam();
    QV_SetVariantLong(kVariantConnectionState, Session::LoggingIn);
    Packet packet = Profile(c.body, c.headers);
    EXPECT_EQ(OnSubProfile(*session, packet), 0);
    EXPECT_EQ(QV_GetVariantLong(kVariantConnectionState), Session::LoggingIn);
    EXPECT_EQ(session->SubId(), 0u);
    EXPECT_TRUE(session->ResumeKey().empty());
    EXPECT_EQ(QV_GetGroup(0, 0), nullptr) << "no contact reached the list";
    EXPECT_EQ(QV_GetGroup(5001, 0), nullptr);
    EXPECT_EQ(QV_GetVariantPtr(kVariantSupportedServices), nullptr);
}

namespace {

std::string Truncated(std::string bytes, size_t cut)
{
    bytes.resize(bytes.size() - cut);
    return bytes;
}

const MalformedCase kMalformed[] = {
    { "TopLevelCutShort", Truncated(Map(SignInPairs()), 3), {} },
    { "CountsBeyondTheBody", Map(SignInPairs()), { { "IV", "8" }, { "RK", "100000" } } },
    { "IvTooShortForTheCipher", "1234" + Map(SignInPairs()), { { "IV", "4" }, { "RK", "0" } } },
    { "NegativeKeyCount", "12345678" + Map(SignInPairs()), { { "IV", "8" }, { "RK", "-5" } } },
    { "ContactEntryCutShort",
      Map({ { "Sub-Id", "1001" }, { "supported_services", Map({ { "1", Map({ { "service", "x" } }) } }) },
            { "contacts", Map({ { "1002", AliceEntry() }, { "1003", Truncated(BobEntry(), 2) } }) } }),
      {} },
    { "ContactUserDataCutShort",
      Map({ { "contacts", Map({ { "1002", Map({ { "contact", "1" },
                                                { "user_data", Truncated(Map({ { "ext", "x" } }), 1) } }) } }) },
            { "group_sub", Map({ { "5001", RoomEntry() } }) } }),
      {} },
    { "GroupMemberCutShort",
      Map({ { "contacts", Map({ { "1002", AliceEntry() } }) },
            { "group_sub", Map({ { "5001", Map({ { "1002", Truncated(Map({ { "capabilities", "1" } }), 1) },
                                                { "name", "Room" } }) } }) } }),
      {} },
    { "NetworkTypeCutShort",
      Map({ { "supported_services", Map({ { "1", Truncated(Map({ { "service", "testnet" } }), 2) } }) },
            { "contacts", Map({ { "1002", AliceEntry() } }) } }),
      {} },
    { "OwnProfileCutShort",
      Map({ { "contacts", Map({ { "1002", AliceEntry() } }) },
            { "user_data", Truncated(Map({ { "ext", "x" } }), 1) } }),
      {} },
};

} // namespace

INSTANTIATE_TEST_SUITE_P(Bodies, MalformedProfile, testing::ValuesIn(kMalformed),
                         [](const testing::TestParamInfo<MalformedCase>& info) { return info.param.name; });

TEST_F(ProfileSyncTest, AMapEndsAtAnEmptyKeyWhateverFollows)
{
    // Parsing stops at an empty key, so the check does too: the bytes after it are not the map's.
    Pairs pairs = SignInPairs();
    pairs.push_back({ "blocked", Map({ { "1003", "1" } }) + std::string("\0\xff", 2) });
    EXPECT_EQ(SignIn(pairs), 1);
    EXPECT_EQ(QV_GetVariantLong(kVariantConnectionState), Session::Online);
}

TEST_F(ProfileSyncTest, MalformedUpdateWhileOnlineChangesNothing)
{
    ASSERT_EQ(SignIn(), 1);
    const Pairs update { { "contacts", Map({ { "1002", Map({ { "Status", "changed" } }) },
                                            { "1004", Truncated(AliceEntry(), 4) } }) } };
    EXPECT_EQ(Update(update), 0);
    EXPECT_EQ(Contact(1002).statusMessage, "At work");
    EXPECT_EQ(QV_GetVariantLong(kVariantConnectionState), Session::Online);
}

struct EntryCase {
    const char* name;
    bool signIn;
    std::string expectedStatus;
    std::string expectedNickname;
};

class ContactEntryFullness : public ProfileSyncTest, public testing::WithParamInterface<EntryCase> {};

// During the sign-in profile an entry says everything about a contact; later ones only what changed.
TEST_P(ContactEntryFullness, LeavesOrClearsWhatTheEntryOmits)
{
    const EntryCase& c = GetParam();
    ASSERT_EQ(SignIn(), 1);
    const Pairs profile { { "contacts", Map({ { "1002", Map({ { "Online-Status", "2" }, { "contact", "1" } }) } }) } };
    if (c.signIn) {
        Pairs again = SignInPairs();
        again[5] = profile[0];
        ASSERT_EQ(SignIn(again), 1);
    } else
        ASSERT_EQ(Update(profile), 1);
    ContactView alice = Contact(1002);
    EXPECT_EQ(alice.onlineStatus, 2);
    EXPECT_EQ(alice.statusMessage, c.expectedStatus);
    EXPECT_EQ(alice.nickname, c.expectedNickname);
}

INSTANTIATE_TEST_SUITE_P(Profiles, ContactEntryFullness,
                         testing::Values(EntryCase { "SignIn", true, "", "" },
                                         EntryCase { "Update", false, "At work", "Alice" }),
                         [](const testing::TestParamInfo<EntryCase>& info) { return info.param.name; });

// A contact entry too long for one wire entry: the encoding carries it on under the same key.
std::string LongAliceEntry()
{
    return Map({ { "Nickname", "Alice" }, { "Status", std::string(40000, 's') }, { "contact", "1" },
                 { "zz", std::string(30000, 'z') } });
}

struct RosterCase {
    const char* name;
    std::string contacts;
    std::string aliceStatus;
};

void PrintTo(const RosterCase& c, std::ostream* out)
{
    *out << c.name;
}

class RosterOrder : public ProfileSyncTest, public testing::WithParamInterface<RosterCase> {};

// However the roster's entries come, its contacts are made as parsing it gives them: in key
// order, a long entry joined whole.
TEST_P(RosterOrder, ContactsAreAppliedAsTheParsedRosterGivesThem)
{
    Pairs pairs = SignInPairs();
    pairs.erase(pairs.begin() + 5);
    // The roster itself goes in pieces of the longest value an entry carries.
    std::string body = Map(pairs);
    const std::string& contacts = GetParam().contacts;
    for (size_t at = 0; at < contacts.size(); at += 65535)
        body += Entry("contacts", contacts.substr(at, 65535));
    QV_SetVariantLong(kVariantConnectionState, Session::LoggingIn);
    Packet packet = Profile(body);
    ASSERT_EQ(OnSubProfile(*session, packet), 1);
    std::vector<int64_t> order;
    for (int64_t id : changedContacts)
        if (std::find(order.begin(), order.end(), id) == order.end())
            order.push_back(id);
    EXPECT_EQ(order, (std::vector<int64_t> { 1001, 1002, 1003 }));
    EXPECT_EQ(Contact(1002).nickname, "Alice");
    EXPECT_EQ(Contact(1002).statusMessage, GetParam().aliceStatus);
    EXPECT_EQ(Contact(1003).nickname, "bob");
    EXPECT_EQ(Members(0), (std::map<int64_t, int32_t> { { 1002, 0 }, { 1003, 1 << 8 } }));
}

INSTANTIATE_TEST_SUITE_P(Rosters, RosterOrder,
    testing::Values(
        RosterCase { "InTheServersOrder",
                     Map({ { "1001", OwnEntry() }, { "1002", AliceEntry() }, { "1003", BobEntry() } }), "At work" },
        RosterCase { "OutOfOrder", Map({ { "1003", BobEntry() }, { "1001", OwnEntry() }, { "1002", AliceEntry() } }),
                     "At work" },
        RosterCase { "ALongEntryInTwoPieces",
                     Entry("1001", OwnEntry()) + Entry("1002", LongAliceEntry().substr(0, 65535))
                         + Entry("1002", LongAliceEntry().substr(65535)) + Entry("1003", BobEntry()),
                     std::string(40000, 's') }),
    [](const testing::TestParamInfo<RosterCase>& info) { return std::string(info.param.name); });

TEST_F(ProfileSyncTest, UpdateWhileOnlineReachesTheStoreAndItsEvent)
{
    ASSERT_EQ(SignIn(), 1);
    changedContacts.clear();
    ASSERT_EQ(Update({ { "contacts", Map({ { "1002", Map({ { "Status", "Gone fishing" } }) },
                                          { "1005", Map({ { "Username", "carol" }, { "Online-Status", "1" },
                                                          { "contact", "1" } }) } }) } }),
              1);
    EXPECT_EQ(Contact(1002).statusMessage, "Gone fishing");
    EXPECT_EQ(Contact(1005).nickname, "carol");
    EXPECT_EQ(Members(0).count(1005), 1u);
    EXPECT_NE(std::find(changedContacts.begin(), changedContacts.end(), 1002), changedContacts.end());
    EXPECT_EQ(states, (std::vector<int32_t> { 50, 60, 100 })) << "an update moves no state";
}

TEST_F(ProfileSyncTest, ChangedProfileDataOfAContactIsAnnounced)
{
    ASSERT_EQ(SignIn(), 1);
    changedContacts.clear();
    ASSERT_EQ(Update({ { "contacts", Map({ { "1002", Map({ { "user_data.loc", Map({ { "name", "London" } }) } }) } }) } }),
              1);
    ContactView alice = Contact(1002);
    char* text = nullptr;
    int32_t length = 0;
    QV_GetNestedAttribute(alice.userData, "loc.name", &text, &length);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::string(text, size_t(length)), "London");
    QV_FreeNestedAttribute(&text);
    EXPECT_STREQ(QV_GetDataMapString(alice.userData, "ext"), "alice's") << "the other sections stay";
    EXPECT_EQ(changedContacts, (std::vector<int64_t> { 1002 }));
}

TEST_F(ProfileSyncTest, GroupsAndContactsNotRenewedAtSignInAreDropped)
{
    ASSERT_EQ(SignIn(), 1);
    ASSERT_EQ(Members(0).count(1003), 1u);
    // The session ends: everything it knew is marked, then a profile without bob or the room comes.
    session->OnSessionEnded();
    EXPECT_EQ(Group(5001).state, 100);
    Pairs again = SignInPairs();
    again[5] = { "contacts", Map({ { "1001", OwnEntry() }, { "1002", AliceEntry() } }) };
    again[6] = { "group_sub", Map({ { "5002", Map({ { "1002", Map({ { "capabilities", "1" } }) }, { "name", "Other" } }) } }) };
    ASSERT_EQ(SignIn(again), 1);
    EXPECT_EQ(QV_GetGroup(5001, 0), nullptr);
    EXPECT_EQ(Members(0), (std::map<int64_t, int32_t> { { 1002, 0 } }));
    EXPECT_EQ(Members(5002), (std::map<int64_t, int32_t> { { 1002, 1 } }));
    EXPECT_EQ(Group(0).state, 0);
}

TEST_F(ProfileSyncTest, BlockedEntriesMarkContactsAndTheBlockedSet)
{
    ASSERT_EQ(SignIn(), 1);
    ASSERT_EQ(Update({ { "blocked", Map({ { "123", "1" } }) } }), 1);
    EXPECT_EQ(Contact(123).blocked, 1);
    EXPECT_EQ(session->Blocked().Contains(123), true);
    ASSERT_EQ(Update({ { "blocked", Map({ { "123", "0" } }) } }), 1);
    EXPECT_EQ(Contact(123).blocked, 0);
    EXPECT_EQ(session->Blocked().Contains(123), false);
}

TEST_F(ProfileSyncTest, ContactRequestsAreAcceptedOrKept)
{
    std::vector<std::pair<uint64_t, int>> answers;
    const std::string name = ServiceFunctionName(kServiceAcceptContact, OwnedService(QV_GetPrimaryService()).Get());
    QV_RegisterFunction(
        name.c_str(),
        [](void* context, void* parameter) -> intptr_t {
            const auto* record = static_cast<const uint8_t*>(parameter);
            uint64_t id = 0;
            std::memcpy(&id, record, sizeof id);
            static_cast<std::vector<std::pair<uint64_t, int>>*>(context)->emplace_back(id, record[8]);
            return 1;
        },
        &answers);
    ASSERT_EQ(SignIn(), 1);
    ASSERT_EQ(Update({ { "CONTACT_ADD", Map({ { "1002", Map({ { "Name", "alice" } }) },
                                             { "1005", Map({ { "MESG", "Hi, add me" }, { "Name", "carol" } }) },
                                             { "1006", Map({ { "Name", "dave" } }) } }) } }),
              1);
    QV_UnregisterFunction(name.c_str());
    EXPECT_EQ(answers, (std::vector<std::pair<uint64_t, int>> { { 1002, 1 } }));
    const FriendRequestList& pending = session->UnansweredContactRequests();
    auto text = [&](uint64_t id) {
        const FriendRequest* request = pending.Find(id);
        return request ? std::optional<std::string>(request->Message()) : std::nullopt;
    };
    EXPECT_EQ(pending.Count(), 2u);
    EXPECT_EQ(text(1002), std::nullopt);
    EXPECT_EQ(text(1005), "Hi, add me");
    EXPECT_EQ(text(1006), QV_GetPhrase("default contact request message"));
    EXPECT_EQ(Contact(1006).userName, "dave");
    // With nobody to answer it, a request from a listed contact is kept rather than lost.
    ASSERT_EQ(Update({ { "CONTACT_ADD", Map({ { "1003", Map({ { "Name", "bob" } }) } }) } }), 1);
    EXPECT_EQ(answers.size(), 1u);
    EXPECT_EQ(text(1003), QV_GetPhrase("default contact request message"));
}

TEST_F(ProfileSyncTest, BridgesWaitForTheNetworkTypes)
{
    ASSERT_EQ(SignIn(), 1);
    ASSERT_EQ(Update({ { "BRIDGE", Map({ { "7", Map({ { "type", "1" } }) } }) } }), 1);
    auto* held = static_cast<DataMapHandle>(QV_GetVariantPtr(kVariantUnparsedBridges));
    ASSERT_NE(held, nullptr);
    EXPECT_NE(QV_GetDataMapString(held, "7"), nullptr);
    bool announced = false;
    Subscription* watch = QV_EventSubscribe(
        [](void* context, void*) -> intptr_t { return *static_cast<bool*>(context) = true, 0; },
        kEventSupportedServicesChanged, &announced, 0);
    ASSERT_EQ(Update({ { "supported_services", Map({ { "1", Map({ { "service", "testnet" } }) } }) } }), 1);
    QV_EventUnsubscribe(watch);
    EXPECT_TRUE(announced);
    EXPECT_EQ(QV_GetVariantPtr(kVariantUnparsedBridges), nullptr);
    EXPECT_EQ(QV_GetVariantLong(kVariantBridgesReadyToParse), 1);
    auto* types = static_cast<DataMapHandle>(QV_GetVariantPtr(kVariantSupportedServices));
    ASSERT_NE(types, nullptr);
    EXPECT_NE(QV_GetDataMapString(types, "1"), nullptr);
}

TEST_F(ProfileSyncTest, OwnProfileKeysMergeOrSetOneSection)
{
    ASSERT_EQ(SignIn(), 1);
    int updates = 0;
    Subscription* watch = QV_EventSubscribe(
        [](void* context, void*) -> intptr_t { return ++*static_cast<int*>(context), 0; },
        kEventUserDataUpdated, &updates, 0);
    ASSERT_EQ(Update({ { "user_data.loc", Map({ { "name", "Paris" } }) } }), 1);
    EXPECT_EQ(Nested(kVariantUserData, "loc.name"), "Paris");
    EXPECT_EQ(Nested(kVariantUserData, "ext.name1"), "Demo") << "the other sections stay";
    ASSERT_EQ(Update({ { "user_data", Map({ { "cal", Map({ { "x", "1" } }) } }) } }), 1);
    EXPECT_EQ(Nested(kVariantUserData, "cal.x"), "1");
    EXPECT_EQ(Nested(kVariantUserData, "loc.name"), "Paris");
    QV_EventUnsubscribe(watch);
    EXPECT_EQ(updates, 2);
    ASSERT_EQ(Update({ { "user_acl.loc", Map({ { "a", "6" } }) } }), 1);
    EXPECT_EQ(Nested(kVariantUserAcl, "loc.a"), "6");
    EXPECT_EQ(Nested(kVariantUserAcl, "ext.a"), "14");
}

TEST_F(ProfileSyncTest, ZeroPrivilegesLeaveTheVariantAlone)
{
    QV_SetVariantLong(kVariantPrivileges, 42);
    Pairs pairs = SignInPairs();
    pairs[1].second = "0";
    pairs[5] = { "contacts", Map({ { "1002", AliceEntry() } }) };
    ASSERT_EQ(SignIn(pairs), 1);
    EXPECT_EQ(QV_GetVariantLong(kVariantPrivileges), 42);
}

TEST_F(ProfileSyncTest, SavedNicknamesAndGroupFlagsReturnAtSignIn)
{
    Pairs pairs = SignInPairs();
    pairs[7].second = Map({ { "extbridge", Map({ { "b0", Map({ { "1002", "Ally" }, { "9999", "Nobody" },
                                                                { "statusoutline", "x" } }) } }) },
                            { "extgroup", Map({ { "5001", "1" } }) } });
    ASSERT_EQ(SignIn(pairs), 1);
    EXPECT_EQ(Contact(1002).customNickname, "Ally");
    EXPECT_EQ(Group(5001).userFlags, 1u);
}

TEST_F(ProfileSyncTest, IconIdsAreComparedWithTheStoredAvatar)
{
    ASSERT_EQ(SignIn(), 1);
    AvatarStore::StoreForService(session->PrimaryService(), session->Contacts().ForId(1002).Get(), "1002", "7",
                                 "picture bytes", false);

    ASSERT_EQ(Update({ { "contacts", Map({ { "1002", Map({ { "Icon-Id", "7" } }) } }) } }), 1);
    EXPECT_EQ(Contact(1002).avatarCached, 1);
    EXPECT_EQ(Contact(1002).iconId, 0) << "the stored avatar is current";
    ASSERT_EQ(Update({ { "contacts", Map({ { "1002", Map({ { "Icon-Id", "8" } }) } }) } }), 1);
    EXPECT_EQ(Contact(1002).iconId, 8) << "a new icon id asks for the new picture";
    ASSERT_EQ(Update({ { "contacts", Map({ { "1003", Map({ { "Icon-Id", "3" } }) } }) } }), 1);
    EXPECT_EQ(Contact(1003).iconId, 3);
    EXPECT_EQ(Contact(1003).avatarCached, 0);
}

TEST_F(ProfileSyncTest, EmptyProfileWhileResumingCompletesTheResume)
{
    QV_SetVariantLong(kVariantConnectionState, Session::Resuming);
    Packet packet = Profile("");
    EXPECT_EQ(OnSubProfile(*session, packet), 1);
    EXPECT_EQ(QV_GetVariantLong(kVariantConnectionState), Session::Online);
}

TEST_F(ProfileSyncTest, QueryResultChangesTheContactOnlyWithProfileData)
{
    ASSERT_EQ(SignIn(), 1);
    Packet without("SUB PROFILE QUERY RESULT");
    without.SetBody(Map({ { "Nickname", "Other" }, { "Status", "Elsewhere" }, { "Sub-Id", "1002" } }));
    EXPECT_EQ(OnSubProfileQueryResult(*session, without), 1);
    EXPECT_EQ(Contact(1002).nickname, "Alice");

    Packet with("SUB PROFILE QUERY RESULT");
    with.SetBody(Map({ { "Nickname", "Other" }, { "Privileges", "3" }, { "Status", "Elsewhere" }, { "Sub-Id", "1002" },
                       { "user_data", Map({ { "loc", "here" } }) } }));
    EXPECT_EQ(OnSubProfileQueryResult(*session, with), 1);
    ContactView alice = Contact(1002);
    EXPECT_EQ(alice.nickname, "Other");
    EXPECT_EQ(alice.statusMessage, "Elsewhere");
    EXPECT_EQ(alice.privileges, 3);
    EXPECT_STREQ(QV_GetDataMapString(alice.userData, "loc"), "here");
    EXPECT_EQ(QV_GetDataMapString(alice.userData, "ext"), nullptr) << "the answer replaces the profile data";
}
