// A group chat with two people in it: the demo account, an administrator, in the test's own
// process, and Alice, an ordinary member, as a running Yarvo.exe on a device root of its own. The
// administrator's page of the group lists administrators first; silencing Alice from her row's
// menu turns her chat's input into the read-only line at once.
#include "ContactListFixture.h"
#include "DemoProgramTest.h"
#include "ProgramOnDevice.h"

#include <platform/DeviceControl.h>

#include <signal.h>
#include <sys/wait.h>

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr int64_t kRoom = 5001;

class GroupChatEndToEnd : public DemoProgramTest {
protected:
    GroupChatEndToEnd() : DemoProgramTest("group-chat-") { }

    void TearDown() override
    {
        if (member && HasFailure())
            member->Call("screenshot " + (std::filesystem::path(YARVO_GALLERY_DIR).parent_path() / "test-output"
                                          / "group-chat-member.png").string());
        member.reset();
        if (memberPid > 0) {
            kill(memberPid, SIGKILL);
            waitpid(memberPid, nullptr, 0);
        }
        DemoProgramTest::TearDown();
    }

    // Yarvo.exe signed in as `user` on a device root of its own beside the test's, driven through
    // device control.
    void StartMember(const std::string& user)
    {
        const std::string memberRoot = root + "/member";
        std::filesystem::create_directories(memberRoot);
        programtest::LayProgramFolder(memberRoot, { "libplatform.so", "api.dll", "connection.dll", "0409.lang" });
        // Its registry and its rendezvous are the other root's: written and reached from there,
        // without the library whose settings belong to this process's own account.
        PlatformTest_SetDeviceRoot(memberRoot.c_str());
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"SOFTWARE\\Yarvo\\Settings", 0, nullptr, 0, KEY_WRITE, nullptr,
                                  &key, nullptr),
                  ERROR_SUCCESS);
        for (const char* name : { "connection.user", "connection.pass" }) {
            std::u16string value = Utf8ToWide(user.c_str());
            std::u16string wideName = Utf8ToWide(name);
            RegSetValueExW(key, wideName.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                           static_cast<DWORD>((value.size() + 1) * sizeof(WCHAR)));
        }
        RegCloseKey(key);
        memberPid = programtest::StartProgram(memberRoot, { "-host", "127.0.0.1:" + std::to_string(ports[0]) });
        if (memberPid > 0)
            member = std::make_unique<platform::control::Client>(memberPid, 60000);
        PlatformTest_SetDeviceRoot(root.c_str());
        ASSERT_GT(memberPid, 0);
        ASSERT_TRUE(member->connected());
        ASSERT_TRUE(member->WaitIdle());
    }

    // The member's first visible window of that class (empty: any) and text.
    std::optional<platform::control::WindowInfo> MemberWindow(const std::u16string& className,
                                                               const std::u16string& text)
    {
        for (const auto& window : member->Windows())
            if (window.visible && (className.empty() || window.class_name == className) && window.text == text)
                return window;
        return std::nullopt;
    }

    bool Online(const char* user)
    {
        return Control(std::string(R"({"cmd": "online", "user": ")") + user + "\"}").find("\"online\": true")
            != std::string::npos;
    }

    // The names in each section of the page, once it has painted.
    std::map<std::string, std::vector<std::string>> Sections()
    {
        UpdateWindow(View().hwnd());
        std::map<std::string, std::vector<std::string>> sections;
        for (SharedHandle<ListSection>& section : View().Sections())
            for (SharedHandle<ListItem>& row : section->rows) {
                auto* contact = dynamic_cast<ContactItem*>(row.Get());
                sections[section->key].push_back(contact ? WideToUtf8(contact->DisplayName()) : "<group>");
            }
        return sections;
    }

    // The demo account signed in here, and Alice on her phone with the room's chat open, opened
    // from her chats soft key once a message in it waits for her.
    void SignInWithAliceInTheRoom()
    {
        GetMainWindow();
        OpenContactsTab();
        SignInAsDemo();
        StartMember("alice");
        ASSERT_TRUE(PumpUntil([&] { return Online("alice"); }, 60));
        Control(R"({"cmd": "inject_message", "from": "bob", "group": 5001, "text": "Anyone here?"})");
        Control(R"({"cmd": "wait", "log": "sent", "user": "alice", "command": "MESG", "timeout": 30})");
        // The contact list, a separator, then the room: the only conversation with news, once her
        // program has taken the message.
        ASSERT_TRUE(PumpUntil([&] {
            if (!member->Call("softkey 0").ok || !member->WaitIdle() || member->Call("menu").text != "1")
                return false;
            member->Call("menu-choose 2");
            member->WaitIdle();
            if (member->Call("menu").text != "0")
                member->Call("menu-dismiss");
            return MemberWindow(u"", u"Test room").has_value();
        }, 60));
    }

    static int32_t MemberCount()
    {
        GroupData record {};
        record.size = sizeof record;
        GroupHandle room = QV_GetGroup(kRoom, 0);
        QV_GetGroupData(room, &record);
        QV_ReleaseGroup(room);
        return record.memberCount;
    }

    std::unique_ptr<platform::control::Client> member;
    pid_t memberPid { 0 };
};

TEST_F(GroupChatEndToEnd, AdministratorsComeFirstAndSilencingAMemberMakesHerChatReadOnlyAtOnce)
{
    SignInWithAliceInTheRoom();
    auto readOnly = [&] { return MemberWindow(u"STATIC", Utf8ToWide(QV_GetPhrase("read only group"))).has_value(); };
    EXPECT_FALSE(readOnly()) << "a member may write";

    // The administrator's page of the room: administrators, then moderators, then the others.
    GroupHandle room = QV_GetGroup(kRoom, 0);
    ASSERT_NE(room, nullptr);
    GetContactList()->ShowGroup(room, nullptr);
    QV_ReleaseGroup(room);
    ASSERT_TRUE(PumpUntil([&] { return Sections()["ONLINE"].size() == 3; })) << ::testing::PrintToString(Sections());
    EXPECT_EQ(Sections()["ONLINE"], (std::vector<std::string> { "Demo User", "Echo Bot", "Alice" }));

    // Silence, from Alice's row: the chat, a separator, then admin, mod and silence.
    int alice = ContactRowIndex(View(), "Alice");
    ASSERT_GE(alice, 0);
    EXPECT_EQ(ChooseFromRowMenu(View(), alice, 4), 11);
    ASSERT_TRUE(PumpUntil([&] { return member->WaitIdle() && readOnly(); }, 60));
    member->Call("screenshot " + (std::filesystem::path(YARVO_GALLERY_DIR) / "group-chat-silenced-240x320.png").string());

    // Heard again: the same item takes the silence away and the input comes back.
    ASSERT_TRUE(PumpUntil([&] {
        int32_t value = 0;
        GroupHandle group = QV_GetGroup(kRoom, 0);
        ContactHandle contact = static_cast<ContactItem*>(View().GetRows()[static_cast<size_t>(alice)].Get())->Contact();
        QV_GetGroupMember(group, contact, &value);
        QV_ReleaseGroup(group);
        return value == 8;
    }));
    UpdateWindow(View().hwnd());
    alice = ContactRowIndex(View(), "Alice");
    ChooseFromRowMenu(View(), alice, 4);
    ASSERT_TRUE(PumpUntil([&] { return member->WaitIdle() && !readOnly(); }, 60));
}

// Kicked from her row's menu, Alice leaves the administrator's page of the room and its count at
// once, and the room's chat on her own phone closes: she is out of it.
TEST_F(GroupChatEndToEnd, AKickedMemberLeavesTheGroupsPageItsCountAndHerOwnChat)
{
    SignInWithAliceInTheRoom();
    GroupHandle room = QV_GetGroup(kRoom, 0);
    ASSERT_NE(room, nullptr);
    GetContactList()->ShowGroup(room, nullptr);
    QV_ReleaseGroup(room);
    ASSERT_TRUE(PumpUntil([&] { return Sections()["ONLINE"].size() == 3; })) << ::testing::PrintToString(Sections());
    const int32_t before = MemberCount();

    // Kick, from Alice's row: the chat, a separator, then admin, mod, silence and kick.
    const int alice = ContactRowIndex(View(), "Alice");
    ASSERT_GE(alice, 0);
    EXPECT_EQ(ChooseFromRowMenu(View(), alice, 5), 11);
    ASSERT_TRUE(PumpUntil([&] { return ContactRowIndex(View(), "Alice") < 0; }, 30))
        << ::testing::PrintToString(Sections());
    EXPECT_EQ(MemberCount(), before - 1);
    EXPECT_EQ(Sections()["ONLINE"], (std::vector<std::string> { "Demo User", "Echo Bot" }));
    EXPECT_TRUE(PumpUntil([&] { return member->WaitIdle() && !MemberWindow(u"", u"Test room"); }, 60))
        << "her chat of the room closes";
}

}
