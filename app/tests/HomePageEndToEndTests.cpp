// The home page of the running program, signed in as the demo account, used from the keypad: a
// friend request accepted from its row's menu, and the user's own nickname changed from "About
// me", shown in the status bar and sent again at the next sign-in.
#include "ProgramEndToEnd.h"

#include <api/Api.h>
#include <common/TextConversion.h>

#include <windows.h>

namespace {

std::u16string Phrase(const char* key)
{
    return Utf8ToWide(QV_GetPhrase(key));
}

class HomePageProgram : public SignedInProgram {
protected:
    void SetUp() override
    {
        SignedInProgram::SetUp();
        ASSERT_TRUE(WaitFor([&] { return StatusBar().has_value(); }));
    }

    // The main window's children: the tabs at the top, the page, and the status bar at the bottom.
    std::optional<WindowInfo> StatusBar()
    {
        std::optional<WindowInfo> lowest;
        for (const WindowInfo& child : ChildrenOf(u"Yarvo", 1))
            if (!lowest || child.rect.top > lowest->rect.top)
                lowest = child;
        return lowest;
    }


    // The last `columns` columns of the status bar's first line, up to its last inked one, row by
    // row; ink is any pixel unlike its row's colour at the bar's right edge.
    std::vector<COLORREF> FirstLineEnd(int columns)
    {
        std::optional<WindowInfo> bar = StatusBar();
        if (!bar)
            return {};
        const int top = bar->rect.top, bottom = (bar->rect.top + bar->rect.bottom) / 2;
        std::vector<COLORREF> background;
        for (int y = top; y < bottom; ++y)
            background.push_back(Device().Pixel(bar->rect.right - 1, y));
        int last = -1;
        for (int x = bar->rect.right - 2; x >= bar->rect.left && last < 0; --x)
            for (int y = top; y < bottom; ++y)
                if (Device().Pixel(x, y) != background[static_cast<size_t>(y - top)])
                    last = x;
        std::vector<COLORREF> end;
        for (int y = top; y < bottom; ++y)
            for (int x = last - columns + 1; x <= last; ++x)
                end.push_back(Device().Pixel(x, y));
        return end;
    }

    // The packets of that command the server took from the demo account from `since` on.
    std::string Received(const std::string& command, int since = 0)
    {
        return Control(R"({"cmd": "received", "user": "demo", "command": ")" + command + R"(", "since": )"
                       + std::to_string(since) + "}");
    }
    int ReceivedCount()
    {
        const std::string answer = Control(R"({"cmd": "status"})");
        const size_t at = answer.find("\"received\": ");
        return at == std::string::npos ? 0 : std::atoi(answer.c_str() + at + 12);
    }
};

// Carol's request waits at sign-in. Accepting it with "also add to my contacts" makes her a
// contact at once, so adding her back finds her on the list already: that is what the user asked
// for, and the dialog says she was added.
TEST_P(HomePageProgram, AcceptingAFriendRequestSaysTheContactWasAdded)
{
    // The first section is the requests: its header, then Carol's row.
    ASSERT_TRUE(OpenFirstFriendRequest());
    ASSERT_TRUE(SoftKey(0));
    // The outcome is the dialog's own text, once the server has answered both requests.
    std::u16string outcome;
    ASSERT_TRUE(WaitFor([&] {
        for (const WindowInfo& child : ChildrenOf(Phrase("friend request"), 1))
            if (child.class_name == u"STATIC" && !child.text.empty())
                outcome = child.text;
        return !outcome.empty();
    }));
    EXPECT_EQ(outcome, Phrase("contact added (footer)"));
    EXPECT_NE(Received("CONTACT ADD RESP").find(R"("accepted": "1")"), std::string::npos);
    EXPECT_NE(Received("CONTACT ADD").find(R"("name": "carol")"), std::string::npos);
    Screenshot("end-to-end-friend-request-accepted-" + ScreenName() + ".png");
    ASSERT_TRUE(SoftKey(0));
    EXPECT_TRUE(WaitFor([&] { return !TopLevel(Phrase("friend request")); }));
}

// "About me" opens the identity page, where a nickname longer than the status bar is given. The
// bar shortens the name and keeps the presence whole; the next start signs in with the nickname
// sent again from the stored one.
TEST_P(HomePageProgram, ALongNicknameIsShortenedInTheStatusBarAndSentAgainAtTheNextSignIn)
{
    const std::u16string nickname = u"Bobby The Builder Jr Of The Long Name";
    // "Demo User - Online": what ends the line is the presence.
    const int columns = 12 * (GetParam().dpi / 96);
    std::vector<COLORREF> presence;
    ASSERT_TRUE(WaitFor([&] { return !(presence = FirstLineEnd(columns)).empty(); }));

    // "About me" is the page's last row.
    ASSERT_TRUE(FocusHomePage() && Device().Key(VK_END) && Device().Key(VK_RETURN) && Device().WaitIdle());
    const std::u16string title = Phrase("edit service");
    std::optional<WindowInfo> field;
    ASSERT_TRUE(WaitFor([&] {
        const std::vector<WindowInfo> fields = EditsOf(title);
        return !fields.empty() && (field = fields.front()).has_value();
    }));
    ASSERT_EQ(field->text, u"Demo User");
    ASSERT_TRUE(Tap(*field) && Device().Key(VK_END));
    for (size_t i = 0; i < field->text.size(); ++i)
        ASSERT_TRUE(Device().Key(VK_BACK));
    ASSERT_TRUE(Device().Text(nickname) && Device().WaitIdle());
    ASSERT_TRUE(SoftKey(0));
    ASSERT_TRUE(WaitFor([&] { return !TopLevel(title); }));
    ASSERT_TRUE(WaitFor([&] { return Received("CONTACT DETAIL").find(WideToUtf8(nickname)) != std::string::npos; }));
    EXPECT_TRUE(WaitFor([&] { return FirstLineEnd(columns) == presence; })) << "the presence ends the line";
    Screenshot("end-to-end-long-nickname-" + ScreenName() + ".png");

    // Started again, the program signs in and gives the server the stored nickname once more.
    StopProgram();
    ASSERT_TRUE(WaitFor([&] { return !Online("demo"); }));
    const int since = ReceivedCount();
    StartProgram();
    ASSERT_TRUE(WaitFor([&] { return Online("demo"); }));
    EXPECT_TRUE(WaitFor([&] {
        return !Running() || Received("CONTACT DETAIL", since).find(WideToUtf8(nickname)) != std::string::npos;
    }));
    ASSERT_TRUE(Running()) << "signed in with a long nickname stored";
    ASSERT_TRUE(Device().WaitIdle());
    EXPECT_TRUE(WaitFor([&] { return FirstLineEnd(columns) == presence; }));
}

INSTANTIATE_TEST_SUITE_P(Screens, HomePageProgram, ::testing::ValuesIn(kScreenSizes),
                         [](const auto& info) { return info.param.Name(); });

}
