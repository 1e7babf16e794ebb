// The "MESG" handler on a session of the test process, packets handed straight to it: origins,
// unread counting, time stamps, nicknames, targets and what it drops.
#include "MessageCommands.h"
#include "Session.h"
#include "TestSession.h"

#include "../../common/tests/TestDevice.h"

#include <api/Api.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class MesgHandlerTest : public testdevice::DeviceTest {
protected:
    void SetUp() override
    {
        DeviceTest::SetUp();
        QV_API_Cleanup();
        m_newSub = QV_EventSubscribe(&MesgHandlerTest::OnNew, kEventMessagesNew, this, 0);
        m_completeSub = QV_EventSubscribe(&MesgHandlerTest::OnComplete, kEventMessagesNewComplete, this, 0);
        session = &testSession.Start();
        session->SetSubId(1001);
    }

    void TearDown() override
    {
        for (MessageHandle message : created)
            QV_ReleaseMessage(message);
        testSession.Stop();
        QV_EventUnsubscribe(m_completeSub);
        QV_EventUnsubscribe(m_newSub);
        QV_API_Cleanup();
    }

    // A "MESG" from contact 1003 with these headers (name, value) and body.
    void Receive(std::vector<std::pair<std::string, std::string>> headers, const std::string& body = "x")
    {
        Packet packet("MESG");
        packet.SetHeader("Source-Id", "1003");
        for (auto& [name, value] : headers)
            packet.SetHeader(name, value);
        packet.SetBody(body);
        EXPECT_EQ(OnMesg(*session, packet), 1);
    }

    static MessageData Record(MessageHandle message)
    {
        MessageData record {};
        record.size = sizeof record;
        QV_GetMessageData(message, &record);
        return record;
    }

    TestSession testSession;
    Session* session { nullptr };
    std::vector<MessageHandle> created;
    size_t completions { 0 };
    bool markRead { false };

private:
    static intptr_t OnNew(void* context, void* parameter)
    {
        auto* self = static_cast<MesgHandlerTest*>(context);
        auto* message = static_cast<MessageHandle>(parameter);
        self->created.push_back(QV_DuplicateMessageHandle(message));
        if (self->markRead) {
            MessageData read {};
            read.size = sizeof read;
            read.mask = kMessageMaskRead;
            read.read = 1;
            QV_SetMessageData(message, &read);
        }
        return 0;
    }

    static intptr_t OnComplete(void* context, void*)
    {
        ++static_cast<MesgHandlerTest*>(context)->completions;
        return 0;
    }

    Subscription* m_newSub { nullptr };
    Subscription* m_completeSub { nullptr };
};

}

TEST_F(MesgHandlerTest, OriginAndUnreadCountFollowTheStateAndTheHeaders)
{
    struct Case {
        const char* name;
        int32_t state;
        bool history;
        bool readBySubscriber;
        int32_t origin;
        int32_t unreadAdded;
    };
    const Case cases[] = {
        { "live", 100, false, false, 1, 1 },
        { "history", 100, true, false, 3, 0 },
        { "during sign-in, even from history", 70, true, false, 2, 1 },
        { "read by an open chat", 100, false, true, 1, 0 },
    };
    int64_t id = 500;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QV_SetVariantLong(kVariantConnectionState, c.state);
        markRead = c.readBySubscriber;
        const int32_t unread = QV_GetVariantLong(kVariantUnreadCount);
        std::vector<std::pair<std::string, std::string>> headers { { "Mesg-Id", std::to_string(++id) }, { "Last", "1" } };
        if (c.history)
            headers.emplace_back("Hist", "1");
        Receive(headers);
        ASSERT_FALSE(created.empty());
        EXPECT_EQ(Record(created.back()).origin, c.origin);
        EXPECT_EQ(QV_GetVariantLong(kVariantUnreadCount), unread + c.unreadAdded);
    }
}

TEST_F(MesgHandlerTest, TimeStampsAreSecondsAndMicrosecondsCorrectedByTheServersDelta)
{
    session->SetServerTimeDelta({ 100, 700000 });
    struct Case {
        const char* stamp;
        PacketTime time;
        PacketTime corrected;
    };
    const Case cases[] = {
        { "1300000000.5", { 1300000000, 5 }, { 1299999899, 300005 } },
        { "1300000000.900000", { 1300000000, 900000 }, { 1299999900, 200000 } },
        { "", { 0, 0 }, { 0, 0 } },
        { "soon", { 0, 0 }, { 0, 0 } },
    };
    int64_t id = 600;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stamp);
        Receive({ { "Mesg-Id", std::to_string(++id) }, { "Timestamp", c.stamp }, { "Last", "1" } });
        MessageData record = Record(created.back());
        EXPECT_EQ((PacketTime { record.timeSeconds, record.timeMicroseconds }), c.time);
        EXPECT_EQ((PacketTime { record.correctedSeconds, record.correctedMicroseconds }), c.corrected);
    }
}

TEST_F(MesgHandlerTest, AnyLastCompletesAndPiecesJoinTheirFirst)
{
    Receive({ { "Mesg-Id", "700" }, { "Last", "0" } }, "whole");
    EXPECT_EQ(Record(created.back()).complete, 1);
    EXPECT_EQ(completions, 1u);

    Receive({ { "Mesg-Id", "701" }, { "Total-Length", "2000000000" } }, "ab");
    EXPECT_EQ(completions, 1u);
    // A piece naming the first from another sender, and one naming an unknown first: dropped.
    Packet stranger("MESG");
    stranger.SetHeader("Source-Id", "1005");
    stranger.SetHeader("Correlation-Id", "701");
    stranger.SetBody("zz");
    OnMesg(*session, stranger);
    Receive({ { "Mesg-Id", "702" }, { "Correlation-Id", "999" }, { "Last", "1" } }, "zz");
    Receive({ { "Mesg-Id", "703" }, { "Correlation-Id", "701" }, { "Last", "1" } }, "cd");
    ASSERT_EQ(created.size(), 2u);
    MessageData record = Record(created.back());
    EXPECT_EQ(std::string(static_cast<const char*>(record.body), size_t(record.bodyLength)), "abcd");
    EXPECT_EQ(record.complete, 1);
    EXPECT_EQ(completions, 2u);
    EXPECT_EQ(session->Incoming().Count(), 0u);
}

TEST_F(MesgHandlerTest, TargetsNicknamesAndDroppedSenders)
{
    // To a group nobody knew: the group is made.
    Receive({ { "Mesg-Id", "800" }, { "Target-Id", "5123" }, { "name", "Bobby" }, { "Last", "1" } });
    MessageData group = Record(created.back());
    EXPECT_EQ(group.isGroup, 1);
    EXPECT_EQ(QV_GetGroupID(static_cast<GroupHandle>(group.target)), 5123);
    ContactData sender {};
    sender.size = sizeof sender;
    QV_GetContactData(group.sender, &sender);
    EXPECT_EQ(sender.id, 1003);
    EXPECT_STREQ(sender.nickname, "Bobby");

    // A private message is to the user's own contact.
    Receive({ { "Mesg-Id", "801" }, { "Last", "1" } });
    ContactData target {};
    target.size = sizeof target;
    QV_GetContactData(static_cast<ContactHandle>(Record(created.back()).target), &target);
    EXPECT_EQ(target.id, 1001);

    // Through a bridge nobody knows: no sender, nothing stored.
    const size_t before = created.size();
    Receive({ { "Mesg-Id", "802" }, { "Bridge-Id", "77" }, { "Source-Username", "far" }, { "Last", "1" } });
    EXPECT_EQ(created.size(), before);
}
