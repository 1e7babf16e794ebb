// The contact list of the demo account, signed in to the development server through the real
// messaging plug-in, in the test's own process.
#include "contacts/ContactItem.h"
#include "contacts/ContactList.h"
#include "contacts/ContactListView.h"
#include "shell/ComponentTable.h"
#include "shell/MainWindow.h"

#include "ScreenSizes.h"

#include "DemoProgramTest.h"

#include <platform_test.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

class DemoContactList : public DemoProgramTest {
protected:
    DemoContactList() : DemoProgramTest("demo-contact-list-") { }

    // The names in each section, by section key, once the page has painted.
    std::map<std::string, std::vector<std::string>> Sections()
    {
        UpdateWindow(View().hwnd());
        std::map<std::string, std::vector<std::string>> sections;
        for (SharedHandle<ListSection>& section : View().Sections()) {
            auto& names = sections[section->key];
            for (SharedHandle<ListItem>& row : section->rows) {
                auto* contact = dynamic_cast<ContactItem*>(row.Get());
                names.push_back(contact ? WideToUtf8(contact->DisplayName()) : "<group>");
            }
        }
        return sections;
    }
};

TEST_F(DemoContactList, ShowsTheDemoAccountsContactsInTheirSections)
{
    for (const ScreenSize& size : kScreenSizes) {
        FreshScreen screen(size);
        GetMainWindow();
        OpenContactsTab();
        if (size.width == 240)
            SignInAsDemo();
        std::map<std::string, std::vector<std::string>> expected {
            { "NEARBY", {} },
            // Dave and Testnet Echo come through the demo account's bridge to another network.
            { "ONLINE", { "Alice", "Dave", "Echo Bot", "Testnet Echo" } },
            { "OFFLINE", { "Bob" } },
        };
        ASSERT_TRUE(PumpUntil([&] { return Sections() == expected; })) << ::testing::PrintToString(Sections());
        SetFocus(View().hwnd());
        PumpFor(100);
        UpdateWindow(View().hwnd());
        std::string file = std::string(YARVO_GALLERY_DIR) + "/demo-contactlist-" + size.Name() + ".png";
        std::filesystem::create_directories(YARVO_GALLERY_DIR);
        EXPECT_TRUE(PlatformTest_SaveScreenshot(file.c_str())) << file;
        DeleteComponent(Components().contactList);
        DeleteComponent(Components().mainWindow);
        PlatformTest_RunUntilIdle();
    }
}

TEST_F(DemoContactList, AGroupChatsPageListsItsAdministratorsAndModeratorsFirst)
{
    GetMainWindow();
    OpenContactsTab();
    SignInAsDemo();
    GroupHandle room = nullptr;
    ASSERT_TRUE(PumpUntil([&] {
        GroupData data {};
        data.size = sizeof data;
        GroupHandle group = QV_GetGroup(5001, 0);
        if (group)
            QV_GetGroupData(group, &data);
        bool named = group && data.name && std::string(data.name) == "Test room";
        if (named)
            room = group;
        else if (group)
            QV_ReleaseGroup(group);
        return named;
    }));
    Components().contactList->ShowGroup(room, nullptr);
    QV_ReleaseGroup(room);
    ASSERT_TRUE(PumpUntil([&] { return Sections()["ONLINE"].size() + Sections()["OFFLINE"].size() >= 3; }))
        << ::testing::PrintToString(Sections());
    std::map<std::string, std::vector<std::string>> sections = Sections();
    EXPECT_EQ(sections["GROUP"], std::vector<std::string> { "<group>" });
    EXPECT_EQ(sections["ONLINE"], (std::vector<std::string> { "Demo User", "Echo Bot", "Alice" }))
        << "the administrator, then the moderator, then the others";
    EXPECT_EQ(sections["OFFLINE"], std::vector<std::string> { "Bob" });
}

}
