// Messages in and out through the real plug-in and the development server: pieces, compression,
// stored messages at sign-in, confirmation and refusal.
#include "MessageTestSupport.h"
#include "IncomingMessages.h"
#include "NativeServiceFunctions.h"

using messagetest::MessageTest;

namespace {

constexpr int64_t kAlice = 1002;
constexpr int64_t kBob = 1003;
constexpr int64_t kEcho = 1004;
constexpr int64_t kTestRoom = 5001;

}

TEST_F(MessageTest, StoredMessagesArriveAtSignInAsUnreadWithTheirOrigin)
{
    SignIn();
    // The demo data keeps two private messages and one group message for the user.
    ASSERT_TRUE(PumpUntil([&] { return completed.size() == 3; }));
    EXPECT_NE(std::find(states.begin(), states.end(), 70), states.end());
    for (MessageHandle message : completed) {
        MessageData record = Record(message);
        EXPECT_EQ(record.origin, 2);
        EXPECT_EQ(record.complete, 1);
        EXPECT_EQ(record.failed, 0);
        EXPECT_NE(record.timeSeconds, 0);
    }
    EXPECT_EQ(BodyOf(completed[0]), "Welcome to Yarvo!");
    EXPECT_EQ(SenderId(completed[0]), kAlice);
    MessageData group = Record(completed[2]);
    EXPECT_EQ(group.isGroup, 1);
    EXPECT_EQ(QV_GetGroupID(static_cast<GroupHandle>(group.target)), kTestRoom);
    EXPECT_EQ(QV_GetVariantLong(kVariantUnreadCount), 3);
    EXPECT_EQ(created.size(), 3u);
}

TEST_F(MessageTest, IncomingMessagesAreStoredOnceAndWhole)
{
    struct Case {
        const char* name;
        size_t length;
        int pieceSize;
        bool compress;
    };
    const Case cases[] = {
        { "one packet", 300, 512, false },
        { "pieces of 512", 1500, 512, false },
        { "pieces of 7", 40, 7, false },
        { "compressed, one packet", 5000, 8192, true },
        { "compressed pieces", 2100, 512, true },
    };
    SignIn();
    ASSERT_TRUE(PumpUntil([&] { return completed.size() == 3; }));
    int32_t unread = QV_GetVariantLong(kVariantUnreadCount);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Control(std::string("{\"cmd\": \"faults\", \"compress\": ")
                                                      + (c.compress ? "true" : "false") + "}");
        const std::string body = Text(c.length, c.name);
        const size_t before = completed.size();
        const size_t createdBefore = created.size();
        Inject("bob", body, c.pieceSize);
        ASSERT_TRUE(PumpUntil([&] { return completed.size() == before + 1; }));
        PumpFor(200);
        EXPECT_EQ(created.size(), createdBefore + 1);
        MessageData record = Record(completed.back());
        EXPECT_EQ(BodyOf(completed.back()), body);
        EXPECT_EQ(record.complete, 1);
        EXPECT_EQ(record.origin, 1);
        EXPECT_EQ(SenderId(completed.back()), kBob);
        EXPECT_EQ(QV_GetVariantLong(kVariantUnreadCount), ++unread);
    }
    if (!compressedSeen())
        ADD_FAILURE() << "the server sent nothing compressed";
}

TEST_F(MessageTest, ARepeatedFirstPieceOrWholeMessageIsTakenOnce)
{
    SignIn();
    ASSERT_TRUE(PumpUntil([&] { return completed.size() == 3; }));
    const size_t before = created.size();
    // A first piece sent twice, then its last piece.
    Push("{\"Mesg-Id\": \"777001\", \"Source-Id\": \"1003\"}", "first ");
    Push("{\"Mesg-Id\": \"777001\", \"Source-Id\": \"1003\"}", "first ");
    Push("{\"Mesg-Id\": \"777002\", \"Correlation-Id\": \"777001\", \"Source-Id\": \"1003\", \"Last\": \"1\"}",
         "and last");
    // A whole message sent twice.
    Push("{\"Mesg-Id\": \"777003\", \"Source-Id\": \"1003\", \"Last\": \"1\"}", "whole");
    Push("{\"Mesg-Id\": \"777003\", \"Source-Id\": \"1003\", \"Last\": \"1\"}", "whole");
    // The same id from someone else is another message.
    Push("{\"Mesg-Id\": \"777003\", \"Source-Id\": \"1005\", \"Last\": \"1\"}", "carol's");
    ASSERT_TRUE(PumpUntil([&] { return completed.size() == 6; }));
    PumpFor(300);
    ASSERT_EQ(created.size(), before + 3);
    EXPECT_EQ(BodyOf(created[before]), "first and last");
    EXPECT_EQ(BodyOf(created[before + 1]), "whole");
    EXPECT_EQ(BodyOf(created[before + 2]), "carol's");
}

TEST_F(MessageTest, HistoryIsNeverUnreadAndTheUsersOwnLinesPointAtTheConversation)
{
    SignIn();
    ASSERT_TRUE(PumpUntil([&] { return completed.size() == 3; }));
    const int32_t unread = QV_GetVariantLong(kVariantUnreadCount);
    HistoryQuery query {};
    query.count = -20;
    query.target = ContactOnService(kAlice);
    query.seconds = 2000000000;
    ASSERT_EQ(QV_CallFunction(kFunctionRequestMessageHistory, &query), 1);
    ASSERT_TRUE(PumpUntil([&] { return completed.size() == 7; }));
    for (size_t i = 3; i < completed.size(); ++i) {
        MessageData record = Record(completed[i]);
        SCOPED_TRACE(BodyOf(completed[i]));
        EXPECT_EQ(record.origin, 3);
        ContactData target {};
        target.size = sizeof target;
        QV_GetContactData(static_cast<ContactHandle>(record.target), &target);
        // Alice's lines are to the user; the user's own lines go to Alice.
        EXPECT_EQ(target.id, SenderId(completed[i]) == kAlice ? 1001 : kAlice);
    }
    EXPECT_EQ(BodyOf(completed[3]), "Fine, thanks");
    EXPECT_EQ(QV_GetVariantLong(kVariantUnreadCount), unread);
}

TEST_F(MessageTest, ALongMessageGoesInPiecesOf512AndIsConfirmed)
{
    SignIn();
    ASSERT_TRUE(PumpUntil([&] { return completed.size() == 3; }));
    const std::string body = Text(1300, "long");
    MessageHandle message = Send(kBob, false, body);
    ASSERT_TRUE(PumpUntil([&] { return Record(message).totalLength2 == static_cast<int32_t>(body.size()); }));
    EXPECT_EQ(Record(message).failed, 0);
    EXPECT_EQ(PieceSummary(), "512,first,total=1300;512;276,last");
    EXPECT_EQ(ServerCount("bob", body), 1);
    QV_ReleaseMessage(message);
}

TEST_F(MessageTest, AGrowingMessageSendsFullPiecesAtOnceAndTheRestWhenComplete)
{
    SignIn();
    ASSERT_TRUE(PumpUntil([&] { return completed.size() == 3; }));
    const std::string body = Text(1100, "growing");
    // Recorded speech grows while it goes: 1,000 bytes give one full piece and a wait.
    MessageHandle message = nullptr;
    QV_SendMessage(ContactOnService(kBob), 0, "audio/x-speex", body.data(), 1000, 0, &message);
    ASSERT_TRUE(PumpUntil([&] { return Record(message).totalLength2 == 512; }));
    PumpFor(300);
    QV_ContinueMessage(message, body.data() + 1000, 100, 1);
    ASSERT_TRUE(PumpUntil([&] { return Record(message).totalLength2 == 1100; }));
    EXPECT_EQ(PieceSummary(), "512,first;512,total=1100;76,last");
    EXPECT_EQ(ServerCount("bob", body), 1);
    QV_ReleaseMessage(message);
}

TEST_F(MessageTest, ACaptionGoesOnTheFirstPieceAndAContactWithoutIdIsNamed)
{
    SignIn();
    ASSERT_TRUE(PumpUntil([&] { return completed.size() == 3; }));
    // A picture with its caption, in three pieces.
    const std::string picture = Text(1200, "picture");
    MessageHandle message = nullptr;
    QV_SendMessage(ContactOnService(kBob), 0, "image/jpeg", nullptr, 0, 0, &message);
    MessageData caption {};
    caption.size = sizeof caption;
    caption.mask = kMessageMaskCaption | kMessageMaskBody | kMessageMaskComplete;
    caption.caption = "at the lake";
    caption.body = picture.data();
    caption.bodyLength = static_cast<int32_t>(picture.size());
    caption.complete = 1;
    QV_SetMessageData(message, &caption);
    ASSERT_TRUE(PumpUntil([&] { return Record(message).totalLength2 == 1200; }));
    const std::string pieces = Control("{\"cmd\": \"received\", \"user\": \"demo\", \"command\": \"MESG\"}");
    size_t captions = 0;
    for (size_t at = pieces.find("\"caption\": \"at the lake\""); at != std::string::npos;
         at = pieces.find("\"caption\": \"at the lake\"", at + 1))
        ++captions;
    EXPECT_EQ(captions, 1u);
    EXPECT_EQ(ServerCount("bob", picture), 1);
    QV_ReleaseMessage(message);

    // A contact known only by its user name is addressed by it.
    ServiceHandle service = QV_GetPrimaryService();
    ContactData record {};
    record.size = sizeof record;
    record.mask = kContactMaskService | kContactMaskUserName;
    record.service = service;
    record.userName = "carol";
    ContactHandle carol = QV_CreateContact(&record);
    QV_ReleaseService(service);
    const std::string text = Text(30, "by name");
    QV_SendMessage(carol, 0, "text/plain", text.data(), static_cast<int32_t>(text.size()), 1, &message);
    ASSERT_TRUE(PumpUntil([&] { return Record(message).totalLength2 == static_cast<int32_t>(text.size()); }));
    EXPECT_EQ(ServerCount("carol", text), 1);
    QV_ReleaseMessage(message);
    QV_ReleaseContact(carol);
}

TEST_F(MessageTest, AnAdvertisementKeepsOnlyAWebAddressAsItsLink)
{
    struct Case {
        const char* advertUrl;
        bool kept;
    };
    const Case cases[] = {
        { "http://ads.example/offer", true },
        { "HTTPS://ads.example", true },
        { "www.ads.example", true },
        { "\\Program Files\\Yarvo\\wceload.exe", false },
        { "\\My Documents\\offer.cab", false },
        { "http:\\..\\.device\\device-id", false },
        { "file:///etc/passwd", false },
        { "Www.ads.example", false },
    };
    SignIn();
    ASSERT_TRUE(PumpUntil([&] { return completed.size() == 3; }));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.advertUrl);
        std::string json;
        for (const char* at = c.advertUrl; *at; ++at)
            json += *at == '\\' ? std::string("\\\\") : std::string(1, *at);
        const size_t before = completed.size();
        Control(R"({"cmd": "inject_message", "from": "alice", "to": "demo", "text": "buy now", "advert_url": ")" + json
                + R"("})");
        ASSERT_TRUE(PumpUntil([&] { return completed.size() == before + 1; }));
        const MessageData record = Record(completed.back());
        EXPECT_EQ(BodyOf(completed.back()), "buy now");
        EXPECT_EQ(std::string(record.advertUrl ? record.advertUrl : ""), c.kept ? c.advertUrl : "");
    }
}

TEST_F(MessageTest, ServerRefusalsMarkTheMessageFailed)
{
    struct Case {
        int code;
        bool group;
        bool eventMessage;
    };
    const Case cases[] = {
        { 13, false, true },
        { 13, true, false },
        { 2, false, false },
    };
    SignIn();
    ASSERT_TRUE(PumpUntil([&] { return completed.size() == 3; }));
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "code " << c.code << (c.group ? " group" : " private"));
        Control("{\"cmd\": \"faults\", \"piece_code\": " + std::to_string(c.code) + "}");
        const size_t before = created.size();
        // Two pieces, both refused: the message fails once.
        MessageHandle message = Send(c.group ? kTestRoom : kBob, c.group, Text(700, "refused"));
        ASSERT_TRUE(PumpUntil([&] { return Record(message).failed == 1; }));
        PumpFor(300);
        EXPECT_EQ(Record(message).totalLength2, 0);
        ASSERT_EQ(created.size(), before + (c.eventMessage ? 1 : 0));
        if (c.eventMessage) {
            MessageData event = Record(created.back());
            EXPECT_STREQ(event.contentType, "morvanta/x-event");
            EXPECT_EQ(BodyOf(created.back()), "not allowed to send private messages to this person");
            EXPECT_EQ(SenderId(created.back()), kBob);
        }
        QV_ReleaseMessage(message);
    }
}

TEST_F(MessageTest, AMessageWrittenBeforeSignInGoesOnceTheServiceIsUp)
{
    StartServer();
    UseServers(ports);
    WriteCredentials("demo", "demo");
    LoadAndStart();
    // Signing in has only begun: the service is not up, so the message waits for it.
    ASSERT_LT(QV_GetVariantLong(kVariantConnectionState), 50);
    const std::string body = Text(600, "waiting");
    MessageHandle message = Send(kEcho, false, body);
    ASSERT_TRUE(PumpUntil([&] { return Record(message).totalLength2 == static_cast<int32_t>(body.size()); }));
    EXPECT_EQ(ServerCount("echo", body), 1);
    EXPECT_EQ(PieceSummary(), "512,first,total=600;88,last");
    // The echo account sends it back.
    ASSERT_TRUE(PumpUntil([&] {
        return std::any_of(completed.begin(), completed.end(),
                           [&](MessageHandle m) { return SenderId(m) == kEcho && BodyOf(m) == body; });
    }));
    QV_ReleaseMessage(message);
}

// The connection goes down in place of a piece's answer. A resumed session sends the piece again
// under its own id, which the server recognises; a session that ends instead cannot know whether
// the server took the piece, so the message is shown as failed rather than sent again.
class LostAnswerTest : public MessageTest {
protected:
    void Run(bool resume)
    {
        SignIn(resume ? std::vector<std::string> {} : std::vector<std::string> { "--refuse-resume", "fresh" });
        ASSERT_TRUE(PumpUntil([&] { return completed.size() == 3; }));
        Control("{\"cmd\": \"faults\", \"drop_on_send\": [\"RESPONSE\"]}");
        // In two pieces when resuming, so that the second waits for the resume; in one otherwise,
        // so that the server surely took the message whose answer was lost.
        const std::string body = Text(resume ? 700 : 200, "lost answer");
        MessageHandle message = Send(kBob, false, body);
        ASSERT_TRUE(PumpUntil([&] {
            MessageData record = Record(message);
            return record.failed == 1 || record.totalLength2 == static_cast<int32_t>(body.size());
        }, 60));
        ASSERT_TRUE(WaitForState(100, 60));
        PumpFor(500);
        MessageData record = Record(message);
        EXPECT_EQ(record.failed, resume ? 0 : 1);
        EXPECT_EQ(record.totalLength2, resume ? 700 : 0);
        // Taken by the server exactly once either way.
        EXPECT_EQ(ServerCount("bob", body), 1);
        QV_ReleaseMessage(message);
    }
};

TEST_F(LostAnswerTest, AResumedSessionSendsThePieceAgainUnderItsOwnIdAndItIsTakenOnce)
{
    Run(true);
}

TEST_F(LostAnswerTest, ASessionThatEndsShowsTheMessageFailedAndNeverSendsItAgain)
{
    Run(false);
}

// The connection is cut and the next sign-in is slow to answer "LOGON": a message handed over in
// the meantime waits until the server has signed the session in, instead of going where the
// server ignores it and then counting as possibly delivered when the old session ends.
class SignInAgainTest : public MessageTest {
protected:
    void Run(bool resume)
    {
        SignIn(resume ? std::vector<std::string> {} : std::vector<std::string> { "--refuse-resume", "fresh" });
        ASSERT_TRUE(PumpUntil([&] { return completed.size() == 3; }));
        Control("{\"cmd\": \"faults\", \"delay_commands\": {\"AUTH\": 2.0}}");
        Control("{\"cmd\": \"drop\", \"user\": \"demo\"}");
        ASSERT_TRUE(PumpUntil([&] { return QV_GetVariantLong(kVariantConnectionState) == 40; }, 60));
        const std::string body = Text(200, "while signing in");
        MessageHandle message = Send(kEcho, false, body);
        ASSERT_TRUE(PumpUntil([&] {
            MessageData record = Record(message);
            return record.failed == 1 || record.totalLength2 == static_cast<int32_t>(body.size());
        }, 60));
        ASSERT_TRUE(WaitForState(100, 60));
        MessageData record = Record(message);
        EXPECT_EQ(record.failed, 0);
        EXPECT_EQ(record.totalLength2, 200);
        EXPECT_EQ(ServerCount("echo", body), 1);
        QV_ReleaseMessage(message);
    }
};

TEST_F(SignInAgainTest, AFreshSignInDeliversAMessageHandedOverWhileSigningInOnceAndConfirmsIt)
{
    Run(false);
}

TEST_F(SignInAgainTest, AResumeDeliversAMessageHandedOverWhileSigningInOnceAndConfirmsIt)
{
    Run(true);
}

namespace {

// Goes offline when told that the contact of that id changed: the connection closes while the
// handler that changed it still holds the packet.
struct OfflineOnChange {
    int64_t contactId { 0 };
    int offline { 0 };

    static intptr_t On(void* context, void* parameter)
    {
        auto* self = static_cast<OfflineOnChange*>(context);
        if (self->offline || QV_GetContactID(static_cast<ContactHandle>(parameter)) != self->contactId)
            return 0;
        ++self->offline;
        const OwnedService service(QV_GetPrimaryService());
        int32_t presence = 0;
        QV_CallFunction(ServiceFunctionName(kServiceSetPresenceStatus, service.Get()).c_str(), &presence);
        return 0;
    }
};

}

TEST_F(MessageTest, AMessageFromAStrangerIsTakenWholeWhenItsNameClosesTheConnection)
{
    SignIn();
    ASSERT_TRUE(PumpUntil([&] { return completed.size() == 3; }));
    OfflineOnChange subscriber { 777777 };
    Subscription* watch = QV_EventSubscribe(&OfflineOnChange::On, kEventContactChanged, &subscriber, 0);
    // Header text beyond what the packet keeps room for, so the close frees it.
    const std::string caption = Text(6000, "caption");
    Push("{\"Mesg-Id\": \"777100\", \"Source-Id\": \"777777\", \"name\": \"Stranger\", \"Caption\": \"" + caption
             + "\", \"Content-Type\": \"text/plain\", \"Timestamp\": \"1765490000.5\", \"Last\": \"1\"}",
         "hello");
    ASSERT_TRUE(PumpUntil([&] { return completed.size() == 4; }));
    QV_EventUnsubscribe(watch);
    EXPECT_EQ(subscriber.offline, 1);
    EXPECT_EQ(QV_GetVariantLong(kVariantConnectionState), 0);
    MessageHandle message = completed.back();
    const MessageData record = Record(message);
    EXPECT_EQ(SenderId(message), 777777);
    EXPECT_EQ(BodyOf(message), "hello");
    EXPECT_EQ(std::string(record.caption), caption);
    EXPECT_EQ(std::string(record.contentType), "text/plain");
    EXPECT_EQ(record.timeSeconds, 1765490000);
    EXPECT_EQ(record.timeMicroseconds, 5);
}

TEST_F(MessageTest, UnfinishedMessagesHoldNoMoreThanTheirBoundTheOldestFailingFirst)
{
    SignIn();
    ASSERT_TRUE(PumpUntil([&] { return completed.size() == 3; }));
    const size_t before = created.size();
    // First pieces that never go on, each announcing a message of the longest length allowed:
    // the room they reserve passes the bound with the third.
    const std::string longest = std::to_string(IncomingMessages::kMaxMessageLength);
    for (int id : { 777201, 777202, 777203 })
        Push("{\"Mesg-Id\": \"" + std::to_string(id) + "\", \"Source-Id\": \"1003\", \"Total-Length\": \"" + longest
                 + "\"}",
             "piece");
    ASSERT_TRUE(PumpUntil([&] { return created.size() == before + 3; }));
    PumpFor(100);
    const std::vector<int> failed = { Record(created[before]).failed, Record(created[before + 1]).failed,
        Record(created[before + 2]).failed };
    EXPECT_EQ(failed, (std::vector<int> { 1, 0, 0 }));
    // The failed one's last piece finds nothing; the others still complete.
    for (int id : { 777201, 777202, 777203 })
        Push("{\"Mesg-Id\": \"" + std::to_string(id + 10) + "\", \"Correlation-Id\": \"" + std::to_string(id)
                 + "\", \"Source-Id\": \"1003\", \"Last\": \"1\"}",
             " end");
    ASSERT_TRUE(PumpUntil([&] { return completed.size() == 5; }));
    PumpFor(300);
    EXPECT_EQ(completed.size(), 5u);
    EXPECT_EQ(BodyOf(created[before]), "piece");
    EXPECT_EQ(BodyOf(created[before + 1]), "piece end");
    EXPECT_EQ(BodyOf(created[before + 2]), "piece end");
    EXPECT_EQ(QV_GetVariantLong(kVariantConnectionState), 100);
}
