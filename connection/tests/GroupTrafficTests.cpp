// Group changes through the real plug-in against the development server: the user's
// administrator actions come back as the server's "GROUP ADMIN" and become admin lines byte for
// byte; members that join, leave or take a new name reach the member map and the contact, with
// join and leave lines only while the user asks for group traffic; a kick or a leave cuts off a
// message still arriving from that member; the user's own leave made elsewhere takes the group.
#include "MessageTestSupport.h"
#include "StoreViews.h"

#include <api/Api.h>

#include <string>
#include <vector>

using messagetest::MessageTest;

namespace {

constexpr int64_t kRoom = 5001;
constexpr int64_t kUser = 1001;
constexpr int64_t kBob = 1003;
constexpr int64_t kCarol = 1005;
constexpr int64_t kDora = 1006;

std::string LittleEndian(uint64_t value, int bytes)
{
    std::string out;
    for (int i = 0; i < bytes; ++i)
        out += static_cast<char>(value >> (8 * i));
    return out;
}

class GroupTrafficTest : public MessageTest {
protected:
    // The user's own service's contact with that id (made when unknown).
    OwnedContact Member(int64_t id)
    {
        ContactHandleQuery query {};
        query.id = static_cast<uint64_t>(id);
        query.create = 1;
        const OwnedService primary(QV_GetPrimaryService());
        QV_CallFunction(ServiceFunctionName(kServiceGetContactHandle, primary.Get()).c_str(), &query);
        return OwnedContact(query.contact);
    }

    void Admin(int64_t member, int32_t action)
    {
        const OwnedContact contact = Member(member);
        const OwnedGroup room(QV_GetGroup(kRoom, 0));
        AdminRecord record { contact.Get(), room.Get(), action, 0 };
        const OwnedService primary(QV_GetPrimaryService());
        ASSERT_EQ(QV_CallFunction(ServiceFunctionName(kServiceAdminContact, primary.Get()).c_str(), &record), 1);
    }

    void GroupMember(const char* member, const char* action, const char* nickname = nullptr)
    {
        const std::string answer = Control(std::string(R"({"cmd": "group_member", "group": 5001, "member": ")")
                                           + member + R"(", "action": ")" + action + "\""
                                           + (nickname ? std::string(R"(, "nickname": ")") + nickname + "\"" : "")
                                           + "}");
        EXPECT_NE(answer.find("\"done\": true"), std::string::npos) << answer;
    }

    // The event lines completed since that index: content type, sender id and body each.
    struct Line {
        std::string contentType;
        int64_t sender;
        std::string body;
        bool operator==(const Line&) const = default;
    };
    std::vector<Line> LinesSince(size_t index)
    {
        std::vector<Line> lines;
        for (size_t i = index; i < completed.size(); ++i) {
            const MessageData record = Record(completed[i]);
            const std::string type = record.contentType ? record.contentType : "";
            if (type.rfind("morvanta/x-", 0) != 0)
                continue;
            EXPECT_EQ(record.isGroup, 1);
            EXPECT_EQ(QV_GetGroupID(static_cast<GroupHandle>(record.target)), kRoom);
            lines.push_back({ type, SenderId(completed[i]), BodyOf(completed[i]) });
        }
        return lines;
    }

    static ContactData Of(ContactHandle contact)
    {
        ContactData record {};
        record.size = sizeof record;
        QV_GetContactData(contact, &record);
        return record;
    }

    // The first piece of a message from bob into the room; the rest never comes.
    MessageHandle StartMessageFromBob(int32_t mesgId)
    {
        const size_t before = created.size();
        Push(R"({"Mesg-Id": ")" + std::to_string(mesgId) + R"(", "Source-Id": "1003", "Target-Id": "5001", )"
                 R"("Content-Type": "text/plain", "Total-Length": "400"})",
             "the first of four pieces");
        if (!PumpUntil([&] { return created.size() > before; }, 20))
            return nullptr;
        return created.back();
    }

    static bool Failed(MessageHandle message) { return Record(message).failed != 0; }
};

TEST_F(GroupTrafficTest, AdminActionsComeBackAsAdminLinesByteForByte)
{
    SignIn();
    ASSERT_TRUE(PumpUntil([] { return GroupMembers(kRoom).count(kBob) == 1; }, 20));
    const OwnedContact bob = Member(kBob);
    ASSERT_STREQ(Of(bob.Get()).nickname, "Bob");
    const struct {
        int32_t action;
        // What the line names bob: the custom nickname the user gave him, else his own.
        const char* custom;
        const char* shown;
    } cases[] = {
        { kGroupActionModerator, "", "Bob" }, { kGroupActionSilence, "Bobby", "Bobby" },
        { kGroupActionAdmin, "", "Bob" }, { kGroupActionKick, "Bob the Builder", "Bob the Builder" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.action);
        QV_SetCustomNicknameForContact(bob.Get(), c.custom);
        const size_t before = completed.size();
        Admin(kBob, c.action);
        ASSERT_TRUE(PumpUntil([&] { return !LinesSince(before).empty(); }, 20));
        const std::vector<Line> expected {
            { "morvanta/x-admin", kUser, LittleEndian(uint32_t(c.action), 4) + LittleEndian(kBob, 8) + c.shown }
        };
        EXPECT_EQ(LinesSince(before), expected);
        if (c.action == kGroupActionKick) {
            // The server takes him out of the room, and the page follows.
            EXPECT_TRUE(PumpUntil([] { return GroupMembers(kRoom).count(kBob) == 0; }, 20));
        } else {
            EXPECT_EQ(GroupMembers(kRoom)[kBob], c.action);
        }
        EXPECT_GT(QV_GetUnreadMessageCount(OwnedGroup(QV_GetGroup(kRoom, 0)).Get(), 1), 0);
    }
}

TEST_F(GroupTrafficTest, AKickOrALeaveFailsTheMembersMessageStillArriving)
{
    SignIn();
    ASSERT_TRUE(PumpUntil([] { return GroupMembers(kRoom).count(kBob) == 1; }, 20));
    MessageHandle first = StartMessageFromBob(71001);
    ASSERT_NE(first, nullptr);
    EXPECT_FALSE(Failed(first));
    // An action that keeps him talking leaves the message be.
    Admin(kBob, kGroupActionModerator);
    ASSERT_TRUE(PumpUntil([] { return GroupMembers(kRoom)[kBob] == kGroupActionModerator; }, 20));
    EXPECT_FALSE(Failed(first));
    Admin(kBob, kGroupActionKick);
    ASSERT_TRUE(PumpUntil([&] { return Failed(first); }, 20));

    // He comes back, starts another one and leaves.
    GroupMember("bob", "join");
    ASSERT_TRUE(PumpUntil([] { return GroupMembers(kRoom)[kBob] == 0; }, 20));
    MessageHandle second = StartMessageFromBob(71002);
    ASSERT_NE(second, nullptr);
    EXPECT_FALSE(Failed(second));
    GroupMember("bob", "leave");
    ASSERT_TRUE(PumpUntil([&] { return Failed(second); }, 20));
    EXPECT_EQ(GroupMembers(kRoom).count(kBob), 0u);
}

TEST_F(GroupTrafficTest, JoinsLeavesAndRenamesReachTheStoreWithLinesOnlyWithGroupTraffic)
{
    SignIn();
    ASSERT_TRUE(PumpUntil([] { return GroupMembers(kRoom).count(kBob) == 1; }, 20));
    const std::string joined = LittleEndian(0, 4), left = LittleEndian(1, 4);
    const struct {
        const char* name;
        bool traffic;
        const char* member;
        int64_t id;
    } cases[] = {
        { "Shown", true, "carol", kCarol },
        { "Quiet", false, "dora", kDora },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QV_SetSettingLong("Display/GroupTraffic", c.traffic ? 1 : 0);
        const size_t before = completed.size();
        GroupMember(c.member, "join");
        ASSERT_TRUE(PumpUntil([&] { return GroupMembers(kRoom).count(c.id) == 1; }, 20));
        EXPECT_EQ(GroupMembers(kRoom)[c.id], 0);

        // Renamed: the member's contact takes the name; no line is posted for it.
        const std::string renamed = std::string(c.member) + " renamed";
        GroupMember(c.member, "rename", renamed.c_str());
        const OwnedContact member = Member(c.id);
        ASSERT_TRUE(PumpUntil([&] { return Of(member.Get()).nickname && renamed == Of(member.Get()).nickname; }, 20));

        GroupMember(c.member, "leave");
        ASSERT_TRUE(PumpUntil([&] { return GroupMembers(kRoom).count(c.id) == 0; }, 20));
        std::vector<Line> expected;
        if (c.traffic)
            expected = { { "morvanta/x-group", c.id, joined }, { "morvanta/x-group", c.id, left } };
        EXPECT_EQ(LinesSince(before), expected);
    }

    // The user leaves the room from elsewhere: the group goes, with no line of the user's own.
    QV_SetSettingLong("Display/GroupTraffic", 1);
    const size_t before = completed.size();
    GroupMember("demo", "leave");
    ASSERT_TRUE(PumpUntil([] { return !GroupKnown(kRoom); }, 20));
    EXPECT_TRUE(LinesSince(before).empty());
}

}
