#include "IncomingMessages.h"

#include <api/Api.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

class IncomingMessagesTest : public testing::Test {
protected:
    void SetUp() override
    {
        QV_API_Cleanup();
        m_completeSub = QV_EventSubscribe(&IncomingMessagesTest::OnComplete, kEventMessagesNewComplete, this, 0);
        alice = QV_CreateContact(nullptr);
        bob = QV_CreateContact(nullptr);
    }
    void TearDown() override
    {
        set.Clear();
        QV_EventUnsubscribe(m_completeSub);
        QV_ReleaseContact(alice);
        QV_ReleaseContact(bob);
        QV_API_Cleanup();
    }

    // The first piece of a message, as the handler stores it, with the set's own reference added.
    MessageHandle Start(ContactHandle sender, int64_t id, const std::string& body, HandleBlock* target = nullptr,
        bool isGroup = false)
    {
        MessageData record {};
        record.size = sizeof(MessageData);
        record.mask = 0xFFFFF7FF;
        record.id = id;
        record.sender = sender;
        record.target = target;
        record.isGroup = isGroup ? 1 : 0;
        record.contentType = "text/plain";
        record.body = body.data();
        record.bodyLength = int32_t(body.size());
        MessageHandle message = QV_CreateMessage(&record);
        set.Add(OwnedMessage(QV_DuplicateMessageHandle(message)));
        return message;
    }

    static MessageData Read(MessageHandle message)
    {
        MessageData record {};
        QV_GetMessageData(message, &record);
        return record;
    }
    static std::string Body(MessageHandle message)
    {
        MessageData record = Read(message);
        return std::string(static_cast<const char*>(record.body), size_t(record.bodyLength));
    }

    static intptr_t OnComplete(void* context, void* parameter)
    {
        static_cast<IncomingMessagesTest*>(context)->completed.push_back(static_cast<MessageHandle>(parameter));
        return 0;
    }

    IncomingMessages set;
    ContactHandle alice { nullptr };
    ContactHandle bob { nullptr };
    std::vector<MessageHandle> completed;

private:
    Subscription* m_completeSub { nullptr };
};

} // namespace

TEST_F(IncomingMessagesTest, PiecesAppendInOrderAndTheLastCompletesOnce)
{
    MessageHandle m = Start(alice, 40000, "abc");
    EXPECT_EQ(QV_GetHandleReferenceCount(m), 2);
    EXPECT_TRUE(set.Continue(alice, 40000, "def", 3, false));
    EXPECT_TRUE(completed.empty());
    EXPECT_TRUE(set.Continue(alice, 40000, "gh", 2, true));
    EXPECT_EQ(Body(m), "abcdefgh");
    EXPECT_EQ(Read(m).complete, 1);
    ASSERT_EQ(completed.size(), 1u);
    EXPECT_EQ(completed[0], m);
    EXPECT_EQ(set.Count(), 0u);
    EXPECT_EQ(QV_GetHandleReferenceCount(m), 1);
    // A piece after the last finds nothing: the body stays whole.
    EXPECT_FALSE(set.Continue(alice, 40000, "zz", 2, true));
    EXPECT_EQ(Body(m), "abcdefgh");
    EXPECT_EQ(completed.size(), 1u);
    QV_ReleaseMessage(m);
}

TEST_F(IncomingMessagesTest, APieceMatchesOnlyItsSendersMessageOfThatId)
{
    MessageHandle fromAlice = Start(alice, 7, "a1");
    MessageHandle fromBob = Start(bob, 7, "b1");
    EXPECT_TRUE(set.Continue(bob, 7, "b2", 2, false));
    EXPECT_FALSE(set.Continue(alice, 8, "xx", 2, true));
    EXPECT_FALSE(set.Continue(nullptr, 7, "xx", 2, true));
    EXPECT_EQ(Body(fromAlice), "a1");
    EXPECT_EQ(Body(fromBob), "b1b2");
    EXPECT_TRUE(set.Contains(alice, 7));
    EXPECT_FALSE(set.Contains(alice, 8));
    EXPECT_EQ(set.Count(), 2u);
    QV_ReleaseMessage(fromAlice);
    QV_ReleaseMessage(fromBob);
}

TEST_F(IncomingMessagesTest, AbortFailsOneMessagePerCallByTargetOrAny)
{
    GroupHandle first = QV_GetGroup(501, 1);
    GroupHandle second = QV_GetGroup(502, 1);
    MessageHandle inFirst = Start(alice, 1, "x", first, true);
    MessageHandle inSecond = Start(alice, 2, "y", second, true);
    MessageHandle fromBob = Start(bob, 3, "z", first, true);

    EXPECT_TRUE(set.Abort(alice, second));
    EXPECT_EQ(Read(inSecond).failed, 1);
    EXPECT_EQ(Read(inFirst).failed, 0);
    EXPECT_FALSE(set.Abort(alice, second));

    EXPECT_TRUE(set.Abort(alice, nullptr));
    EXPECT_EQ(Read(inFirst).failed, 1);
    EXPECT_FALSE(set.Abort(alice, nullptr));
    EXPECT_EQ(Read(fromBob).failed, 0);
    EXPECT_TRUE(completed.empty());
    // An aborted message takes no more pieces.
    EXPECT_FALSE(set.Continue(alice, 1, "more", 4, true));
    EXPECT_EQ(Body(inFirst), "x");
    EXPECT_EQ(set.Count(), 1u);
    EXPECT_EQ(QV_GetHandleReferenceCount(inFirst), 1);

    for (MessageHandle m : { inFirst, inSecond, fromBob })
        QV_ReleaseMessage(m);
    QV_ReleaseGroup(first);
    QV_ReleaseGroup(second);
}

TEST_F(IncomingMessagesTest, ClearAndAddingTwiceKeepReferencesExact)
{
    MessageHandle m = Start(alice, 9, "p");
    set.Add(OwnedMessage(QV_DuplicateMessageHandle(m)));
    EXPECT_EQ(set.Count(), 1u);
    EXPECT_EQ(QV_GetHandleReferenceCount(m), 2);
    set.Clear();
    EXPECT_EQ(QV_GetHandleReferenceCount(m), 1);
    EXPECT_FALSE(set.Continue(alice, 9, "q", 1, true));
    QV_ReleaseMessage(m);
}

TEST_F(IncomingMessagesTest, TheSessionsEndFailsEveryUnfinishedMessageAndRemembersOnlyWholeOnes)
{
    MessageHandle finished = Start(alice, 11, "a");
    MessageHandle cutOff = Start(bob, 12, "b");
    EXPECT_TRUE(set.Continue(alice, 11, "c", 1, true));
    set.FailAll();
    EXPECT_EQ(set.Count(), 0u);
    EXPECT_EQ(Read(cutOff).failed, 1);
    EXPECT_EQ(Read(finished).failed, 0);
    EXPECT_EQ(QV_GetHandleReferenceCount(cutOff), 1);
    // A copy of the whole message sent again is recognised; the cut-off one may still come whole.
    EXPECT_TRUE(set.Remembers(alice, 11));
    EXPECT_FALSE(set.Remembers(bob, 11));
    EXPECT_FALSE(set.Remembers(bob, 12));
    QV_ReleaseMessage(finished);
    QV_ReleaseMessage(cutOff);
}

TEST_F(IncomingMessagesTest, RememberedIdsAreBoundedOldestFirst)
{
    for (int64_t id = 1; id <= 1025; ++id)
        set.Remember(alice, id);
    EXPECT_FALSE(set.Remembers(alice, 1));
    EXPECT_TRUE(set.Remembers(alice, 2));
    EXPECT_TRUE(set.Remembers(alice, 1025));
    // A message taken twice is still known when its older entry goes, and no longer with the newer.
    set.Remember(bob, 7);
    set.Remember(bob, 7);
    for (int64_t id = 1; id <= 1023; ++id)
        set.Remember(alice, id);
    EXPECT_TRUE(set.Remembers(bob, 7));
    EXPECT_TRUE(set.Remembers(alice, 4)) << "remembered again while its older entry went";
    set.Remember(alice, 5000);
    EXPECT_FALSE(set.Remembers(bob, 7));
}

TEST_F(IncomingMessagesTest, RemembersAgreesWithAWalkOfTheLastThousandTaken)
{
    // Ids from a small pool, so that many are taken again while an older entry is still held;
    // some differ only in their high bits, as ids from a server's counter do.
    std::mt19937_64 random(20261214);
    std::vector<int64_t> pool;
    for (int64_t i = 0; i < 700; ++i)
        pool.push_back(i % 2 ? 1000000 + 3 * i : (i << 40) | 5);
    const ContactHandle senders[] = { alice, bob };
    std::deque<std::pair<ContactHandle, int64_t>> taken;
    auto walk = [&](ContactHandle sender, int64_t id) {
        return std::find(taken.begin(), taken.end(), std::make_pair(sender, id)) != taken.end();
    };
    for (int step = 0; step < 4000; ++step) {
        const ContactHandle sender = senders[random() % 2];
        const int64_t id = pool[random() % pool.size()];
        set.Remember(sender, id);
        taken.emplace_back(sender, id);
        if (taken.size() > 1024)
            taken.pop_front();
        for (int probe = 0; probe < 4; ++probe) {
            const ContactHandle who = senders[random() % 2];
            const int64_t what = pool[random() % pool.size()];
            ASSERT_EQ(set.Remembers(who, what), walk(who, what)) << "step " << step << ", id " << what;
        }
    }
}

TEST_F(IncomingMessagesTest, AMessageGrowingPastTheLongestAllowedFailsAndItsLaterPiecesAreDropped)
{
    // A hostile server sends pieces without end: the message stops at the bound, failed.
    const std::string piece(1024 * 1024, 'x');
    MessageHandle m = Start(alice, 21, "a");
    size_t appended = 0;
    while (appended + piece.size() < IncomingMessages::kMaxMessageLength) {
        ASSERT_TRUE(set.Continue(alice, 21, piece.data(), int32_t(piece.size()), false));
        appended += piece.size();
    }
    EXPECT_EQ(Read(m).failed, 0);
    EXPECT_TRUE(set.Continue(alice, 21, piece.data(), int32_t(piece.size()), false));
    EXPECT_EQ(Read(m).failed, 1);
    EXPECT_EQ(size_t(Read(m).bodyLength), 1 + appended) << "the piece past the bound is not appended";
    EXPECT_EQ(set.Count(), 0u);
    EXPECT_EQ(QV_GetHandleReferenceCount(m), 1);
    EXPECT_FALSE(set.Continue(alice, 21, "b", 1, true));
    EXPECT_TRUE(completed.empty());
    EXPECT_FALSE(set.Remembers(alice, 21)) << "a failed message may still arrive whole";
    QV_ReleaseMessage(m);
}

TEST_F(IncomingMessagesTest, FirstPiecesBeyondTheUnfinishedBoundFail)
{
    std::vector<MessageHandle> started;
    for (size_t i = 0; i < IncomingMessages::kMaxUnfinished + 2; ++i)
        started.push_back(Start(alice, int64_t(1000 + i), "p"));
    EXPECT_EQ(set.Count(), IncomingMessages::kMaxUnfinished);
    for (size_t i = 0; i < started.size(); ++i) {
        const bool kept = i < IncomingMessages::kMaxUnfinished;
        EXPECT_EQ(Read(started[i]).failed, kept ? 0 : 1) << i;
        EXPECT_EQ(QV_GetHandleReferenceCount(started[i]), kept ? 2 : 1) << i;
    }
    // A finished message makes room again.
    EXPECT_TRUE(set.Continue(alice, 1000, "q", 1, true));
    MessageHandle later = Start(bob, 5, "r");
    EXPECT_EQ(Read(later).failed, 0);
    EXPECT_EQ(set.Count(), IncomingMessages::kMaxUnfinished);
    set.Clear();
    for (MessageHandle m : started)
        QV_ReleaseMessage(m);
    QV_ReleaseMessage(later);
}

TEST_F(IncomingMessagesTest, MessagesGrowingPastTheBoundTogetherFailTheOldestFirst)
{
    // Three messages of 12 MiB are more than unfinished messages may hold together: the third's
    // growth fails the first, whichever message grows.
    const std::string piece(4 * 1024 * 1024, 'x');
    const size_t twelve = 3 * piece.size();
    ASSERT_GT(3 * twelve, IncomingMessages::kMaxUnfinishedBytes);
    ASSERT_LE(2 * twelve, IncomingMessages::kMaxUnfinishedBytes);
    MessageHandle first = Start(alice, 31, "");
    MessageHandle second = Start(bob, 32, "");
    MessageHandle third = Start(alice, 33, "");
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(set.Continue(alice, 31, piece.data(), int32_t(piece.size()), false));
        ASSERT_TRUE(set.Continue(bob, 32, piece.data(), int32_t(piece.size()), false));
    }
    EXPECT_EQ(set.HeldBytes(), 2 * twelve);
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(set.Continue(alice, 33, piece.data(), int32_t(piece.size()), false));
    EXPECT_EQ(Read(first).failed, 0) << "within the bound";
    ASSERT_TRUE(set.Continue(alice, 33, piece.data(), int32_t(piece.size()), false));
    EXPECT_EQ(Read(first).failed, 1);
    EXPECT_EQ(Read(second).failed, 0);
    EXPECT_EQ(Read(third).failed, 0);
    EXPECT_EQ(set.Count(), 2u);
    EXPECT_EQ(set.HeldBytes(), 2 * twelve);
    EXPECT_EQ(QV_GetHandleReferenceCount(first), 1) << "the set let go of it";
    EXPECT_FALSE(set.Continue(alice, 31, "z", 1, true));
    // The others complete, and what they held goes with them.
    EXPECT_TRUE(set.Continue(bob, 32, "z", 1, true));
    EXPECT_TRUE(set.Continue(alice, 33, "z", 1, true));
    EXPECT_EQ(set.HeldBytes(), 0u);
    EXPECT_EQ(completed, (std::vector<MessageHandle> { second, third }));
    for (MessageHandle m : { first, second, third })
        QV_ReleaseMessage(m);
}
