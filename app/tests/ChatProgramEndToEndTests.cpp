// Chats in the running program, as a user meets them on either screen: a contact's chat opened
// from the contact list with older lines fetched and a message answered, a group chat opened
// from the chats menu with its history, the user's line and the members' answers, an input of
// only spaces, and a received picture viewed and saved. The pictures are the README's.
#include "ProgramEndToEnd.h"
#include "SolidPicture.h"

#include <api/Api.h>
#include <common/TextConversion.h>

#include <windows.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace {

class ChatInProgram : public SignedInProgram {
protected:
    void SetUp() override
    {
        SignedInProgram::SetUp();
        ASSERT_TRUE(WaitFor([&] { return ContactsShown(); }));
    }

    // The chat's largest child: its message view.
    std::optional<WindowInfo> MessageViewOf(const std::u16string& title)
    {
        std::optional<WindowInfo> view;
        bool inChat = false;
        for (const WindowInfo& window : Windows()) {
            if (window.depth == 0)
                inChat = window.visible && window.text == title;
            else if (inChat && window.depth == 1 && window.visible
                     && (!view || Height(window.rect) > Height(view->rect)))
                view = window;
        }
        return view;
    }

    // The chat's text input.
    std::optional<WindowInfo> InputOf(const std::u16string& title)
    {
        bool inChat = false;
        for (const WindowInfo& window : Windows()) {
            if (window.depth == 0)
                inChat = window.visible && window.text == title;
            else if (inChat && window.visible && window.class_name.find(u"EDIT") != std::u16string::npos)
                return window;
        }
        return std::nullopt;
    }

    // Older lines as a user fetches them: a tap on the view and Home bring its top, the history
    // row, into sight, and a double tap on it asks for ten; the server answers with the lines
    // between its two responses, and the placeholders go as the lines arrive.
    void FetchHistory(const std::u16string& title)
    {
        std::optional<WindowInfo> view = MessageViewOf(title);
        ASSERT_TRUE(view);
        const int x = (view->rect.left + view->rect.right) / 2, y = view->rect.top + 4;
        // Far from the history row, so it is not half of the double tap.
        ASSERT_TRUE(Device().Tap(x, view->rect.bottom - 4) && Device().Key(VK_HOME) && Device().WaitIdle());
        const std::string since = std::to_string(ServerSent());
        // The program asks for older lines only once online, which it is when it has read the end
        // of the stored messages; the server may have sent it before the program read it, so a
        // double tap it turned down is made again.
        const std::string asked = std::to_string(ServerReceived());
        auto askedForHistory = [&] {
            return Control(R"({"cmd": "received", "user": "demo", "command": "MESG HIST", "since": )" + asked + "}")
                       .find("\"MESG HIST\"")
                != std::string::npos;
        };
        bool sent = false;
        for (int tries = 0; tries < 10 && !sent; ++tries) {
            DoubleTap(x, y);
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
            while (!(sent = askedForHistory()) && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        ASSERT_TRUE(sent) << "the double tap on the history row asks the server for older lines";
        ASSERT_TRUE(WaitFor([&] {
            const std::string answer
                = Control(R"({"cmd": "sent", "user": "demo", "command": "RESPONSE", "since": )" + since + "}");
            size_t responses = 0;
            for (size_t at = answer.find("\"RESPONSE\""); at != std::string::npos; at = answer.find("\"RESPONSE\"", at + 1))
                ++responses;
            return responses >= 2;
        })) << "the history is answered; the client sent: " << Control(R"({"cmd": "received", "user": "demo", "since": 0})");
        Settle(title);
    }

    // Packets the server has written so far, to all users.
    int ServerSent()
    {
        const std::string answer = Control(R"({"cmd": "status"})");
        const size_t at = answer.find("\"sent\": ", answer.rfind("\"received\": "));
        return at == std::string::npos ? 0 : std::atoi(answer.c_str() + at + 8);
    }

    // A tap on the view's last line puts the input panel away, so the whole chat shows.
    void LookAtTheChat(const std::u16string& title)
    {
        std::optional<WindowInfo> input = InputOf(title);
        ASSERT_TRUE(input);
        ASSERT_TRUE(Device().Tap((input->rect.left + input->rect.right) / 2, input->rect.top - 10));
        ASSERT_TRUE(Device().WaitIdle());
        Settle(title);
    }

    // Taps the chat's input, types a line and sends it with Enter; the input is empty again.
    void Say(const std::u16string& title, const std::u16string& text)
    {
        std::optional<WindowInfo> input;
        ASSERT_TRUE(WaitFor([&] { return (input = InputOf(title)).has_value(); }));
        ASSERT_TRUE(Type(*input, text));
        ASSERT_TRUE(Device().Key(VK_RETURN));
        ASSERT_TRUE(Device().WaitIdle());
        EXPECT_TRUE(WaitFor([&] {
            input = InputOf(title);
            return input && input->text.empty();
        }));
    }

    // Waits until the chat's view settles: what arrived is shown.
    void Settle(const std::u16string& title)
    {
        std::vector<COLORREF> last;
        int unchanged = 0;
        ASSERT_TRUE(WaitFor([&] {
            std::vector<COLORREF> now = ViewColumn(title);
            unchanged = now == last ? unchanged + 1 : 0;
            last = std::move(now);
            return unchanged >= 3;
        }));
    }

    // The chat view's pixels down its middle.
    std::vector<COLORREF> ViewColumn(const std::u16string& title)
    {
        std::vector<COLORREF> column;
        if (std::optional<WindowInfo> view = MessageViewOf(title))
            for (int y = view->rect.top; y < view->rect.bottom; ++y)
                column.push_back(Device().Pixel((view->rect.left + view->rect.right) / 2, y));
        return column;
    }

    // From the contact list by keys: type-ahead narrows it to Alice, Enter on her row opens its
    // menu and the first item her chat.
    void OpenAlicesChat()
    {
        ASSERT_TRUE(Device().Text(u"2542")); // "alic"
        ASSERT_TRUE(Device().WaitIdle());
        ASSERT_TRUE(Device().Key(VK_END) && Device().WaitIdle());
        ASSERT_TRUE(Device().Key(VK_RETURN) && Device().WaitIdle());
        ASSERT_EQ(Device().Call("menu").text, "1") << "the row's menu";
        ASSERT_TRUE(Device().Call("menu-choose 0").ok && Device().WaitIdle());
        ASSERT_TRUE(WaitFor([&] { return TopLevel(u"Alice").has_value(); }));
    }

    // The "MESG" pieces the server took from the demo account from `since` on.
    int MessagesSent(int since)
    {
        const std::string answer = Control(R"({"cmd": "received", "user": "demo", "command": "MESG", "since": )"
                                           + std::to_string(since) + "}");
        int count = 0;
        for (size_t at = answer.find(R"("command": "MESG")"); at != std::string::npos;
             at = answer.find(R"("command": "MESG")", at + 1))
            ++count;
        return count;
    }
    int ServerReceived()
    {
        const std::string answer = Control(R"({"cmd": "status"})");
        const size_t at = answer.find("\"received\": ");
        return at == std::string::npos ? 0 : std::atoi(answer.c_str() + at + 12);
    }

    // The point of the chat's view, down its middle, showing the colour of the pictures sent in
    // the tests (a JPEG's colour comes back close to it, not exactly).
    std::optional<POINT> PictureIn(const std::u16string& title)
    {
        std::optional<WindowInfo> view = MessageViewOf(title);
        if (!view)
            return std::nullopt;
        const int x = (view->rect.left + view->rect.right) / 2;
        auto near = [](int a, int b) { return std::abs(a - b) <= 24; };
        for (int y = view->rect.top; y < view->rect.bottom; ++y) {
            const COLORREF pixel = Device().Pixel(x, y);
            if (near(GetRValue(pixel), GetRValue(kPictureColour)) && near(GetGValue(pixel), GetGValue(kPictureColour))
                && near(GetBValue(pixel), GetBValue(kPictureColour)))
                return POINT { x, y + 4 };
        }
        return std::nullopt;
    }
    // Holds the stylus on the point until the row's menu opens; chooses the item at `position`
    // when the menu's first item is `first`, and lets go. False, with the menu closed, when it
    // is not that menu.
    bool ChooseFromHeldMenu(POINT at, const std::u16string& first, int position)
    {
        const std::string point = std::to_string(at.x) + " " + std::to_string(at.y);
        Device().Call("down " + point);
        Device().Call("clock-advance 1500");
        Device().WaitIdle();
        const bool found = Device().Call("menu-items").text.rfind(WideToUtf8(first) + "\n", 0) == 0;
        Device().Call(found ? "menu-choose " + std::to_string(position) : std::string("menu-dismiss"));
        Device().WaitIdle();
        Device().Call("up " + point);
        return Device().WaitIdle() && found;
    }

    static int Height(const RECT& rect) { return rect.bottom - rect.top; }
};

// From the contact list by keys: type-ahead narrows it to Alice, Enter on her row opens its menu
// and the first item opens her chat with her waiting welcome; the history row fetches the older
// lines; a typed line is echoed back by her answering machine.
TEST_P(ChatInProgram, AContactsChatOpensFromTheListFetchesHistoryAndCarriesALineBothWays)
{
    OpenAlicesChat();
    EXPECT_EQ(TopLevel(u"Alice")->class_name, u"QV_CHATWINDOW") << "the chats' own window class";

    FetchHistory(u"Alice");
    Say(u"Alice", u"Back from the trip");
    ASSERT_TRUE(WaitFor([&] { return TakenByServer("alice", "Back from the trip") == 1; })) << "her answer";
    EXPECT_EQ(TakenByServer("demo", "Back from the trip"), 1);
    Settle(u"Alice");
    LookAtTheChat(u"Alice");
    EXPECT_TRUE(TopLevel(u"Alice").has_value());
    Screenshot("end-to-end-chat-" + ScreenName() + ".png");
}

// A member's line in the room brings it into the chats menu; the room's chat shows its history,
// the members' lines and the user's own.
TEST_P(ChatInProgram, AGroupChatOpensFromTheChatsMenuAndShowsItsMembersAndTheUsersLines)
{
    Control(R"({"cmd": "inject_message", "from": "bob", "group": 5001, "text": "Who is coming on Friday?"})");
    // The chats soft key lists the contact list, a separator, then the conversations with news,
    // contacts first: the room is the last item, which Up reaches from the top.
    ASSERT_TRUE(WaitFor([&] {
        if (!SoftKey(0) || Device().Call("menu").text != "1")
            return false;
        Device().Key(VK_UP);
        Device().Key(VK_RETURN);
        Device().WaitIdle();
        if (Device().Call("menu").text != "0")
            Device().Call("menu-dismiss");
        return TopLevel(u"Test room").has_value();
    }));
    FetchHistory(u"Test room");
    Say(u"Test room", u"Count me in");
    EXPECT_TRUE(WaitFor([&] { return TakenByServer("demo", "Count me in") == 1; }));
    Control(R"({"cmd": "inject_message", "from": "alice", "group": 5001, "text": "Me too, see you there"})");
    Settle(u"Test room");
    LookAtTheChat(u"Test room");
    EXPECT_TRUE(TopLevel(u"Test room").has_value());
    Screenshot("end-to-end-group-chat-" + ScreenName() + ".png");
}

// Enter on an input of nothing but spaces sends nothing and leaves the input empty: no empty
// bubble reaches Alice, and the next line goes as typed.
TEST_P(ChatInProgram, AnInputOfOnlySpacesIsNotSent)
{
    OpenAlicesChat();
    const int since = ServerReceived();
    std::optional<WindowInfo> input;
    ASSERT_TRUE(WaitFor([&] { return (input = InputOf(u"Alice")).has_value(); }));
    ASSERT_TRUE(Type(*input, u"   "));
    ASSERT_TRUE(Device().Key(VK_RETURN) && Device().WaitIdle());
    EXPECT_EQ(InputOf(u"Alice")->text, u"");
    Say(u"Alice", u"Now for real");
    ASSERT_TRUE(WaitFor([&] { return TakenByServer("demo", "Now for real") == 1; }));
    EXPECT_EQ(MessagesSent(since), 1) << "only the line with words in it";
}

// A picture from Alice: "view" writes it as "image.jpg" for the phone's picture viewer, and "save
// as" opens in the documents folder, where "ok" keeps it under the name offered.
TEST_P(ChatInProgram, AReceivedPictureIsViewedAndSavedInTheDocumentsFolder)
{
    const std::string picture = SolidPicture(48, 32, u"image/jpeg");
    ASSERT_FALSE(picture.empty());
    Control(R"({"cmd": "inject_message", "from": "alice", "to": "demo", "content_type": "image/jpeg", "body_b64": ")"
            + Base64(picture) + "\"}");
    OpenAlicesChat();
    ASSERT_TRUE(WaitFor([&] { return PictureIn(u"Alice").has_value(); }));
    // The input panel goes first: put away by the stylus going down on the view, it would move the
    // lines under the held point.
    LookAtTheChat(u"Alice");
    const std::optional<POINT> shown = PictureIn(u"Alice");
    ASSERT_TRUE(shown);
    const std::u16string view = Utf8ToWide(QV_GetPhrase("view"));
    ASSERT_TRUE(ChooseFromHeldMenu(*shown, view, 0)) << "the picture's menu: view, save as, ...";
    const std::vector<std::string> viewed { "picture \\Temp\\Yarvo\\image.jpg" };
    EXPECT_TRUE(WaitFor([&] { return Device().Records("shell") == viewed; }))
        << ::testing::PrintToString(Device().Records("shell"));

    ASSERT_TRUE(ChooseFromHeldMenu(*shown, view, 1));
    const std::u16string title = Utf8ToWide(QV_GetPhrase("save as"));
    ASSERT_TRUE(WaitFor([&] { return TopLevel(title).has_value(); }));
    Screenshot("end-to-end-save-picture-" + ScreenName() + ".png");
    const std::vector<WindowInfo> fields = EditsOf(title);
    ASSERT_EQ(fields.size(), 1u) << "the file's name";
    const std::u16string name = fields.front().text;
    ASSERT_FALSE(name.empty());
    ASSERT_TRUE(SoftKey(0));
    EXPECT_EQ(Box(), "") << "saved where the dialog opened";
    ASSERT_TRUE(WaitFor([&] { return !TopLevel(title); }));
    EXPECT_EQ(testdevice::ReadDeviceFile((u"\\My Documents\\" + name).c_str()), picture);
}

INSTANTIATE_TEST_SUITE_P(Screens, ChatInProgram, ::testing::ValuesIn(kScreenSizes),
                         [](const auto& info) { return info.param.Name(); });

}
