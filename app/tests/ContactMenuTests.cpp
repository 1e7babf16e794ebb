// The contact menu of the demo account, signed in to the development server through the real
// messaging plug-in: the items a contact's kind and the user's role in a group offer, and what
// each action sends to the server.
#include "contacts/ContactItem.h"
#include "contacts/ContactMenu.h"
#include "shell/AdminActionTable.h"

#include "ScreenSizes.h"

#include "ContactListFixture.h"
#include "DemoProgramTest.h"
#include "../../toolkit/tests/DialogScript.h"

#include <api/Api.h>

#include <platform_shell_test.h>
#include <platform_test.h>

#include <string>
#include <vector>

namespace {

constexpr int64_t kRoom = 5001;

class ContactMenuEndToEnd : public DemoProgramTest {
protected:
    ContactMenuEndToEnd() : DemoProgramTest("contact-menu-") { }

    void SetUp() override
    {
        DemoProgramTest::SetUp();
        GetMainWindow();
        OpenContactsTab();
        SignInAsDemo();
        ASSERT_TRUE(PumpUntil([&] {
            room = QV_GetGroup(kRoom, 0);
            bool ready = room && Named("Alice") && Named("Bob") && Named("Echo Bot") && Named("Testnet Echo");
            if (!ready && room) {
                QV_ReleaseGroup(room);
                room = nullptr;
            }
            return ready && QV_GetGroupMember(room, Named("Alice"), nullptr);
        }));
    }
    void TearDown() override
    {
        if (room)
            QV_ReleaseGroup(room);
        DemoProgramTest::TearDown();
    }

    // The contact of that nickname, known to the store (the store's reference).
    ContactHandle Named(const std::string& nickname)
    {
        GroupHandle everyone[2] = { QV_GetGroup(0, 1), room };
        ContactHandle found = nullptr;
        for (GroupHandle group : everyone) {
            if (!group || found)
                continue;
            uint32_t count = 0;
            QV_GetGroupMembers(group, nullptr, nullptr, &count);
            std::vector<ContactHandle> members(count);
            std::vector<int32_t> values(count);
            QV_GetGroupMembers(group, members.data(), values.data(), &count);
            for (ContactHandle contact : members) {
                ContactData data {};
                data.size = sizeof data;
                QV_GetContactData(contact, &data);
                if (data.nickname && nickname == data.nickname)
                    found = contact;
            }
        }
        QV_ReleaseGroup(everyone[0]);
        return found;
    }

    int32_t MemberValue(ContactHandle contact)
    {
        int32_t value = -1;
        QV_GetGroupMember(room, contact, &value);
        return value;
    }

    // The menu's items as a user reads them: "-" a separator, "(x)" checked, "[grey]" not offered.
    static std::vector<std::string> Items(HMENU menu)
    {
        std::vector<std::string> items;
        for (int i = 0; i < GetMenuItemCount(menu); ++i) {
            WCHAR text[96] {};
            MENUITEMINFOW item {};
            item.cbSize = sizeof item;
            item.fMask = MIIM_TYPE | MIIM_STATE;
            item.dwTypeData = text;
            item.cch = 96;
            GetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &item);
            if (item.fType & MFT_SEPARATOR) {
                items.push_back("-");
                continue;
            }
            std::string shown = WideToUtf8(text);
            if (item.fState & MFS_CHECKED)
                shown += " (x)";
            if (item.fState & MFS_GRAYED)
                shown += " [grey]";
            items.push_back(shown);
        }
        return items;
    }
    std::vector<std::string> ItemsFor(ContactHandle contact, GroupHandle group)
    {
        ContactMenu menu(contact, group);
        HMENU popup = menu.Build();
        std::vector<std::string> items = Items(popup);
        DestroyMenu(popup);
        return items;
    }

    // The next packet the server takes from the demo account after `since`, of that command.
    std::string Received(const std::string& command)
    {
        std::string answer = Control(R"({"cmd": "wait", "user": "demo", "command": ")" + command
                                     + R"(", "since": )" + std::to_string(since) + "}");
        size_t index = answer.find("\"index\": ");
        if (index != std::string::npos)
            since = std::stoi(answer.substr(index + 9)) + 1;
        return answer;
    }
    int Count(const std::string& command)
    {
        std::string answer = Control(R"({"cmd": "received", "user": "demo", "command": ")" + command + R"("})");
        int count = 0;
        for (size_t at = answer.find("\"index\""); at != std::string::npos; at = answer.find("\"index\"", at + 1))
            ++count;
        return count;
    }

    static std::string Phrase(const char* key) { return QV_GetPhrase(key); }
    static std::string Label(size_t action) { return AdminActions()[action].label; }

    GroupHandle room { nullptr };
    int since { 0 };
};

TEST_F(ContactMenuEndToEnd, ItemsFollowTheContactsKindAndTheUsersRole)
{
    ContactHandle alice = Named("Alice"), echo = Named("Echo Bot"), bridged = Named("Testnet Echo");
    const std::string admin = Label(0), mod = Label(1), silence = Label(2), kick = Label(3), ban = Label(4);

    // A contact of the list: chat, block, delete, properties.
    EXPECT_EQ(ItemsFor(alice, nullptr),
              (std::vector<std::string> { Phrase("chat"), "-", Phrase("block contact"), "-", Phrase("delete"), "-",
                                          Phrase("properties") }));
    // A contact of a bridge keeps no block list, and its service deletes no contacts.
    EXPECT_EQ(ItemsFor(bridged, nullptr),
              (std::vector<std::string> { Phrase("chat"), "-", Phrase("delete") + " [grey]", "-", Phrase("properties") }));

    // In the group, where the user is an administrator: every action on a member, the
    // moderator's role checked; no delete, and the member is already a contact.
    std::vector<std::string> group { Phrase("private chat"), "-", admin, mod, silence, kick, ban, "-",
                                     Phrase("block contact"), "-", Phrase("properties") };
    EXPECT_EQ(ItemsFor(alice, room), group);
    // A moderator can be made administrator or lose the role, but not be silenced, kicked or banned.
    std::vector<std::string> moderator = group;
    moderator[3] = mod + " (x)";
    for (size_t i = 4; i < 7; ++i)
        moderator[i] += " [grey]";
    EXPECT_EQ(ItemsFor(echo, room), moderator);

    // A member who is not a contact can be added.
    ServiceHandle primary = QV_GetPrimaryService();
    ContactHandleQuery query {};
    query.id = 1999;
    query.create = 1;
    QV_CallFunction(ServiceFunctionName(kServiceGetContactHandle, primary).c_str(), &query);
    ASSERT_NE(query.contact, nullptr);
    int32_t ordinary = 0;
    QV_SetGroupMember(room, query.contact, &ordinary);
    std::vector<std::string> stranger = group;
    stranger.insert(stranger.begin() + 8, { Phrase("add to contacts"), "-" });
    EXPECT_EQ(ItemsFor(query.contact, room), stranger);
    QV_ReleaseContact(query.contact);

    // An ordinary member is offered none of the actions, unless Shift is held as the menu opens.
    ContactHandle me = reinterpret_cast<ContactHandle>(
        QV_CallFunction(ServiceFunctionName(kServiceGetMyHandle, primary).c_str(), nullptr));
    QV_ReleaseService(primary);
    ASSERT_NE(me, nullptr);
    QV_SetGroupMember(room, me, &ordinary);
    std::vector<std::string> greyed = group;
    for (size_t i = 2; i < 7; ++i)
        greyed[i] += " [grey]";
    EXPECT_EQ(ItemsFor(alice, room), greyed);
    PlatformTest_KeyDown(VK_SHIFT);
    PlatformTest_RunUntilIdle();
    EXPECT_EQ(ItemsFor(alice, room), group);
    PlatformTest_KeyUp(VK_SHIFT);
    PlatformTest_RunUntilIdle();
    QV_ReleaseContact(me);

    // Blocked on the server: the chat item is greyed and the menu offers to unblock.
    ContactMenu(alice, nullptr).Execute(ContactMenuCommandIds().block);
    std::string ignore = Received("IGNORE");
    EXPECT_NE(ignore.find("\"target-id\": \"1002\""), std::string::npos) << ignore;
    EXPECT_NE(ignore.find("\"private\": \"T\""), std::string::npos) << ignore;
    ASSERT_TRUE(PumpUntil([&] { return ItemsFor(alice, nullptr)[0] == Phrase("chat") + " [grey]"; }));
    EXPECT_EQ(ItemsFor(alice, nullptr)[2], Phrase("unblock contact"));
    ContactMenu(alice, nullptr).Execute(ContactMenuCommandIds().unblock);
    ignore = Received("IGNORE");
    EXPECT_NE(ignore.find("\"remove\": \"T\""), std::string::npos) << ignore;
    ASSERT_TRUE(PumpUntil([&] { return ItemsFor(alice, nullptr)[0] == Phrase("chat"); }));
}

TEST_F(ContactMenuEndToEnd, EachAdministratorActionReachesTheServerAndTakingOneBackSendsItsUndoing)
{
    struct Step {
        const char* member;
        size_t action; // in the table's order: admin, mod, silence, kick, ban
        int32_t before;
        int32_t sent;
        int32_t after; // -1: no longer a member
    };
    const Step steps[] = {
        { "Alice", 0, 0, 1, 1 },   // made administrator
        { "Alice", 0, 1, 0, 0 },   // and back
        { "Alice", 1, 0, 2, 2 },   // moderator
        { "Alice", 1, 2, 0, 0 },   // and back
        { "Alice", 2, 0, 8, 8 },   // silenced
        { "Alice", 2, 8, 0, 0 },   // heard again
        { "Alice", 4, 0, 4, 4 },   // banned
        { "Alice", 4, 4, 16, -1 }, // a banned member is let go as kicked, out of the group
        { "Bob", 3, 0, 16, -1 },   // kicked out of the group
    };
    for (const Step& step : steps) {
        ContactHandle member = Named(step.member);
        ASSERT_NE(member, nullptr) << step.member;
        ASSERT_EQ(MemberValue(member), step.before) << step.member << " " << Label(step.action);
        ContactMenu(member, room).Execute(AdminActions()[step.action].commandId);
        std::string packet = Received("GROUP ADMIN");
        EXPECT_NE(packet.find("\"group-id\": \"5001\""), std::string::npos) << packet;
        EXPECT_NE(packet.find("\"action\": \"" + std::to_string(step.sent) + "\""), std::string::npos)
            << Label(step.action) << ": " << packet;
        // The server tells the group, the user's client included.
        ASSERT_TRUE(PumpUntil([&] { return MemberValue(member) == step.after; }))
            << step.member << " " << Label(step.action) << " -> " << MemberValue(member);
    }
}

TEST_F(ContactMenuEndToEnd, DeletingAsksFirstAndADeclineSendsNothing)
{
    ContactHandle bob = Named("Bob");
    std::u16string asked;
    DialogScript script;
    auto answer = [&](int result) {
        return [&, result] {
            if (!platform_test::MessageBoxWindow())
                return script.Again();
            asked = platform_test::MessageBoxCaption() + u"\n" + platform_test::MessageBoxText();
            platform_test::AnswerMessageBox(result);
        };
    };
    script.Start({ answer(IDNO) });
    EXPECT_TRUE(ContactMenu(bob, nullptr).Execute(ContactMenuCommandIds().remove));
    EXPECT_EQ(WideToUtf8(asked), Phrase("delete contact") + "\n" + Phrase("contact removal prompt"));
    PumpFor(200);
    EXPECT_EQ(Count("CONTACT UPDATE"), 0);

    script.Start({ answer(IDYES) });
    ContactMenu(bob, nullptr).Execute(ContactMenuCommandIds().remove);
    std::string update = Received("CONTACT UPDATE");
    EXPECT_NE(update.find("\"contact-id\": \"1003\""), std::string::npos) << update;
    EXPECT_NE(update.find("\"remove\": \"1\""), std::string::npos) << update;
    EXPECT_FALSE(script.WatchdogFired());
}

TEST_F(ContactMenuEndToEnd, SilenceChosenFromAMembersRowInTheGroupsPage)
{
    GetContactList()->ShowGroup(room, nullptr);
    int index = -1;
    ASSERT_TRUE(PumpUntil([&] {
        UpdateWindow(View().hwnd());
        index = ContactRowIndex(View(), "Alice");
        return index >= 0;
    }));
    // On the touch screen: the chat, a separator, then the five actions, block and properties.
    EXPECT_EQ(ChooseFromRowMenu(View(), index, 4), 11);
    std::string packet = Received("GROUP ADMIN");
    EXPECT_NE(packet.find("\"target-id\": \"1002\""), std::string::npos) << packet;
    EXPECT_NE(packet.find("\"action\": \"8\""), std::string::npos) << packet;
}

}
