// Chats as tabs of one window ("Display/TabbedChat" 1), signed in to the development server
// through the real messaging plug-in, and the mode bar that chooses each chat's input.
#include "chat/ChatHost.h"
#include "chat/ChatModeBar.h"
#include "chat/ChatModule.h"
#include "chat/ChatWindow.h"
#include "chat/MessageItem.h"
#include "chat/MessageView.h"
#include "chat/PhotoButton.h"
#include "chat/PushToTalkButton.h"
#include "contacts/OverviewWindow.h"
#include "shell/ComponentTable.h"
#include "shell/DisplayPage.h"
#include "shell/MainWindow.h"
#include "shell/SettingsWindow.h"

#include "ProgramLoop.h"
#include "ScreenSizes.h"

#include "DemoProgramTest.h"

#include "../../toolkit/tests/MenuDriver.h"

#include <api/OwnedHandle.h>

#include <platform_shell_test.h>
#include <platform_test.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int64_t kAlice = 1002;
constexpr int64_t kBob = 1003;

class ChatHostTest : public DemoProgramTest {
protected:
    ChatHostTest() : DemoProgramTest("chat-host-") { }

    void SignIn(bool tabbed)
    {
        QV_SetSettingLong(ChatModule::kTabbedChatSetting, tabbed ? 1 : 0);
        GetMainWindow();
        GetContactList();
        GetChatModule();
        SignInAsDemo();
    }

    static ChatHost* Host() { return Components().chatHost; }

    // The contact of the user's own service with that id, as the service finds it.
    static OwnedContact ContactOf(int64_t id)
    {
        ContactHandleQuery query {};
        query.id = static_cast<uint64_t>(id);
        OwnedService primary(QV_GetPrimaryService());
        QV_CallFunction(ServiceFunctionName(kServiceGetContactHandle, primary.Get()).c_str(), &query);
        EXPECT_NE(query.contact, nullptr) << id;
        return OwnedContact(query.contact);
    }

    ChatWindow* Open(int64_t id)
    {
        OwnedContact contact = ContactOf(id);
        QV_CallFunction(ChatModule::kContactChatFunction, contact.Get());
        ChatWindow* chat = Components().chatModule->FindChat(contact.Get());
        PlatformTest_RunUntilIdle();
        return chat;
    }

    static std::vector<std::string> Bodies(ChatWindow* chat)
    {
        std::vector<std::string> bodies;
        for (auto& row : chat->View()->GetRows())
            if (auto* message = dynamic_cast<MessageItem*>(row.Get()))
                bodies.push_back(WideToUtf8(message->ContentText()));
        return bodies;
    }

    static std::string TabText(ChatWindow* chat)
    {
        ChatTab* tab = Host()->TabOf(chat);
        return tab ? WideToUtf8(tab->Label().Text()) : "(no tab)";
    }

    static std::string WindowText(HWND window)
    {
        WCHAR text[128] {};
        GetWindowTextW(window, text, 128);
        return WideToUtf8(text);
    }

    void SaveScreen(const std::string& name)
    {
        PlatformTest_RunUntilIdle();
        std::filesystem::create_directories(YARVO_GALLERY_DIR);
        const std::string file = std::string(YARVO_GALLERY_DIR) + "/" + name + ".png";
        EXPECT_TRUE(PlatformTest_SaveScreenshot(file.c_str())) << file;
    }

    // Taps the middle of a tab of a strip.
    static void TapTab(TabStrip& strip, int index)
    {
        RECT tab = strip.GetTabRect(index);
        POINT centre { (tab.left + tab.right) / 2, (tab.top + tab.bottom) / 2 };
        ClientToScreen(strip.hwnd(), &centre);
        PlatformTest_Tap(centre.x, centre.y);
        PlatformTest_RunUntilIdle();
    }
};

class ChatHostOnScreen : public ChatHostTest, public ::testing::WithParamInterface<ScreenSize> { };

TEST_P(ChatHostOnScreen, ChatsOpenAsTabsOfOneWindowAndOnlyTheSelectedOneShows)
{
    const ScreenSize& size = GetParam();
    {
        FreshScreen screen(size);
        SignIn(true);
        ChatWindow* alice = Open(kAlice);
        ASSERT_NE(alice, nullptr);
        ASSERT_NE(Host(), nullptr);
        EXPECT_TRUE(alice->IsTabbed());
        EXPECT_EQ(GetParent(alice->hwnd()), Host()->hwnd()) << "a page of the host";
        ASSERT_TRUE(PumpUntil([&] { return GetForegroundWindow() == Host()->hwnd() && Bodies(alice).size() == 1; }));
        EXPECT_EQ(QV_GetUnreadMessageCount(alice->Handle(), 0), 0) << "the selected tab in front shows what waited";
        ChatWindow* bob = Open(kBob);
        ASSERT_NE(bob, nullptr);
        EXPECT_EQ(Host()->ChatCount(), 2u);
        EXPECT_EQ(Host()->SelectedChat(), bob) << "the chat opened comes to the front";
        EXPECT_TRUE(IsWindowVisible(bob->hwnd()));
        EXPECT_FALSE(IsWindowVisible(alice->hwnd()));
        EXPECT_EQ(WindowText(Host()->hwnd()), std::string(QV_GetPhrase("chats")) + " - Bob");
        WCHAR shown[64] {};
        SHGetNavBarText(shown, 64);
        EXPECT_EQ(WideToUtf8(shown), WindowText(Host()->hwnd())) << "the title over the screen";
        EXPECT_EQ(TabText(alice), "Alice");
        EXPECT_EQ(TabText(bob), "Bob");
        ASSERT_TRUE(PumpUntil([&] { return GetFocus() == bob->TextInput() && Bodies(bob).size() == 1; }));
        EXPECT_EQ(platform_test::SoftKeyText(Host()->hwnd(), 0), Utf8ToWide(QV_GetPhrase("chats")));
        EXPECT_EQ(platform_test::SoftKeyText(Host()->hwnd(), 1), Utf8ToWide(QV_GetPhrase("close")));
        SaveScreen("chat-tabs-" + size.Name());

        // Opening Alice again selects her tab; no second window.
        EXPECT_EQ(Open(kAlice), alice);
        EXPECT_EQ(Components().chatModule->Chats().size(), 2u);
        EXPECT_EQ(Host()->SelectedChat(), alice);
        EXPECT_TRUE(IsWindowVisible(alice->hwnd()));
        EXPECT_FALSE(IsWindowVisible(bob->hwnd()));

        // A tap on Bob's tab shows him again.
        TapTab(Host()->Strip(), 1);
        EXPECT_EQ(Host()->SelectedChat(), bob);
        EXPECT_TRUE(IsWindowVisible(bob->hwnd()));
        EXPECT_FALSE(IsWindowVisible(alice->hwnd()));

        // "close" on the host closes the selected chat; the neighbour comes to the front.
        ASSERT_TRUE(platform_test::PressSoftKey(Host()->hwnd(), 1));
        ASSERT_TRUE(PumpUntil([&] { return Components().chatModule->Chats().size() == 1; }));
        ASSERT_NE(Host(), nullptr);
        EXPECT_EQ(Host()->SelectedChat(), alice);
        EXPECT_TRUE(IsWindowVisible(alice->hwnd()));
        DeleteComponent(Components().chatModule);
        PlatformTest_RunUntilIdle();
        EXPECT_EQ(Host(), nullptr) << "the module takes the host with it";
    }
}

TEST_F(ChatHostTest, AMessageForABackgroundTabShowsTheUnreadIconUntilTheTabIsSelected)
{
    FreshScreen screen(kScreenSizes[0]);
    SignIn(true);
    ChatWindow* alice = Open(kAlice);
    ChatWindow* bob = Open(kBob);
    ASSERT_TRUE(alice && bob);
    ASSERT_TRUE(PumpUntil([&] { return GetForegroundWindow() == Host()->hwnd() && Bodies(bob).size() == 1; }));
    ASSERT_TRUE(PumpUntil([&] { return Bodies(alice).size() == 1; })) << "loaded while she was selected";
    EXPECT_FALSE(Host()->TabOf(alice)->ShowsUnread());

    Control(R"({"cmd": "inject_message", "from": "alice", "to": "demo", "text": "Over here"})");
    ASSERT_TRUE(PumpUntil([&] { return Host()->TabOf(alice)->ShowsUnread(); }));
    EXPECT_EQ(Bodies(alice).size(), 1u) << "nothing added behind the selected tab";
    EXPECT_EQ(QV_GetUnreadMessageCount(alice->Handle(), 0), 1);
    EXPECT_FALSE(Host()->TabOf(bob)->ShowsUnread());
    SaveScreen("chat-tabs-unread-240x320");

    // A message for the tab in front is shown at once.
    Control(R"({"cmd": "inject_message", "from": "bob", "to": "demo", "text": "Still me"})");
    ASSERT_TRUE(PumpUntil([&] { return Bodies(bob).size() == 2; }));
    EXPECT_FALSE(Host()->TabOf(bob)->ShowsUnread());

    // Ctrl+Tab from the strip moves on to Alice, wrapping round.
    SetFocus(Host()->Strip().hwnd());
    PlatformTest_KeyDown(VK_CONTROL);
    PlatformTest_KeyPress(VK_TAB);
    PlatformTest_KeyUp(VK_CONTROL);
    PlatformTest_RunUntilIdle();
    EXPECT_EQ(Host()->SelectedChat(), alice);
    EXPECT_EQ(Bodies(alice), (std::vector<std::string> { "Welcome to Yarvo!", "Over here" }));
    EXPECT_FALSE(Host()->TabOf(alice)->ShowsUnread()) << "her own icon again";
    EXPECT_EQ(QV_GetUnreadMessageCount(alice->Handle(), 0), 0);
}

TEST_F(ChatHostTest, EscapeOnATabClosesItsChatAndALetterStartsAMessage)
{
    FreshScreen screen(kScreenSizes[0]);
    SignIn(true);
    ChatWindow* alice = Open(kAlice);
    ChatWindow* bob = Open(kBob);
    ASSERT_TRUE(alice && bob);
    ASSERT_TRUE(PumpUntil([&] { return GetFocus() == bob->TextInput(); }));

    // Typing on the tab writes into the chat's input.
    SetFocus(Host()->Strip().hwnd());
    PlatformTest_KeyPress('H');
    PlatformTest_RunUntilIdle();
    EXPECT_EQ(GetFocus(), bob->TextInput());
    WCHAR typed[16] {};
    GetWindowTextW(bob->TextInput(), typed, 16);
    EXPECT_EQ(std::u16string(typed), u"H");

    // Escape on the tab closes Bob's chat; Alice's comes to the front.
    SetFocus(Host()->Strip().hwnd());
    PlatformTest_KeyPress(VK_ESCAPE);
    ASSERT_TRUE(PumpUntil([&] { return Components().chatModule->Chats().size() == 1; }));
    EXPECT_EQ(Host()->ChatCount(), 1u);
    EXPECT_EQ(Host()->SelectedChat(), alice);
    EXPECT_TRUE(IsWindowVisible(alice->hwnd()));

    // The last tab closed closes the host.
    SetFocus(Host()->Strip().hwnd());
    PlatformTest_KeyPress(VK_ESCAPE);
    ASSERT_TRUE(PumpUntil([&] { return Components().chatModule->Chats().empty() && Host() == nullptr; }));
}

// The display tab of the settings window, opened from the main menu, changed as the user changes
// it and confirmed with "ok".
template <class Change>
void ConfirmDisplayTab(Change change)
{
    SendMessageW(Components().mainWindow->hwnd(), WM_COMMAND, MainWindow::kCommandSettings, 0);
    PumpAsProgram();
    SettingsWindow* settings = Components().settingsWindow;
    ASSERT_NE(settings, nullptr);
    DisplayPage* page = nullptr;
    for (size_t i = 0; i < settings->Pages().size() && !page; ++i) {
        if ((page = dynamic_cast<DisplayPage*>(settings->Pages()[i].Get())))
            SelectFormTab(*settings, static_cast<int>(i));
    }
    ASSERT_NE(page, nullptr);
    change(*page);
    PressFormSoftKey(settings->hwnd(), 0);
    EXPECT_EQ(Components().settingsWindow, nullptr) << "confirmed and closed";
}

// "tabbed chat" switched in the settings closes the chats open the other way, either way; the
// chats opened afterwards follow the new mode.
TEST_F(ChatHostTest, SwitchingTabbedChatClosesTheChatsOpenTheOtherWay)
{
    FreshScreen screen(kScreenSizes[0]);
    SignIn(false);
    auto switchTabbedChat = [](bool from) {
        ConfirmDisplayTab([from](DisplayPage& page) {
            EXPECT_EQ(page.Check(DisplayPage::TabbedChat).IsChecked(), from);
            TapControl(page.Check(DisplayPage::TabbedChat).hwnd());
        });
    };
    ChatWindow* alice = Open(kAlice);
    ASSERT_NE(alice, nullptr);
    EXPECT_FALSE(alice->IsTabbed());
    EXPECT_EQ(Host(), nullptr);
    switchTabbedChat(false);
    ASSERT_TRUE(PumpUntil([&] { return Components().chatModule->Chats().empty(); })) << "the separate chat closed";
    EXPECT_EQ(QV_GetSettingLong(ChatModule::kTabbedChatSetting, 0), 1);

    ASSERT_NE(Open(kAlice), nullptr);
    ChatWindow* bob = Open(kBob);
    ASSERT_NE(bob, nullptr);
    EXPECT_TRUE(bob->IsTabbed());
    ASSERT_NE(Host(), nullptr);
    EXPECT_EQ(Host()->ChatCount(), 2u);
    switchTabbedChat(true);
    ASSERT_TRUE(PumpUntil([&] { return Components().chatModule->Chats().empty() && Host() == nullptr; }))
        << "the host closed with its tabs";
    EXPECT_EQ(QV_GetSettingLong(ChatModule::kTabbedChatSetting, 1), 0);
    alice = Open(kAlice);
    ASSERT_NE(alice, nullptr);
    EXPECT_FALSE(alice->IsTabbed());

    // Confirming with the box as it was leaves the chats alone.
    ConfirmDisplayTab([](DisplayPage&) { });
    PumpAsProgram();
    EXPECT_EQ(Components().chatModule->FindChat(alice->Handle()), alice);

    // Another user signing in closes every chat, and the host with them.
    switchTabbedChat(false);
    ASSERT_TRUE(PumpUntil([&] { return Components().chatModule->Chats().empty(); }));
    Open(kAlice);
    Open(kBob);
    ASSERT_EQ(Host()->ChatCount(), 2u);
    QV_EventRaise(kEventUserChanged, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return Components().chatModule->Chats().empty() && Host() == nullptr; }));
}

// A new row size or tab layout brings the contact list back to its home tab, so that no group's
// page is left with the old rows; other display choices leave the tab the user is on.
TEST_F(ChatHostTest, ANewListLayoutFromTheSettingsShowsTheFirstTab)
{
    FreshScreen screen(kScreenSizes[0]);
    SignIn(true);
    Open(kAlice);
    struct Case {
        const char* name;
        void (*change)(DisplayPage& page);
        bool firstTab;
    };
    const Case cases[] = {
        { "list size", [](DisplayPage& page) { page.ListSize().buttons[2]->SetChecked(true); }, true },
        { "tab per group", [](DisplayPage& page) { TapControl(page.Check(DisplayPage::TabPerGroup).hwnd()); }, true },
        { "smilies", [](DisplayPage& page) { TapControl(page.Check(DisplayPage::ShowSmilies).hwnd()); }, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ContactList* list = OpenContactsTab();
        ASSERT_NE(list, nullptr);
        PumpAsProgram();
        ASSERT_EQ(list->TabStrip()->Selection(), 1);
        ASSERT_NE(list->CurrentView(), nullptr);
        ConfirmDisplayTab(c.change);
        EXPECT_EQ(list->TabStrip()->Selection(), c.firstTab ? 0 : 1);
        EXPECT_EQ(list->CurrentView() == nullptr, c.firstTab) << "the group's page goes with its tab";
        EXPECT_EQ(list->Overview() && IsWindowVisible(list->Overview()->hwnd()), c.firstTab);
        EXPECT_EQ(Components().chatModule->Chats().size(), 1u) << "the tabbed chat stays open";
    }
    EXPECT_EQ(QV_GetSettingLong("Display/CList/Size", -1), 2);
    EXPECT_EQ(QV_GetSettingLong("Clist/TabPerGroup", -1), 1);
}

// The chats menu of the host: the selected chat is the current one, and the contact list hides
// the host.
TEST_F(ChatHostTest, TheChatsMenuMarksTheSelectedTabAndTheContactListHidesTheHost)
{
    FreshScreen screen(kScreenSizes[0]);
    SignIn(true);
    Open(kAlice);
    ChatWindow* bob = Open(kBob);
    ASSERT_TRUE(PumpUntil([&] { return GetForegroundWindow() == Host()->hwnd(); }));
    std::vector<std::u16string> items;
    std::vector<bool> checked;
    MenuDriver driver;
    driver.Post([&] {
        items = platform_test::PopupMenuItems();
        platform_test::ChoosePopupMenuItem(0);
    });
    ASSERT_TRUE(platform_test::PressSoftKey(Host()->hwnd(), 0));
    PlatformTest_RunUntilIdle();
    ASSERT_GE(items.size(), 4u);
    EXPECT_EQ(items[0], Utf8ToWide(QV_GetPhrase("contact list")));
    EXPECT_FALSE(IsWindowVisible(Host()->hwnd())) << "the contact list comes to the front";
    EXPECT_EQ(Components().chatModule->Chats().size(), 2u) << "the chats stay open";
    // Bob's chat again brings the host back with his tab.
    QV_CallFunction(ChatModule::kContactChatFunction, bob->Handle());
    ASSERT_TRUE(PumpUntil([&] { return GetForegroundWindow() == Host()->hwnd(); }));
    EXPECT_TRUE(IsWindowVisible(Host()->hwnd()));
    EXPECT_EQ(Host()->SelectedChat(), bob);
    EXPECT_EQ(PlatformTest_LastShowCommand(Host()->hwnd()), 13) << "shown with the command that restores it";
}

// The chats menu of separate chats: before anything waits, "- none -" greyed under the checked
// "contact list"; then the contacts by handle, then the groups, each with its unread count, and
// the chat in front checked; a choice brings that chat to the front.
TEST_F(ChatHostTest, TheChatsMenuOfSeparateChatsListsWhatWaitsAndChecksTheChatInFront)
{
    FreshScreen screen(kScreenSizes[0]);
    QV_SetSettingLong(ChatModule::kTabbedChatSetting, 0);
    MainWindow* main = GetMainWindow();
    GetContactList();
    GetChatModule();
    struct Item {
        std::u16string text;
        bool checked, grayed;
        bool operator==(const Item&) const = default;
    };
    // Opens the menu from a window's "chats" soft key, reads it and chooses `choice` (-1: none).
    auto menuOf = [](HWND window, int choice) {
        std::vector<Item> items;
        MenuDriver driver;
        driver.Post([&] {
            const std::vector<std::u16string> texts = platform_test::PopupMenuItems();
            const std::vector<UINT> states = platform_test::PopupMenuItemStates();
            for (size_t i = 0; i < texts.size() && i < states.size(); ++i)
                items.push_back({ texts[i], (states[i] & MFS_CHECKED) != 0, (states[i] & MFS_GRAYED) != 0 });
            if (choice < 0)
                platform_test::DismissPopupMenu();
            else
                platform_test::ChoosePopupMenuItem(choice);
        });
        EXPECT_TRUE(platform_test::PressSoftKey(window, 0));
        PlatformTest_RunUntilIdle();
        return items;
    };
    const std::u16string contactList = Utf8ToWide(QV_GetPhrase("contact list"));
    EXPECT_EQ(menuOf(main->hwnd(), -1), (std::vector<Item> { { contactList, true, false },
                                                             { u"", false, true }, // separators read grayed
                                                             { u"- " + Utf8ToWide(QV_GetPhrase("none")) + u" -",
                                                               false, true } }));

    SignInAsDemo();
    // Alice's welcome, Bob's call and the room's greeting wait; Alice's chat reads hers.
    OwnedContact bobContact = ContactOf(kBob);
    ASSERT_TRUE(bobContact);
    OwnedGroup room(QV_GetGroup(5001, 0));
    ASSERT_TRUE(PumpUntil([&] {
        return QV_GetUnreadMessageCount(bobContact.Get(), 0) == 1 && QV_GetUnreadMessageCount(room.Get(), 1) == 1;
    }));
    ChatWindow* alice = Open(kAlice);
    ASSERT_TRUE(PumpUntil([&] { return GetForegroundWindow() == alice->hwnd() && Bodies(alice).size() == 1; }));
    const bool aliceFirst = reinterpret_cast<uintptr_t>(alice->Handle()) < reinterpret_cast<uintptr_t>(bobContact.Get());
    const Item aliceItem { u"Alice", true, false };
    const Item bobItem { u"Bob (1)", false, false };
    std::vector<Item> expected { { contactList, false, false }, { u"", false, true } };
    expected.push_back(aliceFirst ? aliceItem : bobItem);
    expected.push_back(aliceFirst ? bobItem : aliceItem);
    expected.push_back({ u"Test room (1)", false, false });
    const int bobPosition = aliceFirst ? 3 : 2;
    EXPECT_EQ(menuOf(alice->hwnd(), bobPosition), expected);

    ChatWindow* bobChat = nullptr;
    ASSERT_TRUE(PumpUntil([&] {
        for (const auto& [key, chat] : Components().chatModule->Chats())
            if (chat != alice)
                bobChat = chat;
        return bobChat && GetForegroundWindow() == bobChat->hwnd();
    }));
    EXPECT_EQ(bobChat->GetTitle(), u"Bob");
    EXPECT_FALSE(IsWindowVisible(alice->hwnd())) << "the other chat steps back, still open";
    EXPECT_EQ(Components().chatModule->Chats().size(), 2u);
}

TEST(ChatTabTitle, ATitleLongerThanSixteenCharactersIsCutToThirteenAndDots)
{
    struct Case {
        std::u16string title, shown;
    };
    const Case cases[] = {
        { u"", u"" },
        { u"Sixteen chars ok", u"Sixteen chars ok" },
        { u"Seventeen chars!!", u"Seventeen cha..." },
        { u"A rather long group name", u"A rather long..." },
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChatTab::ShortTitle(c.title), c.shown) << WideToUtf8(c.title);
}

TEST(ChatModeBarIcons, TheIconSizeFollowsTheThemesTabHeight)
{
    const std::pair<int, int> cases[] = { { 21, 16 }, { 26, 16 }, { 27, 22 }, { 36, 22 }, { 37, 32 }, { 52, 32 } };
    for (const auto& [height, size] : cases)
        EXPECT_EQ(ChatModeBar::IconSizeForTabHeight(height), size) << height;
}

// The mode bar in a separate chat: a tap on a mode shows its input; Left and Right in the empty
// text input go through the modes from the mode bar.
TEST_P(ChatHostOnScreen, TheModeBarChoosesTheInputOfTheChat)
{
    const ScreenSize& size = GetParam();
    {
        FreshScreen screen(size);
        SignIn(false);
        ChatWindow* bob = Open(kBob);
        ASSERT_NE(bob, nullptr);
        ASSERT_TRUE(PumpUntil([&] { return GetFocus() == bob->TextInput(); }));
        ChatModeBar& bar = *bob->ModeBar();
        ASSERT_EQ(bar.Tabs().size(), 3u);
        const char* phrases[] = { "text", "voice", "photo" };
        for (size_t i = 0; i < 3; ++i) {
            auto* tab = static_cast<TextTab*>(bar.Tabs()[i].Get());
            EXPECT_EQ(WideToUtf8(tab->Label().Text()), QV_GetPhrase(phrases[i]));
            EXPECT_NE(tab->Icon().Icon(), nullptr) << phrases[i];
        }
        // The three share the width.
        RECT client {};
        GetClientRect(bob->hwnd(), &client);
        RECT last = bar.GetTabRect(2);
        EXPECT_LE(last.right, client.right);
        EXPECT_GE(last.right, client.right - 8);

        TapTab(bar, 1);
        EXPECT_EQ(bob->CurrentInputMode(), ChatWindow::kModeVoice);
        EXPECT_TRUE(IsWindowVisible(bob->PushToTalk()->hwnd()));
        EXPECT_FALSE(IsWindowVisible(bob->TextInput()));
        SaveScreen("chat-mode-voice-" + size.Name());

        TapTab(bar, 0);
        SetFocus(bob->TextInput());
        PlatformTest_KeyPress(VK_LEFT);
        PlatformTest_RunUntilIdle();
        EXPECT_EQ(bob->CurrentInputMode(), ChatWindow::kModePhoto) << "wraps round to the last mode";
        EXPECT_TRUE(IsWindowVisible(bob->Photo()->hwnd()));
        EXPECT_EQ(GetFocus(), bar.hwnd());
        // Down goes on from the bar to the mode's control.
        PlatformTest_KeyPress(VK_DOWN);
        PlatformTest_RunUntilIdle();
        EXPECT_EQ(GetFocus(), bob->Photo()->hwnd());
        SaveScreen("chat-mode-photo-" + size.Name());
        DeleteComponent(Components().chatModule);
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, ChatHostOnScreen, ::testing::ValuesIn(kScreenSizes),
                         [](const auto& info) { return info.param.Name(); });

}
