#include "StoreFixture.h"

#include <api/Names.h>
#include <cstring>

namespace {

class Messages : public StoreFixture { };

MessageHandle MakeMessage(ContactHandle sender, HandleBlock* target, bool isGroup)
{
    MessageData record {};
    record.mask = kMessageMaskSender | kMessageMaskTarget | kMessageMaskIsGroup;
    record.sender = sender;
    record.target = target;
    record.isGroup = isGroup ? 1 : 0;
    return QV_CreateMessage(&record);
}

std::string BodyOf(MessageHandle m)
{
    MessageData record {};
    QV_GetMessageData(m, &record);
    EXPECT_EQ(static_cast<const char*>(record.body)[record.bodyLength], '\0');
    return std::string(static_cast<const char*>(record.body), static_cast<size_t>(record.bodyLength));
}

TEST_F(Messages, EverySetNotifiesAndContinueOnlyWhenSomethingHappens)
{
    MessageData empty {};
    MessageHandle m = QV_CreateMessage(&empty);
    Notifications heard;
    Subscription* sub = QV_MessageSubscribe(&Notifications::Record, m, &heard);
    QV_SetMessageData(m, &empty);
    EXPECT_EQ(heard.Count(), 1u);
    QV_ContinueMessage(m, "ab", 0, 0);
    EXPECT_EQ(heard.Count(), 1u);
    QV_ContinueMessage(m, "ab", 2, 0);
    QV_ContinueMessage(m, "cd", 2, 0);
    EXPECT_EQ(heard.Count(), 3u);
    QV_ContinueMessage(m, "xy", 0, 1);
    EXPECT_EQ(heard.Count(), 4u);
    MessageData read {};
    QV_GetMessageData(m, &read);
    EXPECT_EQ(read.complete, 1);
    EXPECT_EQ(BodyOf(m), "abcd");
    EXPECT_EQ(heard.parameters.back(), m);
    QV_MessageUnsubscribe(sub);
    QV_ReleaseMessage(m);
}

struct BodyCase {
    const char* name;
    const void* body;
    int32_t length;
    std::string stored;
};

class MessageBody : public StoreFixture, public testing::WithParamInterface<BodyCase> { };

TEST_P(MessageBody, IsStoredAsGiven)
{
    const BodyCase& c = GetParam();
    MessageData record {};
    record.mask = kMessageMaskBody;
    record.body = c.body;
    record.bodyLength = c.length;
    MessageHandle m = QV_CreateMessage(&record);
    EXPECT_EQ(BodyOf(m), c.stored);
    QV_ReleaseMessage(m);
}

INSTANTIATE_TEST_SUITE_P(Cases, MessageBody,
    testing::Values(BodyCase { "text_up_to_zero", "hello\0rest", -1, "hello" },
                    BodyCase { "empty", "hello", 0, "" },
                    BodyCase { "binary", "a\0b", 3, std::string("a\0b", 3) },
                    BodyCase { "null_body", nullptr, 5, "" }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Messages, RecordRoundTripsAndBothTotalsShareOneValue)
{
    MessageData record {};
    record.mask = 0xFFFF;
    record.id = 1LL << 40;
    record.contentType = "text/plain";
    record.advertUrl = nullptr;
    record.caption = "cap";
    record.origin = 2;
    record.timeSeconds = 100;
    record.timeMicroseconds = 5;
    record.correctedSeconds = 200;
    record.correctedMicroseconds = 6;
    record.totalLength = 10;
    record.totalLength2 = 20;
    record.failed = 1;
    record.read = 1;
    MessageHandle m = QV_CreateMessage(&record);
    MessageData read {};
    QV_GetMessageData(m, &read);
    EXPECT_EQ(read.id, 1LL << 40);
    EXPECT_EQ(QV_GetMessageID(m), 1LL << 40);
    EXPECT_STREQ(read.contentType, "text/plain");
    EXPECT_STREQ(read.advertUrl, "");
    EXPECT_STREQ(read.caption, "cap");
    EXPECT_EQ(read.totalLength, 20);
    EXPECT_EQ(read.totalLength2, 20);
    EXPECT_EQ(read.timeSeconds, 100);
    EXPECT_EQ(read.correctedSeconds, 200);
    EXPECT_EQ(read.correctedMicroseconds, 6);
    EXPECT_EQ(read.failed, 1);
    EXPECT_EQ(read.read, 1);
    QV_ReleaseMessage(m);

    MessageData stamped {};
    MessageHandle now = QV_CreateMessage(&stamped);
    QV_GetMessageData(now, &read);
    EXPECT_GT(read.timeSeconds, 1600000000);
    EXPECT_EQ(read.timeSeconds, read.correctedSeconds);
    QV_ReleaseMessage(now);
}

TEST_F(Messages, AStampTheRecordDoesNotBringIsTheArrivalTime)
{
    struct Case {
        uint32_t mask;
        bool timeGiven;
        bool correctedGiven;
    };
    const Case cases[] = {
        { 0, false, false },
        { kMessageMaskTime, true, false },
        { kMessageMaskCorrectedTime, false, true },
        { kMessageMaskTime | kMessageMaskCorrectedTime, true, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mask);
        MessageData record {};
        record.mask = c.mask;
        record.timeSeconds = 100;
        record.timeMicroseconds = 5;
        record.correctedSeconds = 200;
        record.correctedMicroseconds = 6;
        MessageHandle m = QV_CreateMessage(&record);
        MessageData read {};
        QV_GetMessageData(m, &read);
        if (c.timeGiven) {
            EXPECT_EQ(read.timeSeconds, 100);
            EXPECT_EQ(read.timeMicroseconds, 5);
        } else
            EXPECT_GT(read.timeSeconds, 1600000000);
        if (c.correctedGiven) {
            EXPECT_EQ(read.correctedSeconds, 200);
            EXPECT_EQ(read.correctedMicroseconds, 6);
        } else
            EXPECT_GT(read.correctedSeconds, 1600000000);
        QV_ReleaseMessage(m);
    }
    MessageHandle bare = QV_CreateMessage(nullptr);
    MessageData read {};
    QV_GetMessageData(bare, &read);
    EXPECT_GT(read.timeSeconds, 1600000000);
    EXPECT_EQ(read.timeSeconds, read.correctedSeconds);
    QV_ReleaseMessage(bare);
}

TEST_F(Messages, HugeDeclaredTotalLengthIsOnlyAHint)
{
    MessageData record {};
    record.mask = kMessageMaskOrigin | kMessageMaskTotalLength;
    record.origin = 1;
    record.totalLength = 2000000000;
    MessageHandle m = QV_CreateMessage(&record);
    QV_ContinueMessage(m, "first", 5, 0);
    record.totalLength = -5;
    QV_SetMessageData(m, &record);
    QV_ContinueMessage(m, "second", 6, 1);
    EXPECT_EQ(BodyOf(m), "firstsecond");
    MessageData read {};
    QV_GetMessageData(m, &read);
    EXPECT_EQ(read.totalLength, -5);
    QV_ReleaseMessage(m);
}

TEST_F(Messages, LastReleaseGivesBackSenderAndTargetAsTheirKinds)
{
    ContactHandle sender = QV_CreateContact(nullptr);
    GroupData g {};
    GroupHandle group = QV_CreateGroup(&g);
    MessageHandle m = MakeMessage(sender, group, true);
    EXPECT_EQ(QV_GetHandleReferenceCount(sender), 2);
    EXPECT_EQ(QV_GetHandleReferenceCount(group), 2);
    // The flag alone changing later must not change how the held target is given back.
    MessageData flag {};
    flag.mask = kMessageMaskIsGroup;
    QV_SetMessageData(m, &flag);
    // A second target releases the first.
    ContactHandle other = QV_CreateContact(nullptr);
    MessageData retarget {};
    retarget.mask = kMessageMaskTarget;
    retarget.target = other;
    QV_SetMessageData(m, &retarget);
    EXPECT_EQ(QV_GetHandleReferenceCount(group), 1);
    EXPECT_EQ(QV_GetHandleReferenceCount(other), 2);
    QV_ReleaseMessage(m);
    EXPECT_EQ(QV_GetHandleReferenceCount(sender), 1);
    EXPECT_EQ(QV_GetHandleReferenceCount(other), 1);
    QV_ReleaseContact(sender);
    QV_ReleaseContact(other);
    QV_ReleaseGroup(group);
}

// The outgoing sender of the messaging plug-in: keeps what it is handed.
struct OutgoingSender {
    std::vector<MessageHandle> kept;
    static intptr_t Take(void* context, void* parameter)
    {
        static_cast<OutgoingSender*>(context)->kept.push_back(QV_DuplicateMessageHandle(static_cast<MessageHandle>(parameter)));
        return 0;
    }
};

TEST_F(Messages, SendMessageHandsTheMessageToTheOutgoingSender)
{
    ContactHandle to = QV_CreateContact(nullptr);
    OutgoingSender plugin;
    Subscription* sub = QV_EventSubscribe(&OutgoingSender::Take, kEventMessagesNewOutgoing, &plugin, 0);
    int32_t luid = QV_GetLUID();

    QV_SendMessage(to, 0, "text/plain", "hi", 0, 0, nullptr);
    ASSERT_EQ(plugin.kept.size(), 1u);
    EXPECT_EQ(QV_GetHandleReferenceCount(plugin.kept[0]), 1);
    MessageData read {};
    QV_GetMessageData(plugin.kept[0], &read);
    EXPECT_EQ(read.id, luid + 1);
    EXPECT_EQ(read.target, to);
    EXPECT_EQ(read.bodyLength, 0);
    EXPECT_STREQ(read.contentType, "text/plain");

    MessageHandle mine = nullptr;
    QV_SendMessage(to, 0, "text/plain", "hi", 2, 1, &mine);
    ASSERT_EQ(plugin.kept.size(), 2u);
    EXPECT_EQ(mine, plugin.kept[1]);
    EXPECT_EQ(QV_GetHandleReferenceCount(mine), 2);
    EXPECT_EQ(BodyOf(mine), "hi");
    EXPECT_EQ(QV_SendMessageEx(mine), 1);
    EXPECT_EQ(QV_GetHandleReferenceCount(mine), 3);
    QV_ReleaseMessage(mine);
    for (MessageHandle m : plugin.kept)
        QV_ReleaseMessage(m);
    QV_EventUnsubscribe(sub);
    QV_ReleaseContact(to);
}

class Unread : public StoreFixture {
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        alice = QV_CreateContact(nullptr);
        bob = QV_CreateContact(nullptr);
        GroupData record {};
        room = QV_CreateGroup(&record);
    }
    void TearDown() override
    {
        QV_PruneMessages();
        QV_ReleaseContact(alice);
        QV_ReleaseContact(bob);
        QV_ReleaseGroup(room);
        StoreFixture::TearDown();
    }
    MessageHandle AddUnread(ContactHandle from, GroupHandle group)
    {
        MessageHandle m = MakeMessage(from, group ? group : nullptr, group != nullptr);
        QV_UnreadMessageAdd(m);
        QV_ReleaseMessage(m);
        return m;
    }
    static int32_t Published() { return QV_GetVariantLong(kVariantUnreadCount); }

    ContactHandle alice { nullptr };
    ContactHandle bob { nullptr };
    GroupHandle room { nullptr };
};

TEST_F(Unread, TakingAGroupsMessagesMarksThemReadAndRecountsTheTotal)
{
    MessageHandle first = AddUnread(alice, room);
    MessageHandle second = AddUnread(bob, room);
    AddUnread(alice, nullptr);
    EXPECT_EQ(Published(), 3);
    EXPECT_EQ(QV_GetUnreadMessageCount(room, 1), 2);
    EXPECT_EQ(QV_GetUnreadMessageCount(alice, 0), 1);
    EXPECT_EQ(QV_GetUnreadMessageCount(bob, 0), 0);

    GroupHandle groups[2] = {};
    uint32_t n = 2;
    QV_GetUnreadGroups(groups, &n);
    EXPECT_EQ(n, 1u);
    EXPECT_EQ(groups[0], room);
    ContactHandle contacts[2] = {};
    n = 2;
    QV_GetUnreadContacts(contacts, &n);
    EXPECT_EQ(n, 1u);
    EXPECT_EQ(contacts[0], alice);

    Notifications heard;
    Subscription* sub = QV_MessageSubscribe(&Notifications::Record, first, &heard);
    MessageHandle taken[2] = {};
    n = 2;
    QV_GetUnreadMessageHandles(room, 1, taken, &n, 1);
    ASSERT_EQ(n, 2u);
    EXPECT_EQ(taken[0], first);
    EXPECT_EQ(taken[1], second);
    EXPECT_EQ(heard.Count(), 1u);
    MessageData read {};
    QV_GetMessageData(second, &read);
    EXPECT_EQ(read.read, 1);
    EXPECT_EQ(QV_GetHandleReferenceCount(first), 1);
    EXPECT_EQ(Published(), 1);
    EXPECT_EQ(QV_GetUnreadMessageCount(room, 1), 0);
    QV_MessageUnsubscribe(sub);
    for (MessageHandle m : taken)
        QV_ReleaseMessage(m);
}

TEST_F(Unread, TakingWithoutRemovalLeavesThemListedAndCounted)
{
    MessageHandle m = AddUnread(alice, nullptr);
    MessageHandle out[1] = {};
    uint32_t n = 1;
    QV_GetUnreadMessageHandles(alice, 0, out, &n, 0);
    EXPECT_EQ(n, 1u);
    EXPECT_EQ(out[0], m);
    EXPECT_EQ(QV_GetHandleReferenceCount(m), 1);
    EXPECT_EQ(QV_GetUnreadMessageCount(alice, 0), 1);
    EXPECT_EQ(Published(), 1);
}

TEST_F(Unread, MessagesBeyondTheCallersRoomAreNotLeaked)
{
    MessageHandle kept = MakeMessage(alice, nullptr, false);
    QV_UnreadMessageAdd(kept);
    AddUnread(alice, nullptr);
    AddUnread(alice, nullptr);
    MessageHandle out[1] = {};
    uint32_t n = 1;
    QV_GetUnreadMessageHandles(alice, 0, out, &n, 1);
    EXPECT_EQ(n, 1u);
    EXPECT_EQ(out[0], kept);
    EXPECT_EQ(QV_GetHandleReferenceCount(kept), 2); // ours and the caller's
    EXPECT_EQ(Published(), 0);
    QV_ReleaseMessage(out[0]);
    QV_ReleaseMessage(kept);
}

TEST_F(Unread, CountsAcrossPruning)
{
    MessageHandle twice = MakeMessage(bob, nullptr, false);
    QV_UnreadMessageAdd(twice);
    QV_UnreadMessageAdd(twice);
    AddUnread(alice, room);
    EXPECT_EQ(QV_GetUnreadMessageCount(bob, 0), 2);
    EXPECT_EQ(QV_GetHandleReferenceCount(twice), 3);
    EXPECT_EQ(Published(), 3);

    QV_PruneMessages();
    EXPECT_EQ(Published(), 0);
    EXPECT_EQ(QV_GetHandleReferenceCount(twice), 1);
    uint32_t n = 4;
    GroupHandle groups[4] = {};
    QV_GetUnreadGroups(groups, &n);
    EXPECT_EQ(n, 0u);
    n = 4;
    ContactHandle contacts[4] = {};
    QV_GetUnreadContacts(contacts, &n);
    EXPECT_EQ(n, 0u);

    // Counting starts again from the emptied lists.
    QV_UnreadMessageAdd(twice);
    EXPECT_EQ(Published(), 1);
    EXPECT_EQ(QV_GetUnreadMessageCount(bob, 0), 1);
    QV_Cleanup_User();
    EXPECT_EQ(Published(), 0);
    EXPECT_EQ(QV_GetHandleReferenceCount(twice), 1);
    QV_ReleaseMessage(twice);
}

}
