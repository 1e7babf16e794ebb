// The home page of the demo account, signed in to the development server through the real
// messaging plug-in: friend requests the server sends become rows the user answers there.
#include "contacts/OverviewWindow.h"

#include "ContactListFixture.h"
#include "DemoProgramTest.h"

#include <api/Api.h>

#include <platform_test.h>

#include <filesystem>
#include <set>
#include <string>

namespace {

class OverviewEndToEnd : public DemoProgramTest {
protected:
    OverviewEndToEnd() : DemoProgramTest("overview-") { }

    // The plug-in's row of that title and subtitle ("*": any), or -1.
    static int RowOf(OverviewWindow& home, const std::string& title, const std::string& subtitle = "*")
    {
        auto& rows = home.GetRows();
        for (size_t i = 0; i < rows.size(); ++i)
            if (auto* row = dynamic_cast<OverviewStaticItem*>(rows[i].Get()))
                if (WideToUtf8(row->Title()) == title && (subtitle == "*" || WideToUtf8(row->Subtitle()) == subtitle))
                    return static_cast<int>(i);
        return -1;
    }

    // The answers to friend requests the server took from the user, each once.
    int Answers()
    {
        const std::string answer = Control(R"({"cmd": "received", "user": "demo", "command": "CONTACT ADD RESP"})");
        const std::string marker = "\"mesg-id\": \"";
        std::set<std::string> ids;
        for (size_t at = answer.find(marker); at != std::string::npos; at = answer.find(marker, at + 1))
            ids.insert(answer.substr(at + marker.size(), answer.find('"', at + marker.size()) - at - marker.size()));
        return static_cast<int>(ids.size());
    }
};

TEST_F(OverviewEndToEnd, AFriendRequestFromTheServerIsARowTheUserDeclinesFromItsMenu)
{
    GetMainWindow();
    ContactList* list = GetContactList();
    OverviewWindow& home = *list->Overview();
    SignInAsDemo();
    // Carol's request waits for the demo account at sign-in; its section comes first.
    ASSERT_TRUE(PumpUntil([&] { return RowOf(home, "carol") >= 0; }));
    EXPECT_EQ(home.Sections().front()->key, "AWAITING_ACCEPTANCE");
    auto* header = dynamic_cast<SectionHeaderItem*>(home.GetRows().front().Get());
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(WideToUtf8(header->Text()), QV_GetPhrase("friend requests (header)"));
    EXPECT_EQ(RowOf(home, "carol"), 1);
    EXPECT_GE(RowOf(home, "carol", "Hi, please add me"), 0);

    Control(R"({"cmd": "ask_contact", "from": "dora", "to": "demo", "message": "hello from dora"})");
    ASSERT_TRUE(PumpUntil([&] { return RowOf(home, "dora", "hello from dora") == 2; }));
    UpdateWindow(home.hwnd());
    std::filesystem::create_directories(YARVO_GALLERY_DIR);
    const std::string file = std::string(YARVO_GALLERY_DIR) + "/overview-friend-requests-240x320.png";
    EXPECT_TRUE(PlatformTest_SaveScreenshot(file.c_str())) << file;

    // Carol's row, held and declined: it says so until the server has the answer, then goes.
    Control(R"({"cmd": "faults", "hold_commands": ["CONTACT ADD RESP"]})");
    EXPECT_EQ(ChooseFromRowMenu(home, RowOf(home, "carol"), 3), 7) << "view, accept, decline, chat and properties, two separators";
    ASSERT_TRUE(PumpUntil([&] { return Answers() == 1; }));
    PumpFor(100);
    EXPECT_GE(RowOf(home, "carol", QV_GetPhrase("declining contact")), 0);
    Control(R"({"cmd": "release", "command": "CONTACT ADD RESP"})");
    ASSERT_TRUE(PumpUntil([&] { return RowOf(home, "carol") < 0; }));
    EXPECT_EQ(RowOf(home, "dora"), 1);
}

// Requests that came before the home page had nowhere to go; the next one asks for the section
// again and finds it.
TEST_F(OverviewEndToEnd, ARequestAfterTheHomePageCameFindsItsSection)
{
    GetMainWindow();
    SignInAsDemo();
    PumpFor(300);
    ContactList* list = GetContactList();
    OverviewWindow& home = *list->Overview();
    Control(R"({"cmd": "ask_contact", "from": "dora", "to": "demo", "message": "hello from dora"})");
    ASSERT_TRUE(PumpUntil([&] { return RowOf(home, "dora", "hello from dora") >= 0; }));
    EXPECT_EQ(home.Sections().front()->key, "AWAITING_ACCEPTANCE");
}

}
