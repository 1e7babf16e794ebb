// Conversations opened from the demo account's contact list, signed in to the development server
// through the real messaging plug-in: typed and sent with Enter, answered, and loaded unread.
#include "chat/ChatModule.h"
#include "chat/ChatWindow.h"
#include "chat/MessageRow.h"
#include "contacts/ContactItem.h"
#include "contacts/ContactList.h"
#include "contacts/ContactListView.h"
#include "shell/ComponentTable.h"
#include "shell/MainWindow.h"

#include "ScreenSizes.h"

#include "DemoProgramTest.h"

#include <toolkit/EditControl.h>
#include <toolkit/ListControl.h>

#include <platform_test.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace {

class ChatEndToEnd : public DemoProgramTest {
protected:
    ChatEndToEnd() : DemoProgramTest("chat-") { }

    // Double-taps the contact's row, as a user opens a chat.
    void OpenChatFromContactList(const std::string& name)
    {
        int index = -1;
        ASSERT_TRUE(PumpUntil([&] {
            UpdateWindow(View().hwnd());
            auto& rows = View().GetRows();
            for (size_t i = 0; i < rows.size(); ++i) {
                auto* contact = dynamic_cast<ContactItem*>(rows[i].Get());
                if (contact && WideToUtf8(contact->DisplayName()) == name)
                    index = static_cast<int>(i);
            }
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
        std::vector<Shown> shown;
        for (auto& row : Chat()->View()->GetRows()) {
            if (auto* message = dynamic_cast<MessageRow*>(row.Get()))
                shown.push_back({ WideToUtf8(message->SenderText()), WideToUtf8(message->StatusText()),
                                  WideToUtf8(message->GetText()) });
        }
        return shown;
    }

    void SaveScreen(const std::string& name)
    {
        std::filesystem::create_directories(YARVO_GALLERY_DIR);
        std::string file = std::string(YARVO_GALLERY_DIR) + "/" + name + ".png";
        EXPECT_TRUE(PlatformTest_SaveScreenshot(file.c_str())) << file;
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
    GetContactList();
    GetChatModule();
    SignInAsDemo();
    OpenChatFromContactList("Echo Bot");
    EXPECT_EQ(WideToUtf8(Chat()->GetTitle()), "Echo Bot");
    EXPECT_TRUE(IsWindowVisible(Chat()->hwnd()));
    ASSERT_TRUE(PumpUntil([&] { return GetFocus() == Chat()->TextInput()->hwnd(); }));

    PlatformTest_TypeText(u"Hello there");
    PlatformTest_KeyPress(VK_RETURN);
    PlatformTest_RunUntilIdle();
    ASSERT_FALSE(Rows().empty()) << "the message is in the view at once";
    EXPECT_EQ(Rows()[0].body, "Hello there");
    EXPECT_EQ(GetWindowTextLengthW(Chat()->TextInput()->hwnd()), 0) << "the input is emptied";

    ASSERT_TRUE(PumpUntil([&] {
        std::vector<Shown> rows = Rows();
        return rows.size() == 2 && rows[0].status != "Sending..." && rows[1].sender == "Echo Bot";
    })) << ::testing::PrintToString(Rows().size());
    std::vector<Shown> rows = Rows();
    EXPECT_EQ(rows[0].sender, "Me");
    EXPECT_EQ(rows[0].status.size(), 5u) << rows[0].status << ": the time, hh:mm";
    EXPECT_EQ(rows[1].body, "Hello there");
    EXPECT_EQ(QV_GetUnreadMessageCount(Chat()->Handle(), 0), 0) << "an answer to the active chat is read";

    ListControl& view = *Chat()->View();
    UpdateWindow(Chat()->hwnd());
    UpdateWindow(view.hwnd());
    EXPECT_GT(ColoursIn(view.hwnd(), view.GetItemRect(1)), 2u) << "the answer's row is drawn";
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
    GetContactList();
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

}
