// The contact list's tabs in the test's own process: which tabs there are for the groups and the
// setting, which page each shows, the accounts' and the groups' popups, and the rebuilds.
#include "ContactListFixture.h"
#include "ScreenSizes.h"

#include "contacts/ContactTabStrip.h"
#include "contacts/OverviewWindow.h"

#include <api/Api.h>
#include <api/OwnedHandle.h>
#include <common/TextConversion.h>

#include <platform_shell_test.h>
#include <platform_test.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class ContactTabStripTest : public ContactListTest {
protected:
    ContactTabStrip& Tabs()
    {
        ContactList* list = GetContactList();
        EXPECT_NE(list, nullptr);
        return *list->TabStrip();
    }

    // The tabs by kind and label: "home", "contacts", "group:<name>", "groups:<current name>".
    static std::vector<std::string> Kinds(ContactTabStrip& tabs)
    {
        std::vector<std::string> kinds;
        for (SharedHandle<Tab>& tab : tabs.Tabs()) {
            if (dynamic_cast<OverviewTab*>(tab.Get()))
                kinds.push_back("home");
            else if (dynamic_cast<ServicesTab*>(tab.Get()))
                kinds.push_back("contacts");
            else if (auto* one = dynamic_cast<GroupTab*>(tab.Get()))
                kinds.push_back("group:" + WideToUtf8(one->Label().Text()));
            else if (auto* all = dynamic_cast<GroupsTab*>(tab.Get()))
                kinds.push_back("groups:" + WideToUtf8(all->Label().Text()));
        }
        return kinds;
    }

    // Enter on the selected tab opens its popup: its item texts, then the item at `position`
    // chosen (-1: dismissed). A greyed item cannot be chosen: the menu stays open until dismissed.
    static std::vector<std::u16string> Popup(ContactTabStrip& tabs, int position, bool greyed = false)
    {
        std::vector<std::u16string> items;
        MenuDriver driver;
        driver.Post([&] {
            items = platform_test::PopupMenuItems();
            if (position >= 0)
                platform_test::ChoosePopupMenuItem(position);
            if (position < 0 || greyed)
                platform_test::DismissPopupMenu();
        });
        SendMessageW(tabs.hwnd(), WM_KEYDOWN, VK_RETURN, 1);
        PlatformTest_RunUntilIdle();
        return items;
    }

    ServiceHandle Account(const char* network, const char* user, int32_t state)
    {
        ServiceTypeData type {};
        type.size = sizeof type;
        type.mask = kServiceTypeMaskCode;
        type.code = network;
        type.typeNumber = 3;
        ServiceData data {};
        data.size = sizeof data;
        data.mask = kServiceMaskType | kServiceMaskUserName | kServiceMaskState | kServiceMaskIcon;
        data.type = QV_CreateServiceType(&type);
        types.push_back(data.type);
        data.userName = user;
        data.state = state;
        data.iconModule = GetModuleHandleW(nullptr);
        data.iconResource = u"GROUP";
        return QV_CreateService(&data);
    }

    ~ContactTabStripTest() override
    {
        DeleteComponent(Components().contactList);
        for (ServiceTypeHandle type : types)
            QV_DeleteServiceType(type);
    }

    std::vector<ServiceTypeHandle> types;

    static std::string LastGroupSetting()
    {
        char text[32] {};
        QV_GetSettingString("Display/LastSelectedGroup", "", text, sizeof text);
        return text;
    }
};

TEST_F(ContactTabStripTest, OneGroupsTabOrOneTabPerGroupInTheStoresOrder)
{
    ContactTabStrip& tabs = Tabs();
    EXPECT_EQ(Kinds(tabs), (std::vector<std::string> { "home", "contacts" }));
    OwnedGroup room(Room(5, "Test room"));
    QV_EventRaise(kEventGroupsChanged, room.Get());
    EXPECT_EQ(Kinds(tabs), (std::vector<std::string> { "home", "contacts", "groups:Test room" }));

    OwnedGroup hall(Room(9, "Hall"));
    OwnedGroup attic(Room(7, "Attic"));
    QV_SetSettingLong("Clist/TabPerGroup", 1);
    tabs.Rebuild();
    EXPECT_TRUE(tabs.PerGroupTabs());
    EXPECT_EQ(Kinds(tabs),
              (std::vector<std::string> { "home", "contacts", "group:Test room", "group:Attic", "group:Hall" }));
}

TEST_F(ContactTabStripTest, EachTabShowsItsPageAndRightOnTheLastComesHome)
{
    Add({ "bob" });
    OwnedGroup room(Room(5, "Test room"));
    Add({ "anna" }, 5);
    ContactTabStrip& tabs = Tabs();
    ContactList& list = *Components().contactList;
    OverviewWindow* home = list.Overview();
    QV_SetSettingString("Display/LastSelectedGroup", "");
    tabs.Rebuild();
    ASSERT_EQ(tabs.Tabs().size(), 3u);

    tabs.SelectTab(1);
    ASSERT_NE(list.CurrentView(), nullptr);
    EXPECT_EQ(list.CurrentView()->GroupId(), 0);
    EXPECT_EQ(list.CurrentView()->Service(), nullptr);
    EXPECT_EQ(LastGroupSetting(), "") << "the contacts' page is never stored";
    ContactListView* contacts = list.CurrentView();
    tabs.Select(1);
    EXPECT_EQ(list.CurrentView(), contacts) << "the same page is kept";

    tabs.SelectTab(2);
    ASSERT_NE(list.CurrentView(), nullptr);
    EXPECT_EQ(list.CurrentView()->GroupId(), 5);
    EXPECT_EQ(LastGroupSetting(), "5");

    SendMessageW(tabs.hwnd(), WM_KEYDOWN, VK_RIGHT, 1);
    EXPECT_EQ(tabs.Selection(), 0) << "round to the first tab";
    EXPECT_EQ(list.CurrentView(), nullptr);
    EXPECT_EQ(list.Overview(), home) << "the home page is made once";
    EXPECT_TRUE(IsWindowVisible(home->hwnd()));
    SendMessageW(tabs.hwnd(), WM_KEYDOWN, VK_LEFT, 1);
    EXPECT_EQ(tabs.Selection(), 2);
    EXPECT_EQ(list.CurrentView()->GroupId(), 5);

    // Another user: the tabs are made anew and the home page comes back.
    QV_Cleanup_User();
    EXPECT_EQ(tabs.Selection(), 0);
    EXPECT_EQ(list.CurrentView(), nullptr);
    EXPECT_TRUE(IsWindowVisible(home->hwnd()));
}

TEST_F(ContactTabStripTest, TheGroupsPopupListsTheGroupsByNameAndShowsTheChosenOne)
{
    OwnedGroup room(Room(5, "Test room"));
    OwnedGroup hall(Room(9, "Hall"));
    OwnedGroup attic(Room(7, "Attic"));
    // A group that is no more: the first group is shown instead.
    QV_SetSettingString("Display/LastSelectedGroup", "12345");
    ContactTabStrip& tabs = Tabs();
    auto* groups = dynamic_cast<GroupsTab*>(tabs.Tabs().at(2).Get());
    ASSERT_NE(groups, nullptr);
    EXPECT_EQ(groups->GroupId(), 5);
    tabs.SelectTab(2);
    EXPECT_EQ(Popup(tabs, 1), (std::vector<std::u16string> { u"Attic", u"Hall", u"Test room" }));
    EXPECT_EQ(groups->GroupId(), 9);
    EXPECT_EQ(WideToUtf8(groups->Label().Text()), "Hall");
    EXPECT_EQ(Components().contactList->CurrentView()->GroupId(), 9);
    EXPECT_EQ(LastGroupSetting(), "9");

    // The stored group is the one the tab starts on.
    tabs.Rebuild();
    EXPECT_EQ(dynamic_cast<GroupsTab*>(tabs.Tabs().at(2).Get())->GroupId(), 9);

    // A tap on the drop-down mark at the tab's right end opens the popup too.
    RECT rect {};
    SendMessageW(tabs.hwnd(), TCM_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&rect));
    std::vector<std::u16string> items;
    MenuDriver driver;
    driver.Post([&] {
        items = platform_test::PopupMenuItems();
        platform_test::DismissPopupMenu();
    });
    POINT mark { rect.right - 4, (rect.top + rect.bottom) / 2 };
    ClientToScreen(tabs.hwnd(), &mark);
    PlatformTest_Tap(mark.x, mark.y);
    PlatformTest_RunUntilIdle();
    EXPECT_EQ(items.size(), 3u);
}

TEST_F(ContactTabStripTest, TheAccountsPopupShowsOneAccountsContactsAndItsIcon)
{
    ContactTabStrip& tabs = Tabs();
    tabs.SelectTab(1);
    EXPECT_EQ(Popup(tabs, -1), std::vector<std::u16string> { Utf8ToWide(QV_GetPhrase("all services")) })
        << "one account: nothing to choose";

    OwnedService primary(QV_GetPrimaryService());
    OwnedService testnet(Account("Testnet", "fran", 1));
    OwnedService other(Account("Othernet", "gil", 0));
    ContactData data {};
    data.size = sizeof data;
    data.mask = kContactMaskNickname | kContactMaskService | kContactMaskOnlineStatus;
    data.nickname = "Fran";
    data.service = testnet.Get();
    data.onlineStatus = 1;
    OwnedContact fran(QV_CreateContact(&data));
    GroupHandle everyone = QV_GetGroup(0, 1);
    int32_t member = 0;
    QV_SetGroupMember(everyone, fran.Get(), &member);
    QV_ReleaseGroup(everyone);
    Add({ "bob" });
    QV_EventRaise(kEventServicesChanged, testnet.Get());
    auto* accounts = dynamic_cast<ServicesTab*>(tabs.Tabs().at(1).Get());
    ASSERT_NE(accounts, nullptr);
    EXPECT_EQ(accounts->ServiceCount(), 3);
    const std::vector<std::u16string> expected { Utf8ToWide(QV_GetPhrase("all services")),
                                                 Utf8ToWide(QV_GetPhrase("application name")), u"Testnet (fran)",
                                                 u"Othernet (gil)" };
    EXPECT_EQ(Popup(tabs, 2), expected);
    EXPECT_EQ(accounts->CurrentIndex(), 1);
    ContactListView* view = Components().contactList->CurrentView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->Service(), testnet.Get());
    UpdateWindow(view->hwnd());
    PlatformTest_RunUntilIdle();
    EXPECT_EQ(Sections(*view)["ONLINE"], std::vector<std::string> { "Fran" }) << "only the account's contacts";
    EXPECT_NE(accounts->Icon().Icon(), nullptr);

    // The disconnected account cannot be chosen; "all services" shows everyone again.
    Popup(tabs, 3, true);
    EXPECT_EQ(accounts->CurrentIndex(), 1);
    Popup(tabs, 0);
    EXPECT_EQ(accounts->CurrentIndex(), -1);
    EXPECT_EQ(Components().contactList->CurrentView()->Service(), nullptr);
}

}
