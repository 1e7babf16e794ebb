// What an answer to one piece of an outgoing message does to the message and its tracker,
// without a connection: the sender tracks the message but its session is offline.
#include "MessagePieceRequest.h"
#include "MessageSender.h"
#include "MessageTracker.h"
#include "TestSession.h"

#include <api/Api.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class MessagePieceRequestTest : public testing::Test {
protected:
    void SetUp() override
    {
        QV_API_Cleanup();
        m_newSub = QV_EventSubscribe(&MessagePieceRequestTest::OnNew, kEventMessagesNew, this, 0);
        ContactData record {};
        record.size = sizeof record;
        record.mask = kContactMaskId;
        record.id = 1003;
        bob = QV_CreateContact(&record);
        m_sender = std::make_unique<MessageSender>(m_session.Start());
    }

    void TearDown() override
    {
        m_sender.reset();
        m_session.Stop();
        for (MessageHandle message : events)
            QV_ReleaseMessage(message);
        QV_EventUnsubscribe(m_newSub);
        QV_ReleaseMessage(message);
        QV_ReleaseContact(bob);
        QV_API_Cleanup();
    }

    // A complete outgoing message of that length, followed by the sender.
    void Outgoing(int32_t length, bool group = false)
    {
        body.assign(static_cast<size_t>(length), 'x');
        GroupHandle room = group ? QV_GetGroup(5001, 1) : nullptr;
        QV_SendMessage(group ? static_cast<HandleBlock*>(room) : bob, group ? 1 : 0, "text/plain", body.data(), length, 1,
                       &message);
        if (room)
            QV_ReleaseGroup(room);
    }

    // A piece as the tracker cuts it: the first carries the message's id, a later one a new id and
    // the message's id as its correlation.
    MessagePieceRequest Piece(size_t offset, size_t length)
    {
        Packet packet("MESG");
        const int32_t id = static_cast<int32_t>(Record().id);
        if (offset == 0)
            packet.SetHeaderInt("Mesg-Id", id);
        else {
            packet.SetHeaderInt("Mesg-Id", QV_GetLUID());
            packet.SetHeaderInt("Correlation-Id", id);
        }
        packet.SetBody(body.substr(offset, length));
        return MessagePieceRequest(packet, message, m_sender->Tracker(message));
    }

    MessageData Record() const
    {
        MessageData record {};
        record.size = sizeof record;
        QV_GetMessageData(message, &record);
        return record;
    }

    MessageSender& Sender() { return *m_sender; }

    ContactHandle bob { nullptr };
    MessageHandle message { nullptr };
    std::string body;
    std::vector<MessageHandle> events;

private:
    static intptr_t OnNew(void* context, void* parameter)
    {
        static_cast<MessagePieceRequestTest*>(context)->events.push_back(
            QV_DuplicateMessageHandle(static_cast<MessageHandle>(parameter)));
        return 0;
    }

    Subscription* m_newSub { nullptr };
    TestSession m_session;
    std::unique_ptr<MessageSender> m_sender;
};

TEST_F(MessagePieceRequestTest, ConfirmedPiecesAddUpAndTheLastEndsTheTracking)
{
    Outgoing(700);
    ASSERT_EQ(Sender().TrackerCount(), 1u);
    MessagePieceRequest first = Piece(0, 512);
    MessagePieceRequest last = Piece(512, 188);
    EXPECT_TRUE(first.OnResult(4, ""));
    EXPECT_EQ(Record().totalLength2, 512);
    EXPECT_EQ(Sender().TrackerCount(), 1u);
    EXPECT_TRUE(last.OnResult(4, ""));
    EXPECT_EQ(Record().totalLength2, 700);
    EXPECT_EQ(Record().failed, 0);
    EXPECT_EQ(Sender().TrackerCount(), 0u);
}

TEST_F(MessagePieceRequestTest, AFirstPieceThatNeverLeftStartsTheMessageAgainUnderANewId)
{
    Outgoing(100);
    const int64_t before = Record().id;
    MessagePieceRequest piece = Piece(0, 100);
    EXPECT_TRUE(piece.OnResult(kRequestNotConnected, nullptr));
    EXPECT_NE(Record().id, before);
    EXPECT_EQ(Record().failed, 0);
    EXPECT_EQ(Sender().TrackerCount(), 1u);
}

TEST_F(MessagePieceRequestTest, APieceThatMayHaveReachedTheServerFailsTheMessageInsteadOfRepeatingIt)
{
    struct Case {
        const char* name;
        size_t offset;
        bool written;
    };
    const Case cases[] = {
        { "first piece written", 0, true },
        { "later piece written", 512, true },
        // Its first piece left: starting again would send those bytes a second time.
        { "later piece never written", 512, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Outgoing(900);
        const int64_t id = Record().id;
        MessagePieceRequest piece = Piece(c.offset, 100);
        if (c.written)
            piece.MarkWritten();
        EXPECT_TRUE(piece.OnResult(kRequestNotConnected, nullptr));
        EXPECT_EQ(Record().failed, 1);
        EXPECT_EQ(Record().id, id);
        EXPECT_EQ(Sender().TrackerCount(), 0u);
        EXPECT_TRUE(events.empty());
        QV_ReleaseMessage(message);
        message = nullptr;
    }
}

TEST_F(MessagePieceRequestTest, RefusalsFailOnceAndExplainAPrivateRefusal)
{
    struct Case {
        int64_t code;
        bool group;
        size_t eventMessages;
    };
    const Case cases[] = { { 13, false, 1 }, { 13, true, 0 }, { 2, false, 0 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "code " << c.code << (c.group ? " group" : " private"));
        for (MessageHandle event : events)
            QV_ReleaseMessage(event);
        events.clear();
        Outgoing(900, c.group);
        MessagePieceRequest first = Piece(0, 512);
        MessagePieceRequest second = Piece(512, 388);
        EXPECT_TRUE(first.OnResult(c.code, ""));
        EXPECT_TRUE(second.OnResult(c.code, ""));
        EXPECT_EQ(Record().failed, 1);
        ASSERT_EQ(events.size(), c.eventMessages);
        if (c.eventMessages) {
            MessageData event {};
            event.size = sizeof event;
            QV_GetMessageData(events[0], &event);
            EXPECT_STREQ(event.contentType, "morvanta/x-event");
            EXPECT_EQ(event.sender, bob);
            EXPECT_EQ(event.complete, 1);
            EXPECT_EQ(std::string(static_cast<const char*>(event.body), size_t(event.bodyLength)),
                      "not allowed to send private messages to this person");
        }
        QV_ReleaseMessage(message);
        message = nullptr;
    }
}

TEST_F(MessagePieceRequestTest, AnAnswerToAnAttemptGivenUpChangesNothing)
{
    Outgoing(100);
    MessagePieceRequest stale = Piece(0, 100);
    Sender().Tracker(message).lock()->Restart();
    EXPECT_TRUE(stale.OnResult(4, ""));
    EXPECT_TRUE(stale.OnResult(13, ""));
    EXPECT_EQ(Record().totalLength2, 0);
    EXPECT_EQ(Record().failed, 0);
    EXPECT_TRUE(events.empty());
}

}
