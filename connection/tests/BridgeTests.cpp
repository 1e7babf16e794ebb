// The user's bridge to the development server's simulated network, end to end: it comes on with
// the profile, its contacts, group chats and pictures reach the store, messages go both ways,
// the network's reasons for dropping it are told apart, presence, identity and account changes
// go out (the account fields enciphered), it is deleted, dropped at the session's end and
// revived by the next profile; a second bridge signed up from the phone comes with the profile.
#include "MessageTestSupport.h"

#include "ProxyTunnel.h"
#include "RequestAnswers.h"

#include <api/Api.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

using messagetest::MessageTest;

namespace {

constexpr uint64_t kBridgeId = 7;

std::string Encoded(DataMapHandle map)
{
    std::string bytes(size_t(QV_EncodeDataMap(map, nullptr)), '\0');
    QV_EncodeDataMap(map, bytes.data());
    return bytes;
}

class BridgeTest : public MessageTest {
protected:
    void SetUp() override
    {
        MessageTest::SetUp();
        m_groupsChanged = QV_EventSubscribe(&BridgeTest::OnGroupsChanged, kEventGroupsChanged, this, 0);
    }
    void TearDown() override
    {
        QV_EventUnsubscribe(m_groupsChanged);
        for (GroupHandle group : groups)
            QV_ReleaseGroup(group);
        MessageTest::TearDown();
    }

    // The bridges listed in the store (dropped ones are hidden), each a new reference.
    std::vector<OwnedService> Bridges()
    {
        ServiceHandle services[8] = {};
        uint32_t count = 8;
        QV_GetServices(services, &count);
        std::vector<OwnedService> bridges;
        for (uint32_t i = 0; i < count; ++i) {
            OwnedService service(services[i]);
            if (ServiceRecord(service.Get()).type)
                bridges.push_back(std::move(service));
        }
        return bridges;
    }

    OwnedService BridgeNamed(const std::string& userName)
    {
        for (OwnedService& service : Bridges()) {
            const char* name = ServiceRecord(service.Get()).userName;
            if (name && userName == name)
                return std::move(service);
        }
        return OwnedService();
    }

    static ServiceData ServiceRecord(ServiceHandle service)
    {
        ServiceData record {};
        record.size = sizeof record;
        QV_GetServiceData(service, &record);
        return record;
    }

    bool WaitForBridgeState(ServiceHandle service, int32_t state)
    {
        return PumpUntil([&] { return ServiceRecord(service).state == state; }, 20);
    }

    // The bridge's contact with that user name (made when unknown).
    OwnedContact Contact(ServiceHandle service, const char* userName)
    {
        ContactHandleQuery query {};
        query.userName = userName;
        QV_CallFunction(ServiceFunctionName(kServiceGetContactHandle, service).c_str(), &query);
        return OwnedContact(query.contact);
    }

    static ContactData Of(ContactHandle contact)
    {
        ContactData record {};
        record.size = sizeof record;
        QV_GetContactData(contact, &record);
        return record;
    }

    static int64_t BridgeIdOf(ServiceHandle service)
    {
        BridgeIdRecord record {};
        record.service = service;
        QV_CallFunction(kFunctionServiceHandleToBridgeId, &record);
        return record.bridgeId;
    }

    intptr_t Call(const char* pattern, ServiceHandle service, void* parameter)
    {
        return QV_CallFunction(ServiceFunctionName(pattern, service).c_str(), parameter);
    }

    // The last packet of that command the server took from demo, as JSON text.
    std::string LastReceived(const char* command)
    {
        std::string answer = Control(std::string(R"({"cmd": "received", "user": "demo", "command": ")") + command + "\"}");
        size_t at = answer.rfind(std::string("\"command\": \"") + command + "\"");
        return at == std::string::npos ? std::string() : answer.substr(at, answer.find("\"index\"", at) - at);
    }

    // Signs in and waits until the server has switched the user's bridge on.
    void SignInWithBridgeOn(OwnedService& bridge)
    {
        ASSERT_NO_FATAL_FAILURE(SignIn());
        bridge = BridgeNamed("demo@testnet");
        ASSERT_TRUE(bridge);
        ASSERT_TRUE(WaitForBridgeState(bridge.Get(), 1));
    }

    // How many packets of that command the server took from demo.
    size_t ReceivedCount(const char* command)
    {
        const std::string answer = Control(std::string(R"({"cmd": "received", "user": "demo", "command": ")") + command + "\"}");
        size_t count = 0;
        for (size_t at = answer.find("\"command\""); at != std::string::npos; at = answer.find("\"command\"", at + 1))
            ++count;
        return count;
    }

    std::vector<GroupHandle> groups;

private:
    static intptr_t OnGroupsChanged(void* context, void* parameter)
    {
        if (parameter)
            static_cast<BridgeTest*>(context)->groups.push_back(QV_DuplicateGroupHandle(static_cast<GroupHandle>(parameter)));
        return 0;
    }
    Subscription* m_groupsChanged { nullptr };
};

TEST_F(BridgeTest, ComesOnWithItsContactsChatsAndPicturesAndCarriesMessagesBothWays)
{
    SignIn();
    std::vector<OwnedService> bridges = Bridges();
    ASSERT_EQ(bridges.size(), 1u);
    ServiceHandle bridge = bridges[0].Get();
    ASSERT_TRUE(WaitForBridgeState(bridge, 1));
    const ServiceData record = ServiceRecord(bridge);
    EXPECT_STREQ(record.userName, "demo@testnet");
    EXPECT_STREQ(record.nickname, "Demo on testnet");
    EXPECT_EQ(record.iconResource, MAKEINTRESOURCEW(103));
    EXPECT_NE(record.iconModule, nullptr);

    // No picture of the bridge was stored yet: the server is told it may send them all.
    OwnedDataMap list = OwnedDataMap::New();
    QV_SetDataMapEntry(list.Get(), "avatars_enabled", "1", 1);
    OwnedDataMap body = OwnedDataMap::New();
    const std::string encodedList = Encoded(list.Get());
    QV_SetDataMapEntry(body.Get(), "checksum_list", encodedList.data(), int32_t(encodedList.size()));
    const std::string expected = Encoded(body.Get());
    const std::string on = LastReceived("BRIDGE ON");
    EXPECT_NE(on.find("\"bridge-id\": \"7\""), std::string::npos) << on;
    EXPECT_NE(on.find("\"online-status\": \"1\""), std::string::npos) << on;
    EXPECT_NE(on.find("\"body_b64\": \"" + Base64Encode(reinterpret_cast<const uint8_t*>(expected.data()), expected.size())
                      + "\""),
              std::string::npos)
        << on;

    // The contacts, their presence and the echo contact's picture.
    OwnedContact echo = Contact(bridge, "echo@testnet");
    OwnedContact dave = Contact(bridge, "dave@testnet");
    ASSERT_TRUE(PumpUntil([&] {
        return Of(echo.Get()).nickname && std::string(Of(echo.Get()).nickname) == "Testnet Echo"
            && Of(dave.Get()).onlineStatus == 2 && Of(echo.Get()).avatarCached == 1;
    }, 20));
    EXPECT_EQ(Of(echo.Get()).service, bridge);
    EXPECT_EQ(Of(dave.Get()).id, 2);

    // Found again by the key the store gave it; a key of nobody finds nothing and makes nothing.
    const std::string echoKey = Of(echo.Get()).key;
    ASSERT_FALSE(echoKey.empty());
    ContactHandleQuery byKey {};
    byKey.key = echoKey.c_str();
    ASSERT_EQ(Call(kServiceGetContactHandle, bridge, &byKey), 1);
    EXPECT_EQ(OwnedContact(byKey.contact).Get(), echo.Get());
    ContactHandleQuery unknownKey {};
    unknownKey.key = "0123456789abcdef0123456789abcdef";
    EXPECT_EQ(Call(kServiceGetContactHandle, bridge, &unknownKey), 0);
    EXPECT_EQ(unknownKey.contact, nullptr);

    // The network's group chat, named after the network, with both members.
    auto chat = [&]() -> GroupHandle {
        for (GroupHandle group : groups) {
            GroupData data {};
            data.size = sizeof data;
            QV_GetGroupData(group, &data);
            if (data.id == 900 && data.service == bridge)
                return group;
        }
        return nullptr;
    };
    auto members = [&] {
        GroupData data {};
        data.size = sizeof data;
        QV_GetGroupData(chat(), &data);
        return data.memberCount;
    };
    ASSERT_TRUE(PumpUntil([&] { return chat() && members() == 2; }, 20));
    GroupData data {};
    data.size = sizeof data;
    QV_GetGroupData(chat(), &data);
    EXPECT_STREQ(data.name, "testnet Group Chat");

    // A message from the network, to the user and to the chat (after the stored ones of the
    // sign-in).
    ASSERT_TRUE(WaitForState(100));
    const size_t before = completed.size();
    Control(R"({"cmd": "inject_bridge_message", "bridge": 7, "from": "dave@testnet", "text": "hi from dave"})");
    Control(R"({"cmd": "inject_bridge_message", "bridge": 7, "from": "echo@testnet", "text": "to the chat", "chat": 900})");
    ASSERT_TRUE(PumpUntil([&] { return completed.size() >= before + 2; }, 20));
    EXPECT_EQ(BodyOf(completed[before]), "hi from dave");
    EXPECT_EQ(Record(completed[before]).sender, dave.Get());
    EXPECT_EQ(BodyOf(completed[before + 1]), "to the chat");
    EXPECT_EQ(Record(completed[before + 1]).target, chat());

    // The user's message to the echo contact goes over the bridge and comes back.
    MessageHandle sent = nullptr;
    QV_SendMessage(echo.Get(), 0, "text/plain", "over the bridge", 15, 1, &sent);
    ASSERT_NE(sent, nullptr);
    created.push_back(sent);
    ASSERT_TRUE(PumpUntil([&] { return completed.size() >= before + 3; }, 20));
    EXPECT_EQ(BodyOf(completed[before + 2]), "over the bridge");
    EXPECT_EQ(Record(completed[before + 2]).sender, echo.Get());
    const std::string outgoing = LastReceived("BRIDGE MESG");
    EXPECT_NE(outgoing.find("\"bridge-id\": \"7\""), std::string::npos) << outgoing;

    // A member leaves the chat; the leaving is a zero flag.
    Control(R"({"cmd": "bridge_chat", "bridge": 7, "chat": 900, "contact": "dave@testnet", "joined": false})");
    EXPECT_TRUE(PumpUntil([&] { return members() == 1; }, 20));
}

TEST_F(BridgeTest, TheChecksumListGoesOnlyWhereTheNetworksPicturesCanCome)
{
    OwnedService bridge;
    ASSERT_NO_FATAL_FAILURE(SignInWithBridgeOn(bridge));
    const struct {
        const char* name;
        const char* privileges;
        int32_t showAvatars;
        bool list;
    } cases[] = {
        { "KnownNotPremium", "4", 1, false },
        { "Premium", "1050624", 1, true },
        { "PicturesHidden", "1050624", 0, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The server names the user's privileges in a profile update of the user's own entry.
        Control(std::string(R"({"cmd": "profile", "user": "demo", "map": {"contacts": {"1001": {"Privileges": ")")
                + c.privileges + "\"}}}}");
        ASSERT_TRUE(PumpUntil([&] { return std::to_string(QV_GetVariantLong(kVariantPrivileges)) == c.privileges; }, 20));
        QV_SetSettingLong("Display/ShowAvatars", c.showAvatars);
        // Off, then on again: the new "BRIDGE ON" tells what the bridge asks for now.
        int32_t presence = 0;
        ASSERT_EQ(Call(kServiceSetPresenceStatus, bridge.Get(), &presence), 1);
        ASSERT_TRUE(WaitForBridgeState(bridge.Get(), 0));
        const size_t before = ReceivedCount("BRIDGE ON");
        presence = 1;
        ASSERT_EQ(Call(kServiceSetPresenceStatus, bridge.Get(), &presence), 1);
        ASSERT_TRUE(WaitForBridgeState(bridge.Get(), 1));
        ASSERT_EQ(ReceivedCount("BRIDGE ON"), before + 1);
        const std::string on = LastReceived("BRIDGE ON");
        EXPECT_EQ(on.find("\"body_b64\": \"\"") == std::string::npos, c.list) << on;
    }
}

TEST_F(BridgeTest, EachReasonTheNetworkGivesIsToldApart)
{
    OwnedService bridge;
    ASSERT_NO_FATAL_FAILURE(SignInWithBridgeOn(bridge));
    const struct {
        const char* reason;
        int32_t code;
    } cases[] = {
        { "You have signed on from another location.", 1 },
        { "Lost connection with server: reset", 2 },
        { "Disconnected.", 3 },
        { "Disconnected", 0 },
        { "You are connecting and disconnecting too frequently.", 4 },
        { "Unable to connect to the network", 5 },
        { "connecting and disconnecting too frequently; Unable to connect", 5 },
        { "Incorrect username or password.", 6 },
        { "Windows Live ID: Authentication Failure", 6 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason);
        Control(std::string(R"({"cmd": "bridge_off", "bridge": 7, "reason": ")") + c.reason + "\"}");
        ASSERT_TRUE(PumpUntil([&] {
            const char* text = ServiceRecord(bridge.Get()).statusText;
            return text && std::string(text) == c.reason;
        }, 20));
        const ServiceData record = ServiceRecord(bridge.Get());
        EXPECT_EQ(record.statusCode, c.code);
        EXPECT_EQ(record.state, 0);
        EXPECT_EQ(record.autoConnect, 0);
    }
}

TEST_F(BridgeTest, PresenceIdentityAndEncipheredAccountChangesGoOutAndDeleteRemovesIt)
{
    OwnedService bridge;
    ASSERT_NO_FATAL_FAILURE(SignInWithBridgeOn(bridge));

    int32_t away = 2;
    ASSERT_EQ(Call(kServiceSetPresenceStatus, bridge.Get(), &away), 1);
    ASSERT_TRUE(PumpUntil([&] { return LastReceived("BRIDGE UPDATE").find("\"online-status\": \"2\"") != std::string::npos; }, 20));
    EXPECT_EQ(ServiceRecord(bridge.Get()).autoConnect, 2);
    EXPECT_EQ(QV_GetLastKnownBridgeState(int64_t(kBridgeId)), 2);

    IdentityRecord identity { "Nick on testnet", " \t" };
    ASSERT_EQ(Call(kServiceSetIdentity, bridge.Get(), &identity), 1);
    ASSERT_TRUE(PumpUntil([&] { return LastReceived("BRIDGE UPDATE").find("Nick on testnet") != std::string::npos; }, 20));
    const std::string plain = LastReceived("BRIDGE UPDATE");
    EXPECT_NE(plain.find("\"nickname\": \"Nick on testnet\""), std::string::npos) << plain;
    EXPECT_NE(plain.find("\"remove-status\": \"1\""), std::string::npos) << plain;
    EXPECT_STREQ(ServiceRecord(bridge.Get()).nickname, "Nick on testnet");

    // Account fields other than the texts travel enciphered; the server deciphers them.
    OwnedDataMap fields = OwnedDataMap::New();
    QV_SetDataMapString(fields.Get(), "Username", "renamed@testnet");
    QV_SetDataMapString(fields.Get(), "Server", "chat.testnet.example");
    ASSERT_EQ(Call(kServiceTypeUpdate, bridge.Get(), fields.Get()), 1);
    ASSERT_TRUE(PumpUntil([&] { return LastReceived("BRIDGE UPDATE").find("\"iv\": \"8\"") != std::string::npos; }, 20));
    const std::string enciphered = LastReceived("BRIDGE UPDATE");
    EXPECT_EQ(enciphered.find("renamed"), std::string::npos) << enciphered;
    EXPECT_STREQ(ServiceRecord(bridge.Get()).userName, "renamed@testnet");
    const std::string saved = root + "/saved.json";
    Control(R"({"cmd": "save", "path": ")" + saved + "\"}");
    std::stringstream text;
    text << std::ifstream(saved).rdbuf();
    EXPECT_NE(text.str().find("\"username\": \"renamed@testnet\""), std::string::npos);
    EXPECT_NE(text.str().find("\"Server\": \"chat.testnet.example\""), std::string::npos);

    // Deleted: once the server confirms, the bridge leaves the service lists.
    ASSERT_EQ(Call(kServiceDelete, bridge.Get(), nullptr), 1);
    EXPECT_TRUE(WaitForBridgeState(bridge.Get(), kServiceStateDropped));
    EXPECT_TRUE(Bridges().empty());
}

TEST_F(BridgeTest, AccountFieldsGoPlainOnlyWhenAllAreTextsAndAnEmptyUpdateSendsNothing)
{
    OwnedService bridge;
    ASSERT_NO_FATAL_FAILURE(SignInWithBridgeOn(bridge));
    auto update = [&](const std::vector<std::pair<const char*, const char*>>& fields) {
        OwnedDataMap map = OwnedDataMap::New();
        for (const auto& [key, value] : fields)
            QV_SetDataMapString(map.Get(), key, value);
        EXPECT_EQ(Call(kServiceTypeUpdate, bridge.Get(), map.Get()), 1);
        return Encoded(map.Get());
    };
    const struct {
        const char* name;
        std::vector<std::pair<const char*, const char*>> fields;
        bool enciphered;
    } cases[] = {
        { "TextsGoPlain", { { "Nickname", "Nick" }, { "Remove-Status", "1" } }, false },
        { "LowerCaseStatusIsAText", { { "status", "lower case" } }, false },
        { "AnyOtherFieldEnciphersThemAll", { { "Nickname", "Nick" }, { "notify", "1" } }, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t before = ReceivedCount("BRIDGE UPDATE");
        const std::string encoded = update(c.fields);
        ASSERT_TRUE(PumpUntil([&] { return ReceivedCount("BRIDGE UPDATE") == before + 1; }, 20));
        const std::string sent = LastReceived("BRIDGE UPDATE");
        EXPECT_NE(sent.find("\"bridge-id\": \"7\""), std::string::npos) << sent;
        if (c.enciphered) {
            EXPECT_NE(sent.find("\"iv\": \"8\""), std::string::npos) << sent;
            EXPECT_NE(sent.find("\"content-length\": \"" + std::to_string(8 + encoded.size()) + "\""), std::string::npos)
                << sent;
            EXPECT_EQ(sent.find("\"nickname\""), std::string::npos) << sent;
        } else {
            for (const auto& [key, value] : c.fields) {
                std::string header(key);
                std::transform(header.begin(), header.end(), header.begin(), ::tolower);
                EXPECT_NE(sent.find("\"" + header + "\": \"" + value + "\""), std::string::npos) << sent;
            }
            EXPECT_EQ(sent.find("\"iv\""), std::string::npos) << sent;
            EXPECT_EQ(sent.find("\"content-length\""), std::string::npos) << sent;
        }
    }
    // An empty update sends nothing: to the server a bare "BRIDGE UPDATE" deletes the bridge.
    const size_t before = ReceivedCount("BRIDGE UPDATE");
    update({});
    update({ { "Nickname", "after" } });
    ASSERT_TRUE(PumpUntil([&] { return ReceivedCount("BRIDGE UPDATE") > before; }, 20));
    EXPECT_EQ(ReceivedCount("BRIDGE UPDATE"), before + 1);
    EXPECT_NE(LastReceived("BRIDGE UPDATE").find("\"nickname\": \"after\""), std::string::npos);
    PumpFor(200);
    EXPECT_EQ(ServiceRecord(bridge.Get()).state, 1);
    EXPECT_EQ(Bridges().size(), 1u);
}

TEST_F(BridgeTest, AContactListGivingAKnownNameAnotherIdMovesTheIdToIt)
{
    OwnedService bridge;
    ASSERT_NO_FATAL_FAILURE(SignInWithBridgeOn(bridge));
    OwnedContact echo = Contact(bridge.Get(), "echo@testnet");
    OwnedContact dave = Contact(bridge.Get(), "dave@testnet");
    auto listed = [](ContactHandle contact) { return QV_GroupContainsMember(OwnedGroup(QV_GetGroup(0, 1)).Get(), contact) != 0; };
    ASSERT_TRUE(PumpUntil([&] { return Of(echo.Get()).id == 1 && Of(dave.Get()).id == 2 && listed(dave.Get()); }, 20));

    // The network now numbers echo 2, the id dave had.
    Control(R"({"cmd": "push", "user": "demo", "command": "BRIDGE CONTACT", "map": {"7": {"contacts": )"
            R"({"2": {"Username": "echo@testnet", "Nickname": "Testnet Echo", "contact": "1"}}}}})");
    ASSERT_TRUE(PumpUntil([&] { return Of(echo.Get()).id == 2; }, 20));
    EXPECT_EQ(Of(dave.Get()).id, 0);
    EXPECT_FALSE(listed(dave.Get()));
    EXPECT_TRUE(listed(echo.Get()));
    ContactHandleQuery byId {};
    byId.id = 2;
    ASSERT_EQ(Call(kServiceGetContactHandle, bridge.Get(), &byId), 1);
    EXPECT_EQ(OwnedContact(byId.contact).Get(), echo.Get());
    // Echo's old id names nobody known any more: asking for it makes a new contact.
    byId = {};
    byId.id = 1;
    ASSERT_EQ(Call(kServiceGetContactHandle, bridge.Get(), &byId), 1);
    const OwnedContact fresh(byId.contact);
    EXPECT_NE(fresh.Get(), echo.Get());
    EXPECT_NE(fresh.Get(), dave.Get());
}

TEST_F(BridgeTest, DroppedAtTheSessionsEndAndRevivedByTheNextProfile)
{
    OwnedService bridge;
    ASSERT_NO_FATAL_FAILURE(SignInWithBridgeOn(bridge));
    OwnedContact echo = Contact(bridge.Get(), "echo@testnet");
    const OwnedService primary(QV_GetPrimaryService());
    int32_t presence = 0;
    Call(kServiceSetPresenceStatus, primary.Get(), &presence);
    ASSERT_TRUE(WaitForState(0));
    EXPECT_EQ(ServiceRecord(bridge.Get()).state, kServiceStateDropped);
    EXPECT_TRUE(Bridges().empty());
    EXPECT_EQ(Of(echo.Get()).onlineStatus, 100) << "held by the test, so kept and shown offline";

    presence = 1;
    Call(kServiceSetPresenceStatus, primary.Get(), &presence);
    ASSERT_TRUE(WaitForState(100));
    ASSERT_TRUE(WaitForBridgeState(bridge.Get(), 1)) << "the same service comes back";
    ASSERT_EQ(Bridges().size(), 1u);
    EXPECT_EQ(Bridges()[0].Get(), bridge.Get());
}

struct Registered {
    int count { 0 };
    static void Record(void* context, void*) { ++static_cast<Registered*>(context)->count; }
};

TEST_F(BridgeTest, ASecondBridgeSignedUpComesWithTheProfileAndKeepsItsOwnContacts)
{
    SignIn();
    ServiceTypeHandle types[4] = {};
    uint32_t count = 4;
    QV_GetServiceTypes(types, &count);
    ASSERT_EQ(count, 1u);
    Registered registered;
    BridgeRegistrationRecord record { types[0], 0, nullptr, nullptr, nullptr };
    ASSERT_NE(QV_CallFunction(ServiceFunctionName(kServiceTypeRegister, types[0]).c_str(), &record), 0);
    OwnedDataMap fields = OwnedDataMap::New();
    QV_SetDataMapString(fields.Get(), "Username", "second@testnet");
    QV_SetDataMapString(fields.Get(), "Password", "pw");
    BridgeRegistrationRecord filled { types[0], record.registrationId, fields.Get(), &Registered::Record, &registered };
    ASSERT_EQ(QV_CallFunction(ServiceFunctionName(kServiceTypeRegisterFields, types[0]).c_str(), &filled), 1);
    ASSERT_TRUE(PumpUntil([&] { return registered.count == 1 && BridgeNamed("second@testnet"); }, 20));
    OwnedService second = BridgeNamed("second@testnet");
    ASSERT_TRUE(WaitForBridgeState(second.Get(), 1));
    OwnedService first = BridgeNamed("demo@testnet");
    OwnedContact firstEcho = Contact(first.Get(), "echo@testnet");
    OwnedContact secondEcho = Contact(second.Get(), "echo@testnet");
    ASSERT_TRUE(PumpUntil([&] { return Of(secondEcho.Get()).nickname && std::string(Of(secondEcho.Get()).nickname) == "Echo"; }, 20));
    ASSERT_TRUE(PumpUntil([&] { return Of(firstEcho.Get()).nickname && std::string(Of(firstEcho.Get()).nickname) == "Testnet Echo"; }, 20));

    // One "BRIDGE CONTACT" naming both bridges: each entry lands on its own bridge.
    const int64_t secondId = BridgeIdOf(second.Get());
    ASSERT_NE(secondId, 0);
    Control(R"({"cmd": "bridge_contacts", "bridges": [7, )" + std::to_string(secondId) + "]}");
    // A later change of the first bridge: once it has arrived, so has the packet before it.
    Control(R"({"cmd": "bridge_contact", "bridge": 7, "contact": "dave@testnet", "presence": 3})");
    OwnedContact dave = Contact(first.Get(), "dave@testnet");
    ASSERT_TRUE(PumpUntil([&] { return Of(dave.Get()).onlineStatus == 3; }, 20));
    EXPECT_STREQ(Of(firstEcho.Get()).nickname, "Testnet Echo");
    EXPECT_STREQ(Of(secondEcho.Get()).nickname, "Echo");
}

}

namespace {

TEST_F(BridgeTest, FriendRequestsContactsAndThePictureGoOverTheBridge)
{
    OwnedService bridge;
    ASSERT_NO_FATAL_FAILURE(SignInWithBridgeOn(bridge));

    // Somebody on the network asks; the user accepts, and the server lists them as a contact.
    Control(R"({"cmd": "bridge_friend_request", "bridge": 7, "contact": "fran@testnet", "nickname": "Fran", )"
            R"("message": "let me in"})");
    ContactHandleQuery query {};
    query.id = 3;
    ASSERT_TRUE(PumpUntil([&] {
        OwnedContact asking;
        if (Call(kServiceGetContactHandle, bridge.Get(), &query))
            asking.Reset(std::exchange(query.contact, nullptr));
        return asking && Of(asking.Get()).userName && std::string(Of(asking.Get()).userName) == "fran@testnet";
    }, 20));
    ContactAnswerRecord answer { 3, 1, {} };
    ASSERT_EQ(Call(kServiceAcceptContact, bridge.Get(), &answer), 1);
    ASSERT_TRUE(PumpUntil([&] { return !LastReceived("BRIDGE CONTACT ADD RESP").empty(); }, 20));
    const std::string accepted = LastReceived("BRIDGE CONTACT ADD RESP");
    EXPECT_NE(accepted.find("\"response-id\": \"3\""), std::string::npos) << accepted;
    EXPECT_NE(accepted.find("\"accepted\": \"1\""), std::string::npos) << accepted;
    OwnedContact fran = Contact(bridge.Get(), "fran@testnet");
    EXPECT_TRUE(PumpUntil([&] { return Of(fran.Get()).nickname && std::string(Of(fran.Get()).nickname) == "Fran"; }, 20));

    // The user adds somebody; adding the same name again is refused with the server's code.
    RequestAnswers answers;
    TextRequestRecord add { sizeof(TextRequestRecord), "gus@testnet", "hello", &RequestAnswers::Record, &answers };
    ASSERT_EQ(Call(kServiceAddContact, bridge.Get(), &add), 1);
    ASSERT_EQ(Call(kServiceAddContact, bridge.Get(), &add), 1);
    ASSERT_TRUE(PumpUntil([&] { return answers.codes.size() == 2; }, 20));
    EXPECT_EQ(answers.codes, (std::vector<int64_t> { 0, 12 }));
    const std::string added = LastReceived("BRIDGE CONTACT ADD");
    EXPECT_NE(added.find("\"name\": \"gus@testnet\""), std::string::npos) << added;

    // The user's picture on the network.
    const std::string picture = "\x89PNG\r\n\x1a\n-picture-";
    PacketBytes bytes { picture.data(), uint32_t(picture.size()) };
    ASSERT_EQ(Call(kServiceSetAvatar, bridge.Get(), &bytes), 1);
    ASSERT_TRUE(PumpUntil([&] { return !LastReceived("ICON").empty(); }, 20));
    const std::string icon = LastReceived("ICON");
    EXPECT_NE(icon.find("\"bridge-id\": \"7\""), std::string::npos) << icon;
    EXPECT_NE(icon.find(Base64Encode(reinterpret_cast<const uint8_t*>(picture.data()), picture.size())),
              std::string::npos)
        << icon;
}

}

namespace {

// Both ways over the bridge while the server cuts the connection at random points (the session
// resumes): every message the user sends arrives once at the network's echo contact and comes
// back once, or shows failed; every message the network handed over arrives once. The dice
// have a fixed seed, printed; YARVO_DROP_SEED tries another.
TEST_F(BridgeTest, RandomDropsWhileBridgedMessagesFlowBothWaysLoseNoneAndDuplicateNone)
{
    const char* seedText = std::getenv("YARVO_DROP_SEED");
    const unsigned seed = seedText ? static_cast<unsigned>(std::strtoul(seedText, nullptr, 10)) : 171717;
    std::printf("drop seed %u (YARVO_DROP_SEED=%u repeats it)\n", seed, seed);
    QV_SetSettingLong("advanced.powersave", 0);
    OwnedService bridge;
    ASSERT_NO_FATAL_FAILURE(SignInWithBridgeOn(bridge));
    OwnedContact echo = Contact(bridge.Get(), "echo@testnet");
    OwnedContact dave = Contact(bridge.Get(), "dave@testnet");
    ASSERT_TRUE(PumpUntil([&] { return Of(echo.Get()).onlineStatus == 1; }, 20));
    const size_t before = completed.size();
    Control(R"({"cmd": "faults", "drop_chance": 0.01, "drop_seed": )" + std::to_string(seed) + R"(, "drop_limit": 3})");

    std::vector<std::pair<std::string, MessageHandle>> outgoing;
    std::vector<std::string> incoming;
    int offered = 0;
    // Only what the server handed to a live connection can arrive; the network keeps offering
    // until fifty were handed over.
    auto offer = [&] {
        const std::string text = Text(30, "bin" + std::to_string(offered++));
        const std::string answer = Control(R"({"cmd": "inject_bridge_message", "bridge": 7, "from": "dave@testnet", )"
                                           R"("text": ")" + text + "\"}");
        if (answer.find("\"delivered\": true") != std::string::npos)
            incoming.push_back(text);
    };
    for (int i = 0; i < 100; ++i) {
        const std::string body = Text(40, "bout" + std::to_string(i));
        MessageHandle message = nullptr;
        QV_SendMessage(echo.Get(), 0, "text/plain", body.data(), int32_t(body.size()), 1, &message);
        outgoing.emplace_back(body, message);
        if (i % 2 == 0)
            offer();
        PumpFor(40);
    }
    while (incoming.size() < 50) {
        ASSERT_TRUE(PumpUntil([&] { return QV_GetVariantLong(kVariantConnectionState) == 100; }, 60));
        offer();
        PumpFor(40);
    }
    auto arrived = [&](ContactHandle sender, const std::string& body) {
        int count = 0;
        for (size_t i = before; i < completed.size(); ++i)
            count += Record(completed[i]).sender == sender && BodyOf(completed[i]) == body;
        return count;
    };
    auto settled = [&](MessageHandle message) {
        const MessageData record = Record(message);
        return record.failed == 1 || record.totalLength2 == record.bodyLength;
    };
    ASSERT_TRUE(PumpUntil([&] {
        if (QV_GetVariantLong(kVariantConnectionState) != 100)
            return false;
        for (auto& [body, message] : outgoing) {
            if (!settled(message) || (Record(message).failed == 0 && arrived(echo.Get(), body) == 0))
                return false;
        }
        return std::all_of(incoming.begin(), incoming.end(), [&](const std::string& b) { return arrived(dave.Get(), b) > 0; });
    }, 150)) << "seed " << seed;
    // Late copies would show up now.
    PumpFor(1000);

    int confirmed = 0, failed = 0, duplicates = 0, received = 0;
    for (auto& [body, message] : outgoing) {
        const int echoes = arrived(echo.Get(), body);
        if (Record(message).failed) {
            ++failed;
            EXPECT_LE(echoes, 1) << body.substr(0, 8);
        } else {
            ++confirmed;
            EXPECT_EQ(echoes, 1) << body.substr(0, 8);
        }
        received += echoes > 0;
        duplicates += std::max(echoes - 1, 0);
        QV_ReleaseMessage(message);
    }
    for (const std::string& body : incoming) {
        const int copies = arrived(dave.Get(), body);
        EXPECT_EQ(copies, 1) << body.substr(0, 8);
        duplicates += std::max(copies - 1, 0);
    }
    const std::string faults = Control(R"({"cmd": "faults"})");
    std::printf("bridged, seed %u: drops %lld; sent 100, confirmed %d, failed %d, echoed %d; offered %d, "
                "handed over %zu, duplicates %d\n",
                seed, static_cast<long long>(NumberField(faults, "random_drops")), confirmed, failed, received, offered,
                incoming.size(), duplicates);
    EXPECT_EQ(duplicates, 0) << "seed " << seed;
}

}
