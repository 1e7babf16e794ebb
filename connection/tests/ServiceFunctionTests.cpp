// The named functions of the plug-in called as the user interface calls them, against the
// development server: profile queries, identity and presence, history, avatars and the one web
// request at a time, packets sent as they are, and the server's throttling notice.
#include "ServerFixture.h"

#include "../NativeServiceFunctions.h"

#include <common/TextConversion.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <list>

using servertest::SessionTest;

namespace {

// The record of an avatar fetch of that id and stored icon id, at the server's default size.
AvatarRequestRecord AvatarAsk(int64_t id, int32_t iconId, uint8_t isGroup)
{
    AvatarRequestRecord record {};
    record.id = id;
    record.iconId = iconId;
    record.isGroup = isGroup;
    return record;
}

// The value after "key": in a JSON text (from start): a string without its quotes, escapes
// resolved for the few the server writes, or a bare number; empty when absent.
std::string JsonField(const std::string& json, const std::string& key, size_t start = 0)
{
    size_t at = json.find("\"" + key + "\": ", start);
    if (at == std::string::npos)
        return {};
    at += key.size() + 4;
    if (json[at] != '"') {
        size_t end = json.find_first_of(",}", at);
        return json.substr(at, end - at);
    }
    std::string value;
    for (size_t i = at + 1; i < json.size() && json[i] != '"'; ++i) {
        if (json[i] == '\\' && i + 1 < json.size()) {
            ++i;
            if (json[i] == 'u' && i + 4 < json.size()) {
                value += static_cast<char>(std::stoi(json.substr(i + 1, 4), nullptr, 16));
                i += 4;
            } else
                value += json[i] == 'n' ? '\n' : json[i];
        } else
            value += json[i];
    }
    return value;
}

// Each packet object of a "received" or "sent" answer.
std::vector<std::string> Packets(const std::string& answer)
{
    std::vector<std::string> packets;
    size_t at = answer.find("{\"index\": ");
    while (at != std::string::npos) {
        size_t next = answer.find("{\"index\": ", at + 1);
        packets.push_back(answer.substr(at, next == std::string::npos ? std::string::npos : next - at));
        at = next;
    }
    return packets;
}

std::string ReadFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

struct HistoryAnswers {
    std::vector<int64_t> codes;
};

intptr_t OnHistoryAnswer(void* userData, RequestResult* result)
{
    static_cast<HistoryAnswers*>(userData)->codes.push_back(result->code);
    return 0;
}

}

class ServiceFunctionTest : public SessionTest {
protected:
    void SignIn(const std::vector<std::string>& faults = {})
    {
        SignInAsDemo(faults);
        m_service = QV_GetPrimaryService();
        QV_ReleaseService(m_service);
    }

    intptr_t Call(const char* pattern, void* parameter)
    {
        return QV_CallFunction(ServiceFunctionName(pattern, m_service).c_str(), parameter);
    }

    // The next packet the client sent with that command after the given sequence number.
    std::string WaitReceived(const std::string& command, int since = 0)
    {
        return Control("{\"cmd\": \"wait\", \"command\": \"" + command + "\", \"since\": " + std::to_string(since)
            + ", \"timeout\": 20}");
    }

    int ReceivedCount()
    {
        return std::stoi(JsonField(Control("{\"cmd\": \"status\"}"), "received"));
    }

    // The answers live as long as the test: a request still waiting hears 100 at the stop.
    HistoryAnswers& NewAnswers() { return m_answers.emplace_back(); }

    HistoryQuery History(HandleBlock* target, bool isGroup, HistoryAnswers& answers)
    {
        HistoryQuery query {};
        query.count = -20;
        query.target = target;
        query.isGroup = isGroup ? 1 : 0;
        query.seconds = static_cast<int32_t>(time(nullptr)) + 60;
        query.microseconds = 5;
        query.reserved = 1;
        query.callback = &OnHistoryAnswer;
        query.userData = &answers;
        return query;
    }

    // The avatar file (or its side file) as the library reads it; empty when missing.
    std::string StoredAvatar(const std::string& name, bool sideFile = false, bool isGroup = false)
    {
        ServiceData record {};
        record.size = sizeof record;
        QV_GetServiceData(m_service, &record);
        std::string bytes(static_cast<size_t>(QV_GetAvatarData(record.key, name.c_str(), nullptr, 0, sideFile, isGroup)), '\0');
        if (!bytes.empty())
            QV_GetAvatarData(record.key, name.c_str(), reinterpret_cast<uint8_t*>(bytes.data()), static_cast<int32_t>(bytes.size()),
                             sideFile, isGroup);
        return bytes;
    }

    ServiceHandle m_service { nullptr };
    std::list<HistoryAnswers> m_answers;
};

TEST_F(ServiceFunctionTest, EveryNameIsRegisteredFromStartToStop)
{
    m_needsServer = false;
    LoadAndStart();
    m_service = QV_GetPrimaryService();
    QV_ReleaseService(m_service);
    const std::vector<std::string> names {
        kFunctionRequestServerTimeDelta, kFunctionServiceHandleToBridgeId, kFunctionRequestMessageHistory,
        kFunctionSendPacket, kFunctionGetAvatar, kFunctionGetTile,
        ServiceFunctionName(kServiceRequestProfile, m_service),
        ServiceFunctionName(kServiceSetIdentity, m_service),
        ServiceFunctionName(kServiceSetAvatar, m_service),
        ServiceFunctionName(kServiceSetPresenceStatus, m_service),
        ServiceFunctionName(kServiceGetMyHandle, m_service),
        ServiceFunctionName(kServiceGetContactHandle, m_service),
        ServiceFunctionName(kServiceGetBlockedContacts, m_service),
    };
    for (const std::string& name : names)
        EXPECT_EQ(QV_GetFunctionProcAddress(name.c_str(), nullptr, nullptr), 1) << name;
    QV_PluginStopAll();
    for (const std::string& name : names)
        EXPECT_EQ(QV_GetFunctionProcAddress(name.c_str(), nullptr, nullptr), 0) << name;
}

TEST_F(ServiceFunctionTest, OfflineTheOnlineFunctionsRefuseAndRequestsFailAtOnce)
{
    m_needsServer = false;
    LoadAndStart();
    m_service = QV_GetPrimaryService();
    QV_ReleaseService(m_service);
    uint64_t id = 1002;
    EXPECT_EQ(Call(kServiceRequestProfile, &id), 0);
    IdentityRecord identity { "Nick", nullptr };
    EXPECT_EQ(Call(kServiceSetIdentity, &identity), 0);
    PacketBytes picture { "x", 1 };
    EXPECT_EQ(Call(kServiceSetAvatar, &picture), 0);
    EXPECT_EQ(QV_CallFunction(kFunctionSendPacket, &picture), 0);
    // Going online without a stored user name is refused.
    int32_t presence = 1;
    EXPECT_EQ(Call(kServiceSetPresenceStatus, &presence), 0);
    EXPECT_EQ(QV_GetVariantLong(kVariantConnectionState), 0);
    // A history request fails with 100 before the call returns.
    ContactHandleQuery query { 1002, nullptr, nullptr, 1, nullptr };
    ASSERT_EQ(Call(kServiceGetContactHandle, &query), 1);
    ASSERT_NE(query.contact, nullptr);
    HistoryAnswers& answers = NewAnswers();
    HistoryQuery history = History(query.contact, false, answers);
    EXPECT_EQ(QV_CallFunction(kFunctionRequestMessageHistory, &history), 1);
    EXPECT_EQ(answers.codes, (std::vector<int64_t> { 100 }));
    QV_ReleaseContact(query.contact);
}

TEST_F(ServiceFunctionTest, ContactHandlesAreFoundOrCreatedOnlyWhenAsked)
{
    m_needsServer = false;
    LoadAndStart();
    m_service = QV_GetPrimaryService();
    QV_ReleaseService(m_service);
    ContactHandleQuery unknown { 4242, nullptr, nullptr, 0, nullptr };
    EXPECT_EQ(Call(kServiceGetContactHandle, &unknown), 1);
    EXPECT_EQ(unknown.contact, nullptr);
    ContactHandleQuery create { 4242, nullptr, nullptr, 1, nullptr };
    Call(kServiceGetContactHandle, &create);
    ASSERT_NE(create.contact, nullptr);
    EXPECT_EQ(QV_GetContactID(create.contact), 4242);
    ContactHandleQuery again { 4242, nullptr, nullptr, 0, nullptr };
    Call(kServiceGetContactHandle, &again);
    EXPECT_EQ(again.contact, create.contact);
    QV_ReleaseContact(create.contact);
    QV_ReleaseContact(again.contact);
    // Nobody blocked: a count query answers 0, a buffer of the right size stays as it was.
    BlockedList blocked { nullptr, 5 };
    Call(kServiceGetBlockedContacts, &blocked);
    EXPECT_EQ(blocked.count, 0u);
}

TEST_F(ServiceFunctionTest, ProfileQueryReachesTheServer)
{
    SignIn();
    uint64_t id = 1002;
    EXPECT_EQ(Call(kServiceRequestProfile, &id), 1);
    std::string query = WaitReceived("SUB PROFILE QUERY");
    EXPECT_EQ(JsonField(query, "body"), std::string("Sub-Id\0\0\x04" "1002", 13));
    EXPECT_NE(JsonField(query, "mesg-id"), "");
    std::string result = Control("{\"cmd\": \"wait\", \"command\": \"SUB PROFILE QUERY RESULT\", \"log\": \"sent\"}");
    EXPECT_EQ(JsonField(result, "command"), "SUB PROFILE QUERY RESULT");
}

TEST_F(ServiceFunctionTest, IdentityChangesAreSentExpandedAndKept)
{
    SignIn();
    // The location plug-in's part: "[loc]" becomes the current place.
    Subscription* autotext = QV_EventSubscribe(
        [](void*, void* parameter) -> intptr_t {
            auto* parse = static_cast<AutoTextParse*>(parameter);
            std::string text = parse->text;
            size_t at = text.find("[loc]");
            if (at != std::string::npos) {
                text.replace(at, 5, "London");
                std::strncpy(parse->result, text.c_str(), sizeof parse->result - 1);
            }
            return 0;
        },
        kEventAutoTextParse, nullptr, 0);
    struct Case {
        const char* nickname;
        const char* status;
        const char* sentNickname;
        const char* sentStatus;
        const char* unset;
    };
    const Case cases[] = {
        { "Dee", "In [loc]", "Dee", "In London", "" },
        { "   ", nullptr, "", "", "1" },
        { nullptr, "\t", "", "", "2" },
        { "", "", "", "", "3" },
    };
    int since = ReceivedCount();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unset);
        IdentityRecord identity { c.nickname, c.status };
        EXPECT_EQ(Call(kServiceSetIdentity, &identity), 1);
        std::string packet = WaitReceived("CONTACT DETAIL", since);
        since = std::stoi(JsonField(packet, "index")) + 1;
        EXPECT_EQ(JsonField(packet, "nickname"), c.sentNickname);
        EXPECT_EQ(JsonField(packet, "status"), c.sentStatus);
        EXPECT_EQ(JsonField(packet, "unset"), c.unset);
    }
    QV_EventUnsubscribe(autotext);
    // The last texts given are the service's; the server tells the watchers.
    ServiceData record = PrimaryRecord();
    EXPECT_STREQ(record.nickname, "");
    EXPECT_STREQ(record.statusMessage, "");
    IdentityRecord nickOnly { "Dee", nullptr };
    Call(kServiceSetIdentity, &nickOnly);
    IdentityRecord statusOnly { nullptr, "Busy" };
    Call(kServiceSetIdentity, &statusOnly);
    record = PrimaryRecord();
    EXPECT_STREQ(record.nickname, "Dee");
    EXPECT_STREQ(record.statusMessage, "Busy");
    // The user's own contact shows the same.
    auto me = reinterpret_cast<ContactHandle>(Call(kServiceGetMyHandle, nullptr));
    ASSERT_NE(me, nullptr);
    EXPECT_EQ(QV_GetContactID(me), 1001);
    ContactData mine {};
    mine.size = sizeof mine;
    QV_GetContactData(me, &mine);
    EXPECT_STREQ(mine.nickname, "Dee");
    EXPECT_STREQ(mine.statusMessage, "Busy");
    QV_ReleaseContact(me);
}

// The session gives the stored texts back to the identity function at every sign-in, straight
// from the store that the function writes them into again; a text longer than a string's own
// small buffer lives on the heap, where storing it again frees what the session read.
TEST_F(ServiceFunctionTest, AStoredIdentityOfAnyLengthIsSentAgainAtTheNextSignIn)
{
    SignIn();
    for (size_t length : { 0u, 15u, 16u, 300u }) {
        SCOPED_TRACE(length);
        std::string nickname;
        for (size_t i = 0; i < length; ++i)
            nickname += static_cast<char>('a' + i % 26);
        const std::string status = "Busy " + nickname;
        IdentityRecord identity { nickname.c_str(), status.c_str() };
        ASSERT_EQ(Call(kServiceSetIdentity, &identity), 1);

        int32_t offline = 0;
        ASSERT_EQ(Call(kServiceSetPresenceStatus, &offline), 1);
        ASSERT_TRUE(WaitForState(0));
        const int since = ReceivedCount();
        int32_t online = 1;
        ASSERT_EQ(Call(kServiceSetPresenceStatus, &online), 1);
        ASSERT_TRUE(WaitForState(100));
        // The texts of the packets sent since, the last given of each (an empty nickname is unset).
        std::string nicknameSent, statusSent;
        auto readSent = [&] {
            const std::string answer = Control(R"({"cmd": "received", "user": "demo", "command": "CONTACT DETAIL", )"
                                               R"("since": )" + std::to_string(since) + "}");
            for (const std::string& packet : Packets(answer)) {
                if (!JsonField(packet, "status").empty())
                    statusSent = JsonField(packet, "status");
                if (!JsonField(packet, "nickname").empty())
                    nicknameSent = JsonField(packet, "nickname");
            }
            return statusSent == status;
        };
        ASSERT_TRUE(PumpUntil(readSent));
        EXPECT_EQ(nicknameSent, nickname);
        EXPECT_EQ(statusSent, status);
        ServiceData record = PrimaryRecord();
        EXPECT_EQ(std::string(record.nickname), nickname);
        EXPECT_EQ(std::string(record.statusMessage), status);
        ExtendedServiceData outlines {};
        outlines.size = sizeof outlines;
        QV_GetExtendedServiceData(m_service, &outlines);
        EXPECT_EQ(std::string(outlines.nicknameOutline ? outlines.nicknameOutline : ""), nickname);
    }
}

TEST_F(ServiceFunctionTest, PresenceChangesGoOnlineAwayAndOffline)
{
    SignIn();
    int32_t away = 2;
    EXPECT_EQ(Call(kServiceSetPresenceStatus, &away), 1);
    std::string detail = WaitReceived("CONTACT DETAIL");
    EXPECT_EQ(JsonField(detail, "online-status"), "2");
    EXPECT_EQ(PrimaryRecord().autoConnect, 2);
    auto me = reinterpret_cast<ContactHandle>(Call(kServiceGetMyHandle, nullptr));
    ASSERT_NE(me, nullptr);
    ContactData mine {};
    mine.size = sizeof mine;
    QV_GetContactData(me, &mine);
    EXPECT_EQ(mine.onlineStatus, 2);
    QV_ReleaseContact(me);

    int32_t offline = 0;
    EXPECT_EQ(Call(kServiceSetPresenceStatus, &offline), 1);
    EXPECT_EQ(JsonField(WaitReceived("BYE"), "command"), "BYE");
    EXPECT_EQ(QV_GetVariantLong(kVariantConnectionState), 0);
    EXPECT_EQ(PrimaryRecord().autoConnect, 0);
    // No reconnect follows a chosen sign-off.
    PumpFor(6500);
    EXPECT_EQ(QV_GetVariantLong(kVariantConnectionState), 0);

    states.clear();
    int32_t online = 1;
    EXPECT_EQ(Call(kServiceSetPresenceStatus, &online), 1);
    EXPECT_EQ(states.front(), 10);
    // While signing in, the presence chosen for this sign-in stands.
    EXPECT_EQ(Call(kServiceSetPresenceStatus, &away), 0);
    ASSERT_TRUE(WaitForState(100));
    EXPECT_EQ(PrimaryRecord().autoConnect, 1);
}

TEST_F(ServiceFunctionTest, HistoryAnswersReachTheCallerUntilTheLast)
{
    SignIn();
    struct Case {
        const char* name;
        bool isGroup;
        int64_t id;
        const char* timeHeader;
        std::vector<std::string> bodies;
    };
    const Case cases[] = {
        { "private", false, 1002, "from-private", { "Fine, thanks", "How are you?", "Hi Demo", "Hi Alice" } },
        { "group", true, 5001, "from-group", { "Yes", "Anyone here?" } },
    };
    // The messages themselves arrive as history: in the conversation asked for, newest first,
    // the user's own ones included, and never counted unread.
    struct Arrived {
        std::string body;
        HandleBlock* sender;
        HandleBlock* target;
        int32_t origin;
    };
    std::vector<Arrived> arrived;
    Subscription* watch = QV_EventSubscribe(
        [](void* context, void* parameter) -> intptr_t {
            MessageData record {};
            record.size = sizeof record;
            QV_GetMessageData(static_cast<MessageHandle>(parameter), &record);
            static_cast<std::vector<Arrived>*>(context)->push_back(
                { std::string(static_cast<const char*>(record.body), static_cast<size_t>(record.bodyLength)),
                    record.sender, record.target, record.origin });
            return 0;
        },
        kEventMessagesNewComplete, &arrived, 0);
    int since = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        arrived.clear();
        HandleBlock* target = nullptr;
        if (c.isGroup)
            target = QV_GetGroup(c.id, 1);
        else {
            ContactHandleQuery query { static_cast<uint64_t>(c.id), nullptr, nullptr, 1, nullptr };
            Call(kServiceGetContactHandle, &query);
            target = query.contact;
        }
        HistoryAnswers& answers = NewAnswers();
        HistoryQuery history = History(target, c.isGroup, answers);
        EXPECT_EQ(QV_CallFunction(kFunctionRequestMessageHistory, &history), 1);
        std::string packet = WaitReceived("MESG HIST", since);
        since = std::stoi(JsonField(packet, "index")) + 1;
        EXPECT_EQ(JsonField(packet, c.timeHeader), std::to_string(history.seconds) + ".5");
        EXPECT_EQ(JsonField(packet, "source-id"), std::to_string(c.id));
        EXPECT_EQ(JsonField(packet, "count"), "-20");
        EXPECT_EQ(JsonField(packet, "bridge-id"), "");
        // Code 0 while the messages come, then the server's last word.
        int32_t unread = QV_GetUnreadMessageCount(target, c.isGroup);
        ASSERT_TRUE(PumpUntil([&] { return answers.codes.size() == 2; }));
        EXPECT_EQ(answers.codes, (std::vector<int64_t> { 0, 8 }));
        std::vector<std::string> bodies;
        for (const Arrived& message : arrived) {
            bodies.push_back(message.body);
            // A peer's message comes from the peer; the user's own one goes to the peer.
            EXPECT_TRUE(message.target == target || (!c.isGroup && message.sender == target)) << message.body;
            EXPECT_EQ(message.origin, 3) << message.body;
        }
        EXPECT_EQ(bodies, c.bodies);
        EXPECT_EQ(QV_GetUnreadMessageCount(target, c.isGroup), unread);
        if (c.isGroup)
            QV_ReleaseGroup(target);
        else
            QV_ReleaseContact(target);
    }
    QV_EventUnsubscribe(watch);
}

TEST_F(ServiceFunctionTest, AnswersAreReadByTypeAndTheirTimestampIsPublished)
{
    SignIn({ "--hold-history" });
    std::vector<std::pair<int32_t, int32_t>> stamps;
    Subscription* watch = QV_EventSubscribe(
        [](void* context, void* parameter) -> intptr_t {
            auto* time = static_cast<int32_t*>(parameter);
            static_cast<std::vector<std::pair<int32_t, int32_t>>*>(context)->push_back({ time[0], time[1] });
            return 0;
        },
        kEventMessageSentTimestamp, &stamps, 0);
    struct Case {
        const char* name;
        const char* headers;
        const char* bodyBase64;
        std::vector<int64_t> codes;
        std::vector<std::pair<int32_t, int32_t>> stamps;
    };
    const Case cases[] = {
        { "4-byte code", "", "AAAABA==", { 0, 4 }, {} },
        { "8-byte code", "", "AAAAAAAAAAQ=", { 0, 4 }, {} },
        { "2-byte body keeps waiting", "", "AAQ=", { 0, 0 }, {} },
        { "text answer", ", \"Type\": \"1\"", "b2s=", { 0, 0 }, {} },
        { "sixteen-digit stamp", ", \"Timestamp\": \"1765400000123456\"", "AAAACA==", { 0, 8 },
          { { 1765400000, 123456 } } },
        { "point after the seconds", ", \"Timestamp\": \"1765400000.12345\"", "AAAACA==", { 0, 8 },
          { { 1765400000, 0 } } },
        { "short stamp", ", \"Timestamp\": \"17654\"", "AAAACA==", { 0, 8 }, { { 17654, 0 } } },
    };
    ContactHandleQuery query { 1002, nullptr, nullptr, 1, nullptr };
    Call(kServiceGetContactHandle, &query);
    int since = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        stamps.clear();
        HistoryAnswers& answers = NewAnswers();
        HistoryQuery history = History(query.contact, false, answers);
        QV_CallFunction(kFunctionRequestMessageHistory, &history);
        std::string packet = WaitReceived("MESG HIST", since);
        since = std::stoi(JsonField(packet, "index")) + 1;
        ASSERT_TRUE(PumpUntil([&] { return answers.codes.size() == 1; }));
        std::string mesgId = JsonField(packet, "mesg-id");
        std::string pushed = Control("{\"cmd\": \"push\", \"user\": \"demo\", \"command\": \"RESPONSE\", \"headers\": "
                                     "{\"Mesg-Id\": \"" + mesgId + "\"" + c.headers + "}, \"body_b64\": \""
                                     + c.bodyBase64 + "\"}");
        ASSERT_EQ(JsonField(pushed, "delivered"), "true");
        ASSERT_TRUE(PumpUntil([&] { return answers.codes.size() == 2; }));
        EXPECT_EQ(answers.codes, c.codes);
        EXPECT_EQ(stamps, c.stamps);
    }
    QV_EventUnsubscribe(watch);
    QV_ReleaseContact(query.contact);
}

TEST_F(ServiceFunctionTest, AvatarsAreFetchedStoredAndMarked)
{
    SignIn();
    struct Case {
        const char* name;
        int64_t id;
        bool isGroup;
        const char* file;
        const char* serverFile;
    };
    const Case cases[] = {
        { "png", 1002, false, "1002", "alice.png" },
        { "jpeg", 1003, false, "1003", "bob.jpg" },
        // The own service's pictures are stored as received, even when they are broken.
        { "malformed png", 1005, false, "1005", "broken.png" },
        { "group", 5001, true, "group5001", "room.png" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AvatarRequestRecord query = AvatarAsk(c.id, 3, c.isGroup ? uint8_t(1) : uint8_t(0));
        EXPECT_EQ(QV_CallFunction(kFunctionGetAvatar, &query), 1);
        ASSERT_TRUE(PumpUntil([&] { return !StoredAvatar(c.file, true, c.isGroup).empty(); }));
        EXPECT_EQ(StoredAvatar(c.file), ReadFile(root + "/serverdata/avatars/" + c.serverFile));
        EXPECT_EQ(StoredAvatar(c.file, true, c.isGroup), std::string("3\0", 2) + c.file + std::string("\0", 1));
        if (c.isGroup) {
            GroupHandle group = QV_GetGroup(c.id, 0);
            GroupData record {};
            record.size = sizeof record;
            QV_GetGroupData(group, &record);
            EXPECT_EQ(record.avatarCached, 1);
            QV_ReleaseGroup(group);
        } else {
            ContactHandleQuery known { static_cast<uint64_t>(c.id), nullptr, nullptr, 0, nullptr };
            Call(kServiceGetContactHandle, &known);
            ASSERT_NE(known.contact, nullptr);
            ContactData record {};
            record.size = sizeof record;
            QV_GetContactData(known.contact, &record);
            EXPECT_EQ(record.avatarCached, 1);
            QV_ReleaseContact(known.contact);
        }
    }
    std::string fetched = Control("{\"cmd\": \"received\", \"command\": \"URL\"}");
    EXPECT_EQ(JsonField(fetched, "body"), "http://avatars.morvanta.com/showavatar.php?id=1002");
}

TEST_F(ServiceFunctionTest, AFailedOrMissingAvatarKeepsWhatWasStored)
{
    SignIn();
    // Contact 1001 has no avatar on the server: the 404 page is no picture.
    AvatarRequestRecord missing = AvatarAsk(1001, 2, 0);
    QV_CallFunction(kFunctionGetAvatar, &missing);
    // Afterwards a good one, so the queue is known to have moved past the missing one.
    AvatarRequestRecord good = AvatarAsk(1002, 2, 0);
    QV_CallFunction(kFunctionGetAvatar, &good);
    ASSERT_TRUE(PumpUntil([&] { return !StoredAvatar("1002", true).empty(); }));
    EXPECT_EQ(StoredAvatar("1001"), "");
    EXPECT_EQ(StoredAvatar("1001", true), "");

    // A refused web request leaves the stored picture alone.
    std::string before = StoredAvatar("1002");
    Control("{\"cmd\": \"faults\", \"url_fail\": 5}");
    int since = ReceivedCount();
    AvatarRequestRecord refused = AvatarAsk(1002, 9, 0);
    QV_CallFunction(kFunctionGetAvatar, &refused);
    WaitReceived("URL", since);
    HistoryAnswers& answers = NewAnswers();
    ContactHandleQuery query { 1002, nullptr, nullptr, 0, nullptr };
    Call(kServiceGetContactHandle, &query);
    HistoryQuery history = History(query.contact, false, answers);
    QV_CallFunction(kFunctionRequestMessageHistory, &history);
    // The history's last answer comes after the refusal on the same connection.
    ASSERT_TRUE(PumpUntil([&] { return answers.codes.size() == 2; }));
    EXPECT_EQ(StoredAvatar("1002"), before);
    EXPECT_EQ(StoredAvatar("1002", true), std::string("2\0" "1002\0", 7));
    QV_ReleaseContact(query.contact);

    // With avatars hidden nothing is fetched.
    Control("{\"cmd\": \"reset_faults\"}");
    QV_SetSettingLong("Display/ShowAvatars", 0);
    since = ReceivedCount();
    EXPECT_EQ(QV_CallFunction(kFunctionGetAvatar, &good), 1);
    HistoryAnswers& after = NewAnswers();
    ContactHandleQuery again { 1002, nullptr, nullptr, 0, nullptr };
    Call(kServiceGetContactHandle, &again);
    HistoryQuery marker = History(again.contact, false, after);
    QV_CallFunction(kFunctionRequestMessageHistory, &marker);
    ASSERT_TRUE(PumpUntil([&] { return after.codes.size() == 2; }));
    EXPECT_EQ(Packets(Control("{\"cmd\": \"received\", \"command\": \"URL\", \"since\": " + std::to_string(since) + "}"))
                  .size(),
        0u);
    QV_ReleaseContact(again.contact);
}

TEST_F(ServiceFunctionTest, WebRequestsGoOneAtATimeNewestAvatarFirst)
{
    SignIn();
    const int64_t ids[] = { 1002, 1003, 5001 };
    for (int64_t id : ids) {
        AvatarRequestRecord query = AvatarAsk(id, 1, id == 5001 ? uint8_t(1) : uint8_t(0));
        QV_CallFunction(kFunctionGetAvatar, &query);
    }
    ASSERT_TRUE(PumpUntil([&] { return !StoredAvatar("1003", true).empty(); }));
    std::vector<std::string> asked = Packets(Control("{\"cmd\": \"received\", \"command\": \"URL\"}"));
    std::vector<std::string> answered = Packets(Control("{\"cmd\": \"sent\", \"command\": \"URL\"}"));
    ASSERT_EQ(asked.size(), 3u);
    ASSERT_EQ(answered.size(), 3u);
    // The first goes at once; of the waiting ones the one wanted last goes first.
    EXPECT_NE(JsonField(asked[0], "body").find("id=1002"), std::string::npos);
    EXPECT_NE(JsonField(asked[1], "body").find("id=5001&type=g"), std::string::npos);
    EXPECT_NE(JsonField(asked[2], "body").find("id=1003"), std::string::npos);
    // Each request reached the server only after the answer to the one before had left it.
    for (size_t i = 1; i < asked.size(); ++i)
        EXPECT_GT(std::stoi(JsonField(asked[i], "seq")), std::stoi(JsonField(answered[i - 1], "seq"))) << i;
}

TEST_F(ServiceFunctionTest, PacketsInWireFormGoOutUnchanged)
{
    SignIn();
    std::string packet = std::string("PLS ADD LOC\nContent-Length: 9\nMesg-Id: 77\n\n") + std::string("lat\0\0\x03" "1.5", 9);
    PacketBytes record { packet.data(), static_cast<uint32_t>(packet.size()) };
    EXPECT_EQ(QV_CallFunction(kFunctionSendPacket, &record), 1);
    std::string received = WaitReceived("PLS ADD LOC");
    EXPECT_EQ(JsonField(received, "mesg-id"), "77");
    EXPECT_EQ(JsonField(received, "body"), std::string("lat\0\0\x03" "1.5", 9));
}

TEST_F(ServiceFunctionTest, ThrottlingIsShownOnlyWhenLongAndToPrivilegedUsers)
{
    SignIn();
    struct Case {
        const char* name;
        int32_t privileges;
        int32_t duration;
        bool shown;
    };
    const Case cases[] = {
        { "short", 0x800, 10, false },
        { "long", 0x800, 11, true },
        { "long, not privileged", 0x400, 60, false },
    };
    ContactHandleQuery query { 1002, nullptr, nullptr, 1, nullptr };
    Call(kServiceGetContactHandle, &query);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.clear();
        QV_SetVariantLong(kVariantPrivileges, c.privileges);
        std::string pushed = Control("{\"cmd\": \"throttle\", \"user\": \"demo\", \"duration\": "
            + std::to_string(c.duration) + "}");
        ASSERT_EQ(JsonField(pushed, "delivered"), "true");
        // A history request answered after the notice shows the notice was handled.
        HistoryAnswers& answers = NewAnswers();
        HistoryQuery history = History(query.contact, false, answers);
        QV_CallFunction(kFunctionRequestMessageHistory, &history);
        ASSERT_TRUE(PumpUntil([&] { return answers.codes.size() == 2; }));
        ASSERT_EQ(boxes.size(), c.shown ? 1u : 0u);
        if (c.shown) {
            EXPECT_NE(WideToUtf8(boxes[0]).find("throttled"), std::string::npos);
        }
    }
    QV_ReleaseContact(query.contact);
}

TEST_F(ServiceFunctionTest, OwnAvatarGoesOutInPiecesAndComesBackWhole)
{
    SignIn();
    // Longer than one packet body: the server gets it in pieces and puts it together.
    std::string picture = ReadFile(root + "/serverdata/avatars/bob.jpg");
    while (picture.size() < 5000)
        picture += picture;
    PacketBytes record { picture.data(), static_cast<uint32_t>(picture.size()) };
    EXPECT_EQ(Call(kServiceSetAvatar, &record), 1);
    std::vector<std::string> pieces;
    ASSERT_TRUE(PumpUntil([&] {
        pieces = Packets(Control("{\"cmd\": \"received\", \"command\": \"ICON\"}"));
        return !pieces.empty() && JsonField(pieces.back(), "last") == "1";
    }));
    EXPECT_GT(pieces.size(), 1u);
    AvatarRequestRecord query = AvatarAsk(1001, 1, 0);
    QV_CallFunction(kFunctionGetAvatar, &query);
    ASSERT_TRUE(PumpUntil([&] { return !StoredAvatar("1001", true).empty(); }));
    EXPECT_EQ(StoredAvatar("1001"), picture);
}

TEST_F(ServiceFunctionTest, AnAvatarAskedForOfflineDoesNotHoldUpTheNextSession)
{
    StartServer();
    UseServers(ports);
    WriteCredentials("demo", "demo");
    QV_SetSettingLong("Connection/AutoSignIn", 0);
    LoadAndStart();
    m_service = QV_GetPrimaryService();
    QV_ReleaseService(m_service);
    ASSERT_EQ(QV_GetVariantLong(kVariantConnectionState), 0);
    AvatarRequestRecord offline = AvatarAsk(1002, 1, 0);
    EXPECT_EQ(QV_CallFunction(kFunctionGetAvatar, &offline), 1);

    int32_t online = 1;
    ASSERT_EQ(Call(kServiceSetPresenceStatus, &online), 1);
    ASSERT_TRUE(WaitForState(100));
    AvatarRequestRecord query = AvatarAsk(1003, 1, 0);
    QV_CallFunction(kFunctionGetAvatar, &query);
    ASSERT_TRUE(PumpUntil([&] { return !StoredAvatar("1003", true).empty(); }));
    EXPECT_EQ(StoredAvatar("1002"), "");
}

TEST_F(ServiceFunctionTest, IdentityChosenOfflineIsSentAtTheNextSignIn)
{
    StartServer();
    UseServers(ports);
    WriteCredentials("demo", "demo");
    QV_SetSettingLong("Connection/AutoSignIn", 0);
    LoadAndStart();
    m_service = QV_GetPrimaryService();
    QV_ReleaseService(m_service);
    IdentityRecord identity { "Away Dee", "Back soon" };
    EXPECT_EQ(Call(kServiceSetIdentity, &identity), 0);
    ExtendedServiceData outlines {};
    QV_GetExtendedServiceData(m_service, &outlines);
    ASSERT_EQ(outlines.mask, kExtendedMaskNicknameOutline | kExtendedMaskStatusOutline);
    EXPECT_STREQ(outlines.nicknameOutline, "Away Dee");
    EXPECT_STREQ(outlines.statusOutline, "Back soon");

    int32_t online = 1;
    ASSERT_EQ(Call(kServiceSetPresenceStatus, &online), 1);
    ASSERT_TRUE(WaitForState(100));
    std::string detail = WaitReceived("CONTACT DETAIL");
    EXPECT_EQ(JsonField(detail, "nickname"), "Away Dee");
    EXPECT_EQ(JsonField(detail, "status"), "Back soon");
    EXPECT_EQ(JsonField(detail, "unset"), "");
    // Sent once: a packet sent after it marks the end of what going online sent.
    uint64_t me = 1001;
    ASSERT_EQ(Call(kServiceRequestProfile, &me), 1);
    WaitReceived("SUB PROFILE QUERY");
    const std::vector<std::string> details
        = Packets(Control(R"({"cmd": "received", "command": "CONTACT DETAIL", "since": 0})"));
    EXPECT_EQ(details.size(), 1u);
}

TEST_F(ServiceFunctionTest, BlockedContactsFromTheServerAreListed)
{
    SignIn();
    Control("{\"cmd\": \"profile\", \"user\": \"demo\", \"map\": {\"blocked\": {\"1005\": \"1\", \"1003\": \"2\"}}}");
    BlockedList count { nullptr, 0 };
    ASSERT_TRUE(PumpUntil([&] {
        Call(kServiceGetBlockedContacts, &count);
        return count.count == 2;
    }));
    uint64_t ids[2] = {};
    BlockedList list { ids, 2 };
    EXPECT_EQ(Call(kServiceGetBlockedContacts, &list), 1);
    EXPECT_EQ(std::vector<uint64_t>(ids, ids + 2), (std::vector<uint64_t> { 1003, 1005 }));
}
