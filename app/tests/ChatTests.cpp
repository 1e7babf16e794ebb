// Conversations opened from the demo account's contact list, signed in to the development server
// through the real messaging plug-in: typed and sent with Enter, answered, and loaded unread.
#include "chat/ChatModeBar.h"
#include "chat/ChatModule.h"
#include "chat/ChatWindow.h"
#include "chat/EventItem.h"
#include "chat/HistoryItem.h"
#include "chat/ImageMessageItem.h"
#include "chat/MessageItem.h"
#include "chat/MessageView.h"
#include "chat/PhotoButton.h"
#include "contacts/ContactList.h"
#include "contacts/CreateGroupWizard.h"
#include "contacts/JoinGroupWizard.h"
#include "contacts/ContactListView.h"
#include "shell/ComponentTable.h"
#include "shell/MainWindow.h"

#include "ContactListFixture.h"
#include "MessageRecords.h"
#include "ScreenSizes.h"
#include "SolidPicture.h"

#include "DemoProgramTest.h"

#include "../../toolkit/tests/MenuDriver.h"

#include <language/CountedPhrase.h>
#include <toolkit/ListControl.h>
#include <toolkit/TextItem.h>

#include <platform_shell_test.h>
#include <platform_test.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// The dice of the random cuts: fixed and printed, so a run can be repeated; YARVO_DROP_SEED tries
// another.
unsigned DropSeed()
{
    if (const char* text = std::getenv("YARVO_DROP_SEED"))
        return static_cast<unsigned>(std::strtoul(text, nullptr, 10));
    return 20261213;
}

std::string Md5Hex(const std::string& body)
{
    char hex[33] {};
    QV_MD5_Formatted(reinterpret_cast<const uint8_t*>(body.data()), static_cast<uint32_t>(body.size()), hex);
    return hex;
}

// The server's "hex=count;..." as a map.
std::map<std::string, int> ParseDigests(const std::string& answer)
{
    std::map<std::string, int> counts;
    const std::string key = "\"digests\": \"";
    size_t at = answer.find(key);
    if (at == std::string::npos)
        return counts;
    std::string text = answer.substr(at + key.size(), answer.find('"', at + key.size()) - at - key.size());
    size_t from = 0;
    while (from < text.size()) {
        size_t end = text.find(';', from);
        if (end == std::string::npos)
            end = text.size();
        std::string entry = text.substr(from, end - from);
        size_t equals = entry.find('=');
        if (equals != std::string::npos)
            counts[entry.substr(0, equals)] = std::atoi(entry.c_str() + equals + 1);
        from = end + 1;
    }
    return counts;
}

class ChatEndToEnd : public DemoProgramTest {
protected:
    ChatEndToEnd() : DemoProgramTest("chat-") { }

    // Double-taps the contact's row, as a user opens a chat.
    void OpenChatFromContactList(const std::string& name)
    {
        int index = -1;
        ASSERT_TRUE(PumpUntil([&] {
            UpdateWindow(View().hwnd());
            index = ContactRowIndex(View(), name);
            return index >= 0;
        })) << name;
        RECT row = View().GetItemRect(index);
        POINT centre { (row.left + row.right) / 2, (row.top + row.bottom) / 2 };
        ClientToScreen(View().hwnd(), &centre);
        PlatformTest_Tap(centre.x, centre.y);
        PlatformTest_RunUntilIdle();
        ASSERT_EQ(View().Selection(), index);
        PlatformTest_Tap(centre.x, centre.y);
        ASSERT_TRUE(PumpUntil([&] { return Chat() && GetForegroundWindow() == Chat()->hwnd(); }));
    }

    ChatWindow* Chat()
    {
        ChatModule* module = Components().chatModule;
        return module && module->Chats().size() == 1 ? module->Chats().begin()->second : nullptr;
    }

    struct Shown {
        std::string sender, status, body;
        bool operator==(const Shown&) const = default;
    };
    std::vector<Shown> Rows()
    {
        return RowsOf(Chat());
    }
    static std::vector<Shown> RowsOf(ChatWindow* chat)
    {
        std::vector<Shown> shown;
        for (auto& row : chat->View()->GetRows()) {
            if (auto* message = dynamic_cast<MessageItem*>(row.Get()))
                shown.push_back({ WideToUtf8(message->NameText()), WideToUtf8(message->StatusText()),
                                  WideToUtf8(message->ContentText()) });
        }
        return shown;
    }

    void SaveScreen(const std::string& name)
    {
        std::filesystem::create_directories(YARVO_GALLERY_DIR);
        std::string file = std::string(YARVO_GALLERY_DIR) + "/" + name + ".png";
        EXPECT_TRUE(PlatformTest_SaveScreenshot(file.c_str())) << file;
    }

    void SignInAndOpen(const std::string& name)
    {
        GetMainWindow();
        OpenContactsTab();
        GetChatModule();
        SignInAsDemo();
        OpenChatFromContactList(name);
    }

    // The group chat, opened as any module opens it.
    ChatWindow* OpenGroupChat(int64_t id)
    {
        GroupHandle group = QV_GetGroup(id, 0);
        EXPECT_NE(group, nullptr);
        QV_CallFunction("Messaging/Chat/Group", group);
        ChatWindow* chat = Components().chatModule->FindChat(group);
        QV_ReleaseGroup(group);
        return chat;
    }

    // A complete text line of a conversation, announced as the messaging plug-in announces what
    // arrives (origin 1 live, 3 history).
    static OwnedMessage Announce(HandleBlock* sender, HandleBlock* target, bool isGroup, const char* body,
                                 int32_t origin)
    {
        OwnedMessage message(CreateCompleteMessage(sender, target, isGroup, "text/plain", body, origin));
        QV_EventRaise(kEventMessagesNew, message.Get());
        return message;
    }

    // Rows that wait for history: placeholders and the history row.
    static size_t WaitingRows(ChatWindow* chat)
    {
        size_t count = 0;
        for (auto& row : chat->View()->GetRows())
            count += dynamic_cast<TextItem*>(row.Get()) || dynamic_cast<HistoryItem*>(row.Get()) ? 1 : 0;
        return count;
    }

    static std::vector<std::string> Bodies(ChatWindow* chat)
    {
        std::vector<std::string> bodies;
        for (const Shown& row : RowsOf(chat))
            bodies.push_back(row.body);
        return bodies;
    }

    void DoubleTapRow(ListControl& view, int index)
    {
        RECT row = view.GetItemRect(index);
        POINT centre { (row.left + row.right) / 2, (row.top + row.bottom) / 2 };
        ClientToScreen(view.hwnd(), &centre);
        PlatformTest_Tap(centre.x, centre.y);
        PlatformTest_Tap(centre.x, centre.y);
        PlatformTest_RunUntilIdle();
    }

    // Distinct colours in a window's client rectangle on the screen: one means nothing is drawn.
    static size_t ColoursIn(HWND window, RECT area)
    {
        POINT origin { 0, 0 };
        ClientToScreen(window, &origin);
        std::set<COLORREF> colours;
        for (int y = area.top; y < area.bottom; ++y)
            for (int x = area.left; x < area.right; ++x)
                colours.insert(PlatformTest_ScreenPixel(origin.x + x, origin.y + y));
        return colours.size();
    }
};

TEST_F(ChatEndToEnd, AMessageTypedAndSentWithEnterIsConfirmedAndAnswered)
{
    FreshScreen screen(kScreenSizes[0]);
    GetMainWindow();
    OpenContactsTab();
    GetChatModule();
    SignInAsDemo();
    OpenChatFromContactList("Echo Bot");
    EXPECT_EQ(WideToUtf8(Chat()->GetTitle()), "Echo Bot");
    EXPECT_NE(SendMessageW(Chat()->hwnd(), WM_GETICON, ICON_SMALL, 0), 0) << "the contact's icon";
    EXPECT_NE(SendMessageW(Chat()->hwnd(), WM_GETICON, ICON_BIG, 0), 0);
    EXPECT_TRUE(IsWindowVisible(Chat()->hwnd()));
    ASSERT_TRUE(PumpUntil([&] { return GetFocus() == Chat()->TextInput(); }));

    PlatformTest_TypeText(u"Hello there");
    PlatformTest_KeyPress(VK_RETURN);
    PlatformTest_RunUntilIdle();
    ASSERT_FALSE(Rows().empty()) << "the message is in the view at once";
    EXPECT_EQ(Rows()[0].body, "Hello there");
    EXPECT_EQ(GetWindowTextLengthW(Chat()->TextInput()), 0) << "the input is emptied";

    ASSERT_TRUE(PumpUntil([&] {
        std::vector<Shown> rows = Rows();
        return rows.size() == 2 && rows[0].status != QV_GetPhrase("sending") && rows[1].sender == "Echo Bot";
    })) << ::testing::PrintToString(Rows().size());
    std::vector<Shown> rows = Rows();
    EXPECT_EQ(rows[0].sender, "Demo User") << "the user's own name on the service";
    EXPECT_EQ(rows[0].status.size(), 8u) << rows[0].status << ": today's time, hh:mm:ss";
    EXPECT_EQ(rows[1].body, "Hello there");
    EXPECT_EQ(QV_GetUnreadMessageCount(Chat()->Handle(), 0), 0) << "an answer to the active chat is read";

    MessageView& view = *Chat()->View();
    UpdateWindow(Chat()->hwnd());
    UpdateWindow(view.hwnd());
    EXPECT_GT(ColoursIn(view.hwnd(), view.GetItemRect(static_cast<int>(view.GetRows().size()) - 1)), 2u) << "the answer's row is drawn";
    SaveScreen("chat-echo-240x320");

    // The same contact again brings the same window.
    ChatWindow* first = Chat();
    QV_CallFunction("Messaging/Chat/Contact", first->Handle());
    EXPECT_EQ(Chat(), first);
}

TEST_F(ChatEndToEnd, MessagesThatArrivedBeforeTheChatOpenedAreLoadedAndRead)
{
    FreshScreen screen(kScreenSizes[0]);
    GetMainWindow();
    OpenContactsTab();
    GetChatModule();
    SignInAsDemo();
    ContactHandle alice = nullptr;
    ASSERT_TRUE(PumpUntil([&] {
        ContactHandle unread[8] {};
        uint32_t count = 8;
        QV_GetUnreadContacts(unread, &count);
        for (uint32_t i = 0; i < count; ++i) {
            ContactData data {};
            data.size = sizeof data;
            QV_GetContactData(unread[i], &data);
            if (data.nickname && std::string(data.nickname) == "Alice")
                alice = unread[i];
        }
        return alice != nullptr;
    }));
    EXPECT_EQ(QV_GetUnreadMessageCount(alice, 0), 1);
    OpenChatFromContactList("Alice");
    ASSERT_TRUE(PumpUntil([&] { return !Rows().empty(); }));
    EXPECT_EQ(Rows()[0].sender, "Alice");
    EXPECT_EQ(Rows()[0].body, "Welcome to Yarvo!");
    EXPECT_EQ(QV_GetUnreadMessageCount(alice, 0), 0);

    // Closing the chat with its soft key lets the module forget it.
    PostMessageW(Chat()->hwnd(), WM_COMMAND, ChatWindow::kCommandClose, 0);
    ASSERT_TRUE(PumpUntil([&] { return Components().chatModule->Chats().empty(); }));
}


// A picture another account sends arrives in pieces and shows in the open chat as a thumbnail
// with its caption.
TEST_F(ChatEndToEnd, APictureFromAContactShowsAsAThumbnailInHerChat)
{
    FreshScreen screen(kScreenSizes[0]);
    SignInAndOpen("Alice");
    ASSERT_TRUE(PumpUntil([&] { return Rows().size() == 1; }));
    const std::string picture = SolidPicture(320, 240, u"image/jpeg");
    ASSERT_GT(picture.size(), 400u);
    Control(R"({"cmd": "inject_message", "from": "alice", "to": "demo", "content_type": "image/jpeg", )"
            R"("caption": "From the summit", "piece_size": 200, "body_b64": ")" + Base64(picture) + "\"}");
    MessageView& view = *Chat()->View();
    ImageMessageItem* row = nullptr;
    ASSERT_TRUE(PumpUntil([&] {
        row = view.GetRows().empty() ? nullptr : dynamic_cast<ImageMessageItem*>(view.GetRows().back().Get());
        return row && row->Data().complete;
    }));
    EXPECT_EQ(MessageBodyText(row->Data()), picture) << "every piece, in order";
    EXPECT_EQ(WideToUtf8(row->ContentText()), "From the summit");
    UpdateWindow(Chat()->hwnd());
    UpdateWindow(view.hwnd());
    ASSERT_TRUE(row->HasThumbnail());
    // As wide as the bubble allows, three quarters of that high.
    EXPECT_EQ(row->ThumbnailSize().cy, row->ThumbnailSize().cx * 3 / 4);
    const RECT rect = view.GetItemRect(static_cast<int>(view.GetRows().size()) - 1);
    POINT origin { 0, 0 };
    ClientToScreen(view.hwnd(), &origin);
    int red = 0;
    for (int y = rect.top; y < rect.bottom; ++y)
        for (int x = rect.left; x < rect.right; ++x) {
            const COLORREF pixel = PlatformTest_ScreenPixel(origin.x + x, origin.y + y);
            red += GetRValue(pixel) > 150 && GetGValue(pixel) < 80 && GetBValue(pixel) < 80 ? 1 : 0;
        }
    EXPECT_GT(red, row->ThumbnailSize().cx * row->ThumbnailSize().cy * 9 / 10);
    SaveScreen("chat-picture-240x320");
}

// Groups made and joined through the server: a new group, then a room that asks for its
// password; both end up among the user's groups.
TEST_F(ChatEndToEnd, AGroupIsCreatedAndAPasswordRoomJoinedThroughTheWizards)
{
    FreshScreen screen(kScreenSizes[0]);
    GetMainWindow();
    GetContactList();
    SignInAsDemo();
    auto groupNamed = [](const std::string& name) {
        int64_t id = 0;
        for (bool more = QV_EnumGroupsBegin(&id) != 0; more; more = (id = QV_EnumGroupsNext(id)) != 0) {
            GroupHandle group = QV_GetGroup(id, 0);
            GroupData data {};
            data.size = sizeof data;
            QV_GetGroupData(group, &data);
            const bool found = data.name && name == data.name;
            QV_ReleaseGroup(group);
            if (found)
                return true;
        }
        return false;
    };
    auto ok = [](HWND wizard) {
        ASSERT_TRUE(platform_test::PressSoftKey(wizard, 0));
        PlatformTest_RunUntilIdle();
    };

    SendMessageW(GetMainWindow()->hwnd(), WM_COMMAND, MainWindow::kCommandCreateGroup, 0);
    CreateGroupWizard* create = Components().createGroupWizard;
    ASSERT_NE(create, nullptr);
    PlatformTest_RunUntilIdle();
    SetWindowTextW(create->NameEdit()->hwnd(), u"hikers");
    ok(create->hwnd());
    ASSERT_TRUE(PumpUntil([&] { return create->Step() == CreateGroupWizard::Created; }));
    EXPECT_EQ(create->heading(), Utf8ToWide(QV_GetPhrase("group created")));
    ASSERT_TRUE(PumpUntil([&] { return groupNamed("hikers"); }));
    ok(create->hwnd());
    EXPECT_EQ(Components().createGroupWizard, nullptr);

    SendMessageW(GetMainWindow()->hwnd(), WM_COMMAND, MainWindow::kCommandJoinGroup, 0);
    JoinGroupWizard* join = Components().joinGroupWizard;
    ASSERT_NE(join, nullptr);
    PlatformTest_RunUntilIdle();
    SetWindowTextW(join->NameEdit()->hwnd(), u"secret room");
    ok(join->hwnd());
    ASSERT_TRUE(PumpUntil([&] { return join->Step() == JoinGroupWizard::Password; })) << "the room has a password";
    SetWindowTextW(join->PasswordEdit()->hwnd(), u"letmein");
    ok(join->hwnd());
    ASSERT_TRUE(PumpUntil([&] { return join->Step() == JoinGroupWizard::Finished; }));
    EXPECT_EQ(join->heading(), Utf8ToWide(QV_GetPhrase("group joined")));
    EXPECT_TRUE(PumpUntil([&] { return groupNamed("Secret room"); }));
    SaveScreen("join-group-joined-240x320");
    ok(join->hwnd());
    EXPECT_EQ(Components().joinGroupWizard, nullptr);
}

TEST_F(ChatEndToEnd, RepliesInTheBackgroundStayUnreadAndAppearReadOnceTheChatIsActivated)
{
    FreshScreen screen(kScreenSizes[1]);
    SignInAndOpen("Alice");
    ASSERT_TRUE(PumpUntil([&] { return Rows().size() == 1; }));
    ContactHandle alice = Chat()->Handle();
    // The contact list comes to the front; the chat stays open behind it.
    HWND main = static_cast<HWND>(QV_GetVariantPtr(kVariantMainWindow));
    Chat()->Hide();
    SetForegroundWindow(main);
    PlatformTest_RunUntilIdle();
    ASSERT_NE(GetForegroundWindow(), Chat()->hwnd());

    Control(R"({"cmd": "inject_message", "from": "alice", "to": "demo", "text": "Still there?"})");
    Control(R"({"cmd": "inject_message", "from": "alice", "to": "demo", "text": "Hello?"})");
    ASSERT_TRUE(PumpUntil([&] { return QV_GetUnreadMessageCount(alice, 0) == 2; }));
    EXPECT_EQ(Rows().size(), 1u) << "nothing is added while the chat is in the background";

    // Her row in the contact list counts them.
    UpdateWindow(View().hwnd());
    const int row = ContactRowIndex(View(), "Alice");
    ASSERT_GE(row, 0);
    auto* item = static_cast<ContactItem*>(View().GetRows()[static_cast<size_t>(row)].Get());
    EXPECT_TRUE(item->ShowingUnread());
    EXPECT_EQ(WideToUtf8(item->StatusText()), WideToUtf8(PhraseWithCount("x new messages", 2)));

    // So does the chats menu, from which the user goes back to her chat: the contact list, a
    // separator, then the conversations, contacts before groups (Bob's welcome waits too).
    std::vector<std::u16string> items;
    MenuDriver driver;
    driver.Post([&] {
        items = platform_test::PopupMenuItems();
        const auto at = std::find(items.begin(), items.end(), u"Alice (2)");
        if (at == items.end())
            platform_test::DismissPopupMenu();
        else
            platform_test::ChoosePopupMenuItem(static_cast<int>(at - items.begin()));
    });
    SendMessageW(main, WM_COMMAND, MainWindow::kCommandChats, 0);
    ASSERT_EQ(items.size(), 5u) << ::testing::PrintToString(items.size());
    EXPECT_EQ(items[0], Utf8ToWide(QV_GetPhrase("contact list")));
    EXPECT_EQ(items[1], u"");
    const std::set<std::u16string> contacts { items[2], items[3] };
    EXPECT_EQ(contacts, (std::set<std::u16string> { u"Alice (2)", u"Bob (1)" }));
    EXPECT_EQ(items[4], u"Test room (1)");
    ASSERT_TRUE(PumpUntil([&] { return GetForegroundWindow() == Chat()->hwnd(); }));
    EXPECT_EQ(Bodies(Chat()), (std::vector<std::string> { "Welcome to Yarvo!", "Still there?", "Hello?" }));
    EXPECT_EQ(QV_GetUnreadMessageCount(alice, 0), 0);
    PlatformTest_RunUntilIdle();
    WCHAR title[64] {};
    SHGetNavBarText(title, 64);
    EXPECT_EQ(std::u16string(title), u"Alice") << "the chat's title over it";
    EXPECT_EQ(GetFocus(), Chat()->TextInput()) << "typing goes on where it was";
    SaveScreen("chat-unread-loaded-480x640");
}

TEST_F(ChatEndToEnd, TheHistoryRowFetchesOlderMessagesUntilTheServerHasNoMore)
{
    FreshScreen screen(kScreenSizes[0]);
    SignInAndOpen("Alice");
    ASSERT_TRUE(PumpUntil([&] { return Rows().size() == 1; }));
    MessageView& view = *Chat()->View();
    ASSERT_TRUE(view.HasHistoryRow());
    ASSERT_NE(dynamic_cast<HistoryItem*>(view.GetRows().front().Get()), nullptr);

    // Up on the first row asks for one older message.
    SetFocus(view.hwnd());
    view.JumpTo(true);
    PlatformTest_KeyPress(VK_UP);
    PlatformTest_RunUntilIdle();
    EXPECT_EQ(WaitingRows(Chat()), 2u) << "a placeholder below the history row";
    ASSERT_TRUE(PumpUntil([&] { return Rows().size() == 2 && Chat()->GetHistoryState() == ChatWindow::kHistoryIdle; }));
    EXPECT_EQ(Bodies(Chat()), (std::vector<std::string> { "Fine, thanks", "Welcome to Yarvo!" }));
    EXPECT_TRUE(view.HasHistoryRow()) << "more history is there";
    EXPECT_EQ(WaitingRows(Chat()), 1u);
    SaveScreen("chat-history-240x320");

    // A double tap on the history row asks for ten; three are left, and the server says so.
    DoubleTapRow(view, 0);
    EXPECT_EQ(WaitingRows(Chat()), 11u);
    ASSERT_TRUE(PumpUntil([&] { return !view.HasHistoryRow(); }));
    EXPECT_EQ(WaitingRows(Chat()), 0u) << "no placeholder and no history row left";
    std::vector<Shown> rows = Rows();
    EXPECT_EQ(Bodies(Chat()), (std::vector<std::string> { "Hi Alice", "Hi Demo", "How are you?", "Fine, thanks",
                                                          "Welcome to Yarvo!" }));
    EXPECT_EQ(rows[0].sender, "Demo User") << "the user's own lines";
    EXPECT_EQ(rows[1].sender, "Alice");
    // One bubble per sender's run: the user's line, then Alice's, and so on.
    auto* first = dynamic_cast<MessageItem*>(view.GetRows()[0].Get());
    auto* second = dynamic_cast<MessageItem*>(view.GetRows()[1].Get());
    ASSERT_TRUE(first && second);
    EXPECT_TRUE(first->IsFirstOfRun() && first->IsLastOfRun());
    EXPECT_EQ(first->GetKind(), MessageItem::Kind::Own);
    EXPECT_EQ(second->GetKind(), MessageItem::Kind::Other);
    EXPECT_EQ(QV_GetUnreadMessageCount(Chat()->Handle(), 0), 0) << "history is never unread";

    // Up on the first row asks nothing more.
    view.JumpTo(true);
    PlatformTest_KeyPress(VK_UP);
    PlatformTest_RunUntilIdle();
    EXPECT_EQ(WaitingRows(Chat()), 0u);
    SaveScreen("chat-history-all-240x320");
}

// Two chats wait for history at once (the server holds the end of each answer): each shows only
// its own conversation's lines.
TEST_F(ChatEndToEnd, TwoChatsFetchingHistoryAtOnceKeepTheirMessagesApart)
{
    FreshScreen screen(kScreenSizes[0]);
    SignInAndOpen("Alice");
    ChatWindow* alice = Chat();
    ASSERT_TRUE(PumpUntil([&] { return RowsOf(alice).size() == 1; }));
    Control(R"({"cmd": "faults", "hold_history": true})");
    ASSERT_EQ(alice->RequestHistory(10), 1);
    ASSERT_TRUE(PumpUntil([&] { return RowsOf(alice).size() == 5; }));
    EXPECT_EQ(alice->GetHistoryState(), ChatWindow::kHistoryArriving) << "the server has not ended the answer";

    ChatWindow* room = OpenGroupChat(5001);
    ASSERT_NE(room, nullptr);
    ASSERT_EQ(room->RequestHistory(10), 1);
    ASSERT_TRUE(PumpUntil([&] { return RowsOf(room).size() >= 3; }));
    PlatformTest_RunUntilIdle();
    EXPECT_EQ(Bodies(room), (std::vector<std::string> { "Anyone here?", "Yes", "Hello room" }));
    EXPECT_EQ(Bodies(alice), (std::vector<std::string> { "Hi Alice", "Hi Demo", "How are you?", "Fine, thanks",
                                                         "Welcome to Yarvo!" }));
    EXPECT_EQ(alice->PendingHistory(), 6) << "the six placeholders still wait";
}

// A history line with no placeholder left (more than was asked for) is not shown, and nothing
// outside the view is touched.
TEST_F(ChatEndToEnd, AHistoryMessageBeyondWhatWasAskedForIsIgnored)
{
    FreshScreen screen(kScreenSizes[0]);
    SignInAndOpen("Alice");
    ASSERT_TRUE(PumpUntil([&] { return Rows().size() == 1; }));
    Control(R"({"cmd": "faults", "hold_history": true})");
    ASSERT_EQ(Chat()->RequestHistory(1), 1);
    ASSERT_TRUE(PumpUntil([&] { return Rows().size() == 2; }));
    ASSERT_EQ(Chat()->GetHistoryState(), ChatWindow::kHistoryArriving);
    ASSERT_EQ(Chat()->PendingHistory(), 0);

    Announce(Chat()->Handle(), Chat()->Handle(), false, "one too many", 3);
    PlatformTest_RunUntilIdle();
    EXPECT_EQ(Bodies(Chat()), (std::vector<std::string> { "Fine, thanks", "Welcome to Yarvo!" }));
    EXPECT_TRUE(Chat()->View()->HasHistoryRow());
    EXPECT_NE(dynamic_cast<HistoryItem*>(Chat()->View()->GetRows().front().Get()), nullptr);
}

// The answer to a history request comes after its chat was closed: nobody takes it.
TEST_F(ChatEndToEnd, AHistoryAnswerAfterTheChatClosedIsIgnored)
{
    FreshScreen screen(kScreenSizes[0]);
    SignInAndOpen("Alice");
    ASSERT_TRUE(PumpUntil([&] { return Rows().size() == 1; }));
    ContactHandle alice = QV_DuplicateContactHandle(Chat()->Handle());
    Control(R"({"cmd": "faults", "delay_commands": {"RESPONSE": 1}})");
    ASSERT_EQ(Chat()->RequestHistory(2), 1);
    ASSERT_TRUE(PumpUntil([&] { return Chat()->GetHistoryState() == ChatWindow::kHistorySent; }));
    DestroyWindow(Chat()->hwnd());
    ASSERT_TRUE(Components().chatModule->Chats().empty());

    int history = 0;
    Subscription* watch = QV_EventSubscribe(
        [](void* context, void* parameter) -> intptr_t {
            *static_cast<int*>(context) += MessageRecord(static_cast<MessageHandle>(parameter)).origin == 3;
            return 0;
        },
        kEventMessagesNew, &history, 0);
    EXPECT_TRUE(PumpUntil([&] { return history == 2; }));
    QV_EventUnsubscribe(watch);

    // A new chat of the same contact starts afresh; its own answer comes after the old one's end.
    QV_CallFunction("Messaging/Chat/Contact", alice);
    QV_ReleaseContact(alice);
    ASSERT_NE(Chat(), nullptr);
    EXPECT_EQ(Chat()->GetHistoryState(), ChatWindow::kHistoryIdle);
    ASSERT_EQ(Chat()->RequestHistory(1), 1);
    ASSERT_TRUE(PumpUntil([&] { return Rows().size() == 1 && Chat()->GetHistoryState() == ChatWindow::kHistoryIdle; }));
    EXPECT_EQ(Bodies(Chat()), (std::vector<std::string> { "Fine, thanks" })) << "the welcome was read before";
    EXPECT_TRUE(Chat()->View()->HasHistoryRow());
}

// Group events in a group's history show as the event rows they are live, and split the bubbles
// of the member around them.
TEST_F(ChatEndToEnd, GroupEventsFromHistoryAreEventRowsBetweenTheBubbles)
{
    FreshScreen screen(kScreenSizes[0]);
    SignInAndOpen("Alice");
    ChatWindow* room = OpenGroupChat(5001);
    ASSERT_NE(room, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return GetForegroundWindow() == room->hwnd() && RowsOf(room).size() == 1; }));
    // Bob's lines around an event of his, older than the room's history; kept from this session
    // so that they reach it only as history.
    Control(R"({"cmd": "faults", "silent": true})");
    Control(R"({"cmd": "inject_message", "from": "bob", "group": 5001, "text": "Still here", "at": "1765400107.000000"})");
    Control(R"({"cmd": "inject_message", "from": "bob", "group": 5001, "content_type": "morvanta/x-admin", "body_b64": ")"
            + Base64(AdminBody(8, "Alice", 1002)) + R"(", "at": "1765400105.000000"})");
    Control(R"({"cmd": "faults", "silent": false})");

    ASSERT_EQ(room->RequestHistory(4), 1);
    ASSERT_TRUE(PumpUntil([&] { return room->GetHistoryState() == ChatWindow::kHistoryIdle && room->PendingHistory() == 0; }));
    const auto& rows = room->View()->GetRows();
    // Below the history row while the server may have more.
    const size_t first = room->View()->HasHistoryRow() ? 1 : 0;
    ASSERT_EQ(rows.size(), first + 5);
    auto* before = dynamic_cast<MessageItem*>(rows[first].Get());
    auto* event = dynamic_cast<EventItem*>(rows[first + 1].Get());
    auto* after = dynamic_cast<MessageItem*>(rows[first + 2].Get());
    ASSERT_TRUE(before && event && after);
    EXPECT_EQ(WideToUtf8(before->ContentText()), "Anyone here?");
    EXPECT_EQ(WideToUtf8(event->Text()), "Bob silenced Alice");
    EXPECT_EQ(WideToUtf8(after->ContentText()), "Still here");
    EXPECT_TRUE(before->IsLastOfRun() && after->IsFirstOfRun()) << "two bubbles of Bob's";
    EXPECT_EQ(Bodies(room), (std::vector<std::string> { "Anyone here?", "Still here", "Yes", "Hello room" }));
}

// A live line of a group from a member the contact list does not know reaches the group's chat
// and is read there; no private chat takes it.
TEST_F(ChatEndToEnd, ALiveGroupLineFromAnUnknownMemberIsShownInTheGroupsChat)
{
    FreshScreen screen(kScreenSizes[0]);
    SignInAndOpen("Alice");
    ChatWindow* alice = Chat();
    ChatWindow* room = OpenGroupChat(5001);
    ASSERT_NE(room, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return GetForegroundWindow() == room->hwnd() && RowsOf(room).size() == 1; }));
    const size_t aliceRows = RowsOf(alice).size();

    // No sender: nobody the contact list knows.
    OwnedMessage message = Announce(nullptr, room->Handle(), true, "From somebody new", 1);
    PlatformTest_RunUntilIdle();
    EXPECT_EQ(Bodies(room), (std::vector<std::string> { "Hello room", "From somebody new" }));
    EXPECT_EQ(MessageRecord(message.Get()).read, 1) << "shown in the active chat, so read";
    EXPECT_EQ(RowsOf(alice).size(), aliceRows);
}

// Shift+Enter breaks the line and Enter sends both lines; Left and Right in an empty input move
// between the text input and the photo button.
TEST_F(ChatEndToEnd, TheInputBreaksLinesWithShiftEnterAndSwitchesModeWhenEmpty)
{
    FreshScreen screen(kScreenSizes[0]);
    SignInAndOpen("Bob");
    ASSERT_TRUE(PumpUntil([&] { return Rows().size() == 1 && GetFocus() == Chat()->TextInput(); }));
    PlatformTest_TypeText(u"Two");
    PlatformTest_KeyDown(VK_SHIFT);
    PlatformTest_KeyPress(VK_RETURN);
    PlatformTest_KeyUp(VK_SHIFT);
    PlatformTest_TypeText(u"lines");
    PlatformTest_RunUntilIdle();
    EXPECT_EQ(Rows().size(), 1u) << "nothing sent yet";
    PlatformTest_KeyPress(VK_LEFT);
    PlatformTest_RunUntilIdle();
    EXPECT_EQ(Chat()->CurrentInputMode(), ChatWindow::kModeText) << "Left moves the caret in typed text";
    PlatformTest_KeyPress(VK_RETURN);
    ASSERT_TRUE(PumpUntil([&] { return Rows().size() == 2; }));
    EXPECT_EQ(Rows()[1].body, "Two\r\nLines") << "a new line starts with a capital";

    PlatformTest_KeyPress(VK_LEFT);
    PlatformTest_RunUntilIdle();
    EXPECT_EQ(Chat()->CurrentInputMode(), ChatWindow::kModePhoto);
    EXPECT_TRUE(IsWindowVisible(Chat()->Photo()->hwnd()));
    EXPECT_FALSE(IsWindowVisible(Chat()->TextInput()));
    EXPECT_EQ(GetFocus(), Chat()->ModeBar()->hwnd()) << "the mode bar takes the arrows on";
    UpdateWindow(Chat()->hwnd());
    SaveScreen("chat-photo-button-240x320");
    PlatformTest_KeyPress(VK_RIGHT);
    PlatformTest_RunUntilIdle();
    EXPECT_EQ(Chat()->CurrentInputMode(), ChatWindow::kModeText);
    PlatformTest_KeyPress(VK_DOWN);
    PlatformTest_RunUntilIdle();
    EXPECT_EQ(GetFocus(), Chat()->TextInput());
}

// "close" asks first when the user wants it so; a group the user left closes its chat.
TEST_F(ChatEndToEnd, CloseAsksFirstWhenWantedAndALeftGroupClosesItsChat)
{
    FreshScreen screen(kScreenSizes[0]);
    SignInAndOpen("Alice");
    QV_SetSettingLong("Core/ConfirmMessageWndClose", 1);
    MenuDriver driver;
    driver.Post([] { platform_test::DismissPopupMenu(); });
    ASSERT_TRUE(platform_test::PressSoftKey(Chat()->hwnd(), 1));
    PlatformTest_RunUntilIdle();
    ASSERT_NE(Chat(), nullptr) << "dismissed: the chat stays";
    driver.Post([] { platform_test::ChoosePopupMenuItem(0); });
    ASSERT_TRUE(platform_test::PressSoftKey(Chat()->hwnd(), 1));
    ASSERT_TRUE(PumpUntil([&] { return Components().chatModule->Chats().empty(); }));

    ChatWindow* room = OpenGroupChat(5001);
    ASSERT_NE(room, nullptr);
    EXPECT_NE(SendMessageW(room->hwnd(), WM_GETICON, ICON_SMALL, 0), 0) << "the group's icon";
    GroupData left {};
    left.size = sizeof left;
    left.mask = kGroupMaskState;
    left.state = kGroupStateLeft;
    QV_SetGroupData(room->Handle(), &left);
    EXPECT_TRUE(PumpUntil([&] { return Components().chatModule->Chats().empty(); }));
}

// A double tap on a member's line in a group opens a private chat with the member; the member's
// group lines go on reaching only the group chat.
TEST_F(ChatEndToEnd, ADoubleTapOnAGroupMembersLineOpensAPrivateChatThatGroupLinesDoNotReach)
{
    FreshScreen screen(kScreenSizes[0]);
    SignInAndOpen("Alice");
    ChatWindow* room = OpenGroupChat(5001);
    ASSERT_NE(room, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return GetForegroundWindow() == room->hwnd() && RowsOf(room).size() == 1; }));
    Control(R"({"cmd": "inject_message", "from": "bob", "group": 5001, "text": "Hi all"})");
    ASSERT_TRUE(PumpUntil([&] { return RowsOf(room).size() == 2; }));
    EXPECT_EQ(RowsOf(room)[1].sender, "Bob");

    MessageView& view = *room->View();
    DoubleTapRow(view, static_cast<int>(view.GetRows().size()) - 1);
    ChatWindow* bob = nullptr;
    ASSERT_TRUE(PumpUntil([&] {
        for (const auto& [key, chat] : Components().chatModule->Chats())
            if (!chat->IsGroup() && chat->GetTitle() == u"Bob")
                bob = chat;
        return bob && GetForegroundWindow() == bob->hwnd();
    }));
    ASSERT_TRUE(PumpUntil([&] { return RowsOf(bob).size() == 1; })) << "Bob's own waiting message";

    Control(R"({"cmd": "inject_message", "from": "bob", "group": 5001, "text": "Anyone?"})");
    ASSERT_TRUE(PumpUntil([&] { return QV_GetUnreadMessageCount(room->Handle(), 1) == 1; }));
    EXPECT_EQ(Bodies(bob), (std::vector<std::string> { "Call me when you are back" }));
    QV_CallFunction(ChatModule::kGroupChatFunction, room->Handle());
    ASSERT_TRUE(PumpUntil([&] { return RowsOf(room).size() == 3; }));
    EXPECT_EQ(Bodies(room), (std::vector<std::string> { "Hello room", "Hi all", "Anyone?" }));
}

// Both sides of a conversation type at once: the user here, Bob in a process of his own on a
// device root of his own (this test program started again, running the same program signed in
// as Bob). Each side types its lines, waits until each ends with its time or "failed", and then
// until it shows every line the server took from the other; what each side shows is written
// down and held against what the server took.
constexpr const char* kOtherSideAction = "chat-other-side";
constexpr int kTypedEachSide = 200;
// The handshake folder and the server's ports ("<control>:<messaging>"), handed to Bob's process.
constexpr const char* kHandshakeVariable = "TEST_CHAT_HANDSHAKE";
constexpr const char* kPortVariable = "TEST_CHAT_PORT";

bool Exists(const std::string& path)
{
    return std::filesystem::exists(path);
}

void Touch(const std::string& path)
{
    std::FILE* file = std::fopen(path.c_str(), "w");
    if (file)
        std::fclose(file);
}

// One side of the conversation, run the same way in either process.
class ConversationSide : public ChatEndToEnd {
public:
    void TestBody() override { }

    // Types the side's lines into its open chat: "<word> 0", "<word> 1", ...
    std::vector<std::string> TypeLines(const std::string& word)
    {
        std::vector<std::string> typed;
        for (int i = 0; i < kTypedEachSide; ++i) {
            typed.push_back(word + " " + std::to_string(i));
            PlatformTest_TypeText(Utf8StringToWide(typed.back()).c_str());
            PlatformTest_KeyPress(VK_RETURN);
            PlatformTest_RunUntilIdle();
        }
        return typed;
    }

    // Every line of the side's own ends with its time or "failed", and the session is up.
    bool OwnLinesSettled(const std::string& me)
    {
        const std::string failed = QV_GetPhrase("failed");
        for (const Shown& row : Rows())
            if (row.sender == me && row.status != failed && row.status.find(':') == std::string::npos)
                return false;
        return QV_GetVariantLong(kVariantConnectionState) == 100;
    }

    // The side shows every line the server took from the other.
    bool HasAllTheirs(const std::string& theirName, const std::string& from, const std::string& to)
    {
        std::set<std::string> shown;
        for (const Shown& row : Rows())
            if (row.sender == theirName)
                shown.insert(Md5Hex(row.body));
        for (const auto& [digest, count] : ParseDigests(
                 Control(R"({"cmd": "message_digests", "from": ")" + from + R"(", "to": ")" + to + "\"}")))
            if (!shown.count(digest))
                return false;
        return true;
    }

    // Bob's side in a process of its own: signs in to the parent's server, opens the user's chat,
    // types, and writes what his chat shows once both sides are done; 0 when it got that far.
    int RunAsBob()
    {
        const std::string handshake = std::getenv(kHandshakeVariable);
        const char* ports = std::getenv(kPortVariable);
        SetUp();
        controlPort = std::atoi(ports);
        m_needsServer = false;
        UseServers({ std::atoi(std::strchr(ports, ':') + 1) });
        WriteCredentials("bob", "bob");
        QV_SetSettingLong("advanced.powersave", 0);
        GetMainWindow();
        OpenContactsTab();
        GetChatModule();
        LoadAndStart();
        bool done = WaitForState(100, 60);
        if (done) {
            OpenChatFromContactList("Demo User");
            done = !HasFatalFailure() && PumpUntil([&] { return GetFocus() == Chat()->TextInput(); });
        }
        if (done) {
            Touch(handshake + "/bob-ready");
            done = PumpUntil([&] { return Exists(handshake + "/go"); }, 120); // both start typing together
        }
        if (done) {
            TypeLines("Theirs");
            done = PumpUntil([&] { return OwnLinesSettled("Bob"); }, 240);
            Touch(handshake + "/bob-typed");
        }
        if (done)
            done = PumpUntil([&] { return Exists(handshake + "/demo-typed"); }, 300)
                && PumpUntil([&] { return HasAllTheirs("Demo User", "demo", "bob"); }, 120);
        PlatformTest_RunUntilIdle();
        if (Chat()) {
            WriteReport(handshake + "/bob-report", Rows(), QV_GetUnreadMessageCount(Chat()->Handle(), 0));
            SaveScreen("chat-through-cuts-other-side-240x320");
        } else {
            WriteReport(handshake + "/bob-report", {}, -1);
        }
        TearDown();
        return done && !HasFailure() ? 0 : 1;
    }

    bool Online(const char* user)
    {
        return Control(std::string(R"({"cmd": "online", "user": ")") + user + "\"}").find("\"online\": true")
            != std::string::npos;
    }

    // The chat's rows as "sender<TAB>status<TAB>body" lines, then "unread<TAB>n"; written
    // whole under its name at once.
    static void WriteReport(const std::string& path, const std::vector<Shown>& rows, int unread)
    {
        std::string text;
        for (const Shown& row : rows)
            text += row.sender + "\t" + row.status + "\t" + row.body + "\n";
        text += "unread\t" + std::to_string(unread) + "\n";
        const std::string partial = path + ".part";
        std::FILE* file = std::fopen(partial.c_str(), "w");
        if (!file)
            return;
        std::fwrite(text.data(), 1, text.size(), file);
        std::fclose(file);
        std::filesystem::rename(partial, path);
    }

    static bool ReadReport(const std::string& path, std::vector<Shown>& rows, int& unread)
    {
        std::FILE* file = std::fopen(path.c_str(), "r");
        if (!file)
            return false;
        char line[1024];
        unread = -1;
        while (std::fgets(line, sizeof line, file)) {
            std::string text(line);
            if (!text.empty() && text.back() == '\n')
                text.pop_back();
            const size_t first = text.find('\t');
            const size_t second = first == std::string::npos ? first : text.find('\t', first + 1);
            if (text.rfind("unread\t", 0) == 0)
                unread = std::atoi(text.c_str() + 7);
            else if (second != std::string::npos)
                rows.push_back({ text.substr(0, first), text.substr(first + 1, second - first - 1), text.substr(second + 1) });
        }
        std::fclose(file);
        return true;
    }

};

const testdevice::ChildAction g_otherSide(kOtherSideAction, [] {
    ConversationSide side;
    return side.RunAsBob();
});

class ChatEndToEndBothSides : public ConversationSide {
protected:
    // What one side shows, held against what the server took: every line once; each of the
    // side's own with its time (taken once) or "failed" (taken at most once); each line the
    // server took from the other side shown once; nothing unread in the open chat.
    void CheckSide(const std::string& side, const std::vector<Shown>& rows, int unread, const std::string& me,
                   const std::string& them, const std::vector<std::string>& mine, const std::vector<std::string>& theirs,
                   const std::map<std::string, int>& tookFromMe, const std::map<std::string, int>& tookFromThem,
                   unsigned seed)
    {
        const std::string failed = QV_GetPhrase("failed");
        std::map<std::string, int> shown;
        std::map<std::string, std::string> statusOf;
        for (const Shown& row : rows) {
            ++shown[row.sender + ": " + row.body];
            if (row.sender == me)
                statusOf[row.body] = row.status;
        }
        for (const auto& [line, count] : shown)
            EXPECT_EQ(count, 1) << side << ": " << line << " shows more than once, seed " << seed;
        int failures = 0;
        for (const std::string& body : mine) {
            ASSERT_EQ(statusOf.count(body), 1u) << side << ": " << body << " is not in the chat, seed " << seed;
            const auto at = tookFromMe.find(Md5Hex(body));
            const int atServer = at == tookFromMe.end() ? 0 : at->second;
            if (statusOf[body] == failed) {
                ++failures;
                EXPECT_LE(atServer, 1) << side << ": " << body;
            } else {
                EXPECT_EQ(atServer, 1) << side << ": " << body << " shows " << statusOf[body] << ", seed " << seed;
            }
        }
        size_t total = 0;
        for (const auto& [digest, count] : tookFromMe)
            total += static_cast<size_t>(count);
        EXPECT_LE(total, mine.size()) << side << ": the server took nothing the user did not type";
        for (const std::string& body : theirs) {
            const auto at = tookFromThem.find(Md5Hex(body));
            EXPECT_EQ(shown[them + ": " + body], at == tookFromThem.end() ? 0 : at->second)
                << side << ": " << body << ", seed " << seed;
        }
        EXPECT_EQ(unread, 0) << side << ": everything arrived in the active chat";
        EXPECT_EQ(failures, 0) << side << ": a resumed session confirms what it had on its way, seed " << seed;
        std::printf("%s: %d typed, %d failed, %zu lines shown\n", side.c_str(), static_cast<int>(mine.size()), failures,
                    rows.size());
    }
};

TEST_F(ChatEndToEndBothSides, BothSidesTypingThroughRandomCutsEndConfirmedOrFailedAndShowWhatTheServerTook)
{
    const unsigned seed = DropSeed();
    std::printf("drop seed %u (YARVO_DROP_SEED=%u repeats it)\n", seed, seed);
    FreshScreen screen(kScreenSizes[0]);
    QV_SetSettingLong("advanced.powersave", 0); // reconnects after the shortest back-off
    SignInAndOpen("Bob");
    ASSERT_TRUE(PumpUntil([&] { return Rows().size() == 1; })) << "Bob's waiting message";
    ContactHandle bob = Chat()->Handle();

    const std::string handshake = root + "/handshake";
    std::filesystem::create_directories(handshake);
    setenv(kHandshakeVariable, handshake.c_str(), 1);
    // The control port, then the messaging port.
    setenv(kPortVariable, (std::to_string(controlPort) + ":" + std::to_string(ports[0])).c_str(), 1);
    const int child = testdevice::StartChild(kOtherSideAction);
    unsetenv(kHandshakeVariable);
    unsetenv(kPortVariable);
    ASSERT_GT(child, 0);
    int status = -1;
    auto childEnded = [&] { return status != -1 || waitpid(child, &status, WNOHANG) == child; };
    struct Reap {
        int pid;
        int& status;
        ~Reap()
        {
            if (status == -1)
                testdevice::KillChild(pid);
        }
    } reap { child, status };
    ASSERT_TRUE(PumpUntil([&] { return Exists(handshake + "/bob-ready") || childEnded(); }, 120));
    ASSERT_TRUE(Exists(handshake + "/bob-ready")) << "Bob's side did not get his chat open";
    ASSERT_TRUE(PumpUntil([&] { return Online("bob"); }));

    Control("{\"cmd\": \"faults\", \"drop_chance\": 0.008, \"drop_seed\": " + std::to_string(seed)
            + ", \"drop_limit\": 6}");
    Touch(handshake + "/go");
    const std::vector<std::string> mine = TypeLines("Mine");
    ASSERT_TRUE(PumpUntil([&] { return OwnLinesSettled("Demo User"); }, 240)) << "seed " << seed;
    Touch(handshake + "/demo-typed");
    ASSERT_TRUE(PumpUntil([&] { return Exists(handshake + "/bob-typed") || childEnded(); }, 300));
    ASSERT_TRUE(PumpUntil([&] { return HasAllTheirs("Bob", "bob", "demo"); }, 120)) << "seed " << seed;
    ASSERT_TRUE(PumpUntil([&] { return Exists(handshake + "/bob-report") || childEnded(); }, 300));
    PlatformTest_RunUntilIdle();
    SaveScreen("chat-through-cuts-240x320");
    ASSERT_TRUE(PumpUntil([&] { return childEnded(); }, 60));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "Bob's side, status " << status;

    std::vector<std::string> theirs;
    for (int i = 0; i < kTypedEachSide; ++i)
        theirs.push_back("Theirs " + std::to_string(i));
    const std::map<std::string, int> fromDemo
        = ParseDigests(Control(R"({"cmd": "message_digests", "from": "demo", "to": "bob"})"));
    const std::map<std::string, int> fromBob
        = ParseDigests(Control(R"({"cmd": "message_digests", "from": "bob", "to": "demo"})"));
    std::vector<std::string> theirsHere = theirs;
    theirsHere.push_back("Call me when you are back");
    std::map<std::string, int> fromBobHere = fromBob;
    fromBobHere[Md5Hex("Call me when you are back")] = 1; // waiting from before the session
    CheckSide("the user", Rows(), QV_GetUnreadMessageCount(bob, 0), "Demo User", "Bob", mine, theirsHere, fromDemo,
              fromBobHere, seed);

    std::vector<Shown> bobRows;
    int bobUnread = -1;
    ASSERT_TRUE(ReadReport(handshake + "/bob-report", bobRows, bobUnread));
    CheckSide("Bob", bobRows, bobUnread, "Bob", "Demo User", theirs, mine, fromBob, fromDemo, seed);

    const std::string faults = Control(R"({"cmd": "faults"})");
    const size_t drops = faults.find("\"random_drops\": ");
    std::printf("seed %u: %d cuts\n", seed, drops == std::string::npos ? -1 : std::atoi(faults.c_str() + drops + 16));
}

}
