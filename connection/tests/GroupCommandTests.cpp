// "GROUP ADMIN" and "GROUP UPDATE" handed straight to a session of the test process: the member
// map, the event lines they post (byte for byte), the messages a kick or a leave cuts off, and
// the user's own leave.
#include "GroupCommands.h"
#include "MessageCommands.h"
#include "Session.h"
#include "StoreViews.h"
#include "TestSession.h"

#include "../../common/tests/TestDevice.h"

#include <api/Api.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr int64_t kGroup = 5001;
constexpr int64_t kOtherGroup = 5002;
constexpr uint64_t kUser = 1001;
constexpr uint64_t kBob = 1003;

struct Posted {
    std::string contentType;
    std::string body;
    int64_t sender;
    int64_t group;
    bool complete;
    bool unread;
};

class GroupCommandTest : public testdevice::DeviceTest {
protected:
    void SetUp() override
    {
        DeviceTest::SetUp();
        QV_API_Cleanup();
        m_complete = QV_EventSubscribe(&GroupCommandTest::OnComplete, kEventMessagesNewComplete, this, 0);
        m_new = QV_EventSubscribe(&GroupCommandTest::OnNew, kEventMessagesNew, this, 0);
        session = &testSession.Start();
        session->SetSubId(kUser);
        for (int64_t id : { kGroup, kOtherGroup }) {
            const OwnedGroup group(QV_GetGroup(id, 1));
            for (uint64_t member : { kUser, kBob })
                QV_AddGroupMember(group.Get(), session->Contacts().ForId(member).Get());
        }
        SetNames(kBob, "Bob", "");
    }

    void TearDown() override
    {
        lastNew.Reset();
        testSession.Stop();
        QV_EventUnsubscribe(m_new);
        QV_EventUnsubscribe(m_complete);
        QV_API_Cleanup();
    }

    void SetNames(uint64_t id, const char* nickname, const char* custom)
    {
        ContactData record {};
        record.size = sizeof record;
        record.mask = kContactMaskNickname | kContactMaskCustomNickname;
        record.nickname = nickname;
        record.customNickname = custom;
        QV_SetContactData(session->Contacts().ForId(id).Get(), &record, 1);
    }

    void Admin(uint64_t target, int32_t action, int64_t group = kGroup)
    {
        Packet packet("GROUP ADMIN");
        packet.SetHeader("group-id", std::to_string(group));
        packet.SetHeader("Target-ID", std::to_string(target));
        packet.SetHeader("SOURCE-ID", std::to_string(kUser));
        packet.SetHeaderInt("Action", action);
        EXPECT_EQ(OnGroupAdmin(*session, packet), 1);
    }

    void Update(const std::vector<std::pair<const char*, std::string>>& entries)
    {
        const OwnedDataMap map = OwnedDataMap::New();
        for (const auto& [key, value] : entries)
            QV_SetDataMapEntry(map.Get(), key, value.data(), static_cast<int32_t>(value.size()));
        std::string body(static_cast<size_t>(QV_EncodeDataMap(map.Get(), nullptr)), '\0');
        QV_EncodeDataMap(map.Get(), body.data());
        Packet packet("GROUP UPDATE");
        packet.SetBody(body);
        EXPECT_EQ(OnGroupUpdate(*session, packet), 1);
    }

    // The first piece of a message from Bob into the group, its last piece still to come.
    MessageHandle StartMessage(int64_t group)
    {
        Packet packet("MESG");
        packet.SetHeader("Source-Id", std::to_string(kBob));
        packet.SetHeader("Target-Id", std::to_string(group));
        packet.SetHeaderInt("Mesg-Id", static_cast<int32_t>(900 + group));
        packet.SetBody("first piece");
        OnMesg(*session, packet);
        return lastNew.Release();
    }

    static bool Failed(MessageHandle message)
    {
        MessageData record {};
        record.size = sizeof record;
        QV_GetMessageData(message, &record);
        return record.failed != 0;
    }

    static std::string AdminBody(int32_t action, uint64_t id, const std::string& name)
    {
        std::string body;
        for (int i = 0; i < 4; ++i)
            body += static_cast<char>(static_cast<uint32_t>(action) >> (8 * i));
        for (int i = 0; i < 8; ++i)
            body += static_cast<char>(id >> (8 * i));
        return body + name;
    }

    TestSession testSession;
    Session* session { nullptr };
    std::vector<Posted> posted;
    OwnedMessage lastNew;

private:
    static intptr_t OnNew(void* context, void* parameter)
    {
        static_cast<GroupCommandTest*>(context)->lastNew.Reset(QV_DuplicateMessageHandle(static_cast<MessageHandle>(parameter)));
        return 0;
    }

    static intptr_t OnComplete(void* context, void* parameter)
    {
        auto* message = static_cast<MessageHandle>(parameter);
        MessageData record {};
        record.size = sizeof record;
        QV_GetMessageData(message, &record);
        const std::string body(static_cast<const char*>(record.body), static_cast<size_t>(record.bodyLength));
        static_cast<GroupCommandTest*>(context)->posted.push_back(
            { record.contentType ? record.contentType : "", body, QV_GetContactID(record.sender),
              record.isGroup ? QV_GetGroupID(static_cast<GroupHandle>(record.target)) : -1, record.complete != 0,
              QV_GetUnreadMessageCount(record.target, record.isGroup) > 0 });
        return 0;
    }
    Subscription* m_complete { nullptr };
    Subscription* m_new { nullptr };
};

TEST_F(GroupCommandTest, EachAdminActionSetsTheMemberAndPostsItsLine)
{
    struct Case {
        int32_t action;
        const char* custom;
        const char* shown;
    };
    const Case cases[] = {
        { kGroupActionAdmin, "", "Bob" }, { kGroupActionModerator, "Bobby", "Bobby" },
        { kGroupActionSilence, "", "Bob" }, { kGroupActionBan, "", "Bob" }, { kGroupActionKick, "B.", "B." },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        posted.clear();
        SetNames(kBob, "Bob", c.custom);
        Admin(kBob, c.action);
        EXPECT_EQ(GroupMembers(kGroup)[kBob], c.action);
        ASSERT_EQ(posted.size(), 1u);
        EXPECT_EQ(posted[0].contentType, "morvanta/x-admin");
        EXPECT_EQ(posted[0].body, AdminBody(c.action, kBob, c.shown));
        EXPECT_EQ(posted[0].sender, static_cast<int64_t>(kUser));
        EXPECT_EQ(posted[0].group, kGroup);
        EXPECT_TRUE(posted[0].complete);
        EXPECT_TRUE(posted[0].unread);
    }
    // An unknown group is made for the action.
    Admin(kBob, kGroupActionAdmin, 6001);
    EXPECT_EQ(GroupMembers(6001), (std::map<int64_t, int32_t> { { kBob, kGroupActionAdmin } }));
}

TEST_F(GroupCommandTest, AKickFailsTheMemberMessageStillArrivingInThatGroupOnly)
{
    MessageHandle here = StartMessage(kGroup);
    MessageHandle there = StartMessage(kOtherGroup);
    ASSERT_NE(here, nullptr);
    ASSERT_NE(there, nullptr);
    Admin(kBob, kGroupActionAdmin);
    EXPECT_FALSE(Failed(here));
    Admin(kBob, kGroupActionKick);
    EXPECT_TRUE(Failed(here));
    EXPECT_FALSE(Failed(there));
    // A leave cuts the other one off.
    Update({ { "Group-Id", std::to_string(kOtherGroup) }, { "Type", "1" }, { "Contact-Id", std::to_string(kBob) } });
    EXPECT_TRUE(Failed(there));
    QV_ReleaseMessage(here);
    QV_ReleaseMessage(there);
}

TEST_F(GroupCommandTest, JoinsAndLeavesChangeMembersAndPostLinesOnlyWithGroupTraffic)
{
    struct Case {
        const char* name;
        bool traffic;
        uint64_t member;
        const char* type;
        bool bannedBefore;
        std::vector<std::string> lines;
        bool listedAfter;
    };
    const std::string joined("\0\0\0\0", 4), left("\1\0\0\0", 4);
    const Case cases[] = {
        { "JoinShown", true, 1005, "0", false, { joined }, true },
        { "JoinQuiet", false, 1005, "0", false, {}, true },
        { "LeaveShown", true, kBob, "1", false, { left }, false },
        { "LeaveQuiet", false, kBob, "1", false, {}, false },
        { "BannedLeaveStaysListed", true, kBob, "1", true, {}, true },
        { "OwnJoinShowsNothing", true, kUser, "0", false, {}, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QV_SetSettingLong("Display/GroupTraffic", c.traffic ? 1 : 0);
        if (c.bannedBefore)
            Admin(c.member, kGroupActionBan);
        posted.clear();
        Update({ { "Group-Id", std::to_string(kGroup) }, { "Type", c.type }, { "Contact-Id", std::to_string(c.member) } });
        std::vector<std::string> lines;
        for (const Posted& p : posted) {
            EXPECT_EQ(p.contentType, "morvanta/x-group");
            EXPECT_EQ(p.sender, static_cast<int64_t>(c.member));
            lines.push_back(p.body);
        }
        EXPECT_EQ(lines, c.lines);
        EXPECT_EQ(GroupMembers(kGroup).count(static_cast<int64_t>(c.member)), c.listedAfter ? 1u : 0u);
        if (c.bannedBefore) {
            EXPECT_EQ(GroupMembers(kGroup)[static_cast<int64_t>(c.member)], kGroupActionBan);
        }
        // Put back for the next case.
        const OwnedGroup group(QV_GetGroup(kGroup, 0));
        QV_AddGroupMember(group.Get(), session->Contacts().ForId(kBob).Get());
    }
}

TEST_F(GroupCommandTest, NameAndDescriptionChangeAndTheUsersOwnLeaveDeletesTheGroup)
{
    Update({ { "Group-Id", std::to_string(kGroup) }, { "Name", "Renamed" }, { "Desc", "New words" } });
    GroupData record {};
    record.size = sizeof record;
    QV_GetGroupData(OwnedGroup(QV_GetGroup(kGroup, 0)).Get(), &record);
    EXPECT_STREQ(record.name, "Renamed");
    EXPECT_STREQ(record.description, "New words");
    // An unknown group is not made.
    Update({ { "Group-Id", "7777" }, { "Name", "Ghost" } });
    EXPECT_FALSE(GroupKnown(7777));
    QV_SetSettingLong("Display/GroupTraffic", 1);
    Update({ { "Group-Id", std::to_string(kGroup) }, { "Type", "1" }, { "Contact-Id", std::to_string(kUser) } });
    EXPECT_FALSE(GroupKnown(kGroup));
    EXPECT_TRUE(posted.empty());
}

}
