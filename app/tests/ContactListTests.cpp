// The contact list in the test's own process: the main window's page of a group, its sections and
// their order on the rows, collapsing, type-ahead and how the page leaves the main window.
#include "ContactListFixture.h"
#include "contacts/OverviewWindow.h"
#include "ScreenSizes.h"

#include <api/Api.h>
#include <common/TextConversion.h>

#include <DeviceTest.h>
#include <platform_shell_test.h>
#include <platform_test.h>

#include <toolkit/FontCache.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

TEST_F(ContactListTest, EachContactIsInItsSectionInOrder)
{
    const Person people[] = {
        { "carol" },
        { "  Bob" },
        { "alice" },
        { "007bond" },
        { "!!!" },
        { "42" },
        { "zoe", 1, 0, 0, -1, "Aunt Zoe" },
        { "near", 1, 0, 0, 9.9 },
        { "ten miles", 1, 0, 0, 10.0 },
        { "far", 1, 0, 0, 25.0 },
        { "offline near", 0, 0, 0, 2.0 },
        { "unknown", 100 },
        { "pending", 1, 0x100 },
        { "pending other", 1, 0x400 },
        { "banned", 1, 4 },
        { "blocked", 1, 0, 1 },
        { "private only", 1, 0, 2 },
        { "(away)", 2 },
    };
    for (const Person& person : people)
        Add(person);
    ContactListView& view = Open();
    std::map<std::string, std::vector<std::string>> expected {
        { "NEARBY", { "near" } },
        { "ONLINE", { "alice", "Aunt Zoe", "(away)", "  Bob", "007bond", "carol", "far", "private only", "ten miles",
                      "!!!", "42" } },
        { "OFFLINE", { "banned", "blocked", "offline near", "pending", "pending other", "unknown" } },
    };
    // Names without a letter go last, alike once trimmed, and then in the order of their whole names.
    EXPECT_EQ(Sections(view), expected);
    // The list shows the sections with rows in their order; the root group has no group row.
    std::vector<std::string> headers;
    for (const std::string& row : Shown(view))
        if (row.front() == '[')
            headers.push_back(row);
    EXPECT_EQ(headers, (std::vector<std::string> { Header("nearby"), Header("online (plural)"), Header("offline (plural)") }));
    EXPECT_EQ(view.GroupId(), 0);
}

TEST_F(ContactListTest, AGroupChatListsAdministratorsThenModeratorsAfterItsOwnRow)
{
    GroupHandle room = Room(5, "Test room");
    const Person members[] = {
        { "anna", 1, 0 }, { "yan", 1, 2 }, { "zed", 1, 1 }, { "xavier", 1, 3 }, { "bea", 1, 8 }, { "mo", 0, 2 },
    };
    for (const Person& member : members)
        Add(member, 5);
    Open();
    QV_SetSettingString("Display/LastSelectedGroup", "");
    GetContactList()->ShowGroup(room, nullptr);
    ContactListView& view = Paint();
    EXPECT_EQ(view.GroupId(), 5);
    std::map<std::string, std::vector<std::string>> expected {
        { "GROUP", { "<group>" } },
        { "NEARBY", {} },
        { "ONLINE", { "xavier", "zed", "yan", "anna", "bea" } },
        { "OFFLINE", { "mo" } },
    };
    EXPECT_EQ(Sections(view), expected);
    EXPECT_EQ(view.Sections().front()->key, "GROUP") << "the group's own row comes first";
    char stored[32] {};
    QV_GetSettingString("Display/LastSelectedGroup", "", stored, sizeof stored);
    EXPECT_STREQ(stored, "5");

    // The same group again keeps its page; the root group is never stored as the last one.
    GetContactList()->ShowGroup(room, nullptr);
    EXPECT_EQ(Components().contactList->CurrentView(), &view);
    GroupHandle root = QV_GetGroup(0, 1);
    GetContactList()->ShowGroup(root, nullptr);
    QV_GetSettingString("Display/LastSelectedGroup", "", stored, sizeof stored);
    EXPECT_STREQ(stored, "5");
    QV_ReleaseGroup(root);
    QV_ReleaseGroup(room);
}

TEST_F(ContactListTest, OfflineCollapsesOnceAtAHundredRowsAndThatIsNeverStored)
{
    QV_SetSettingLong("Clist/Groups/OFFLINE/Collapsed", 0);
    for (int i = 0; i < 99; ++i)
        Add({ "away", 0 });
    ContactListView* view = &Open();
    EXPECT_FALSE(view->Section(ContactSection::Offline).collapsed);
    Add({ "one more", 0 });
    view->Refresh();
    Paint();
    EXPECT_TRUE(view->Section(ContactSection::Offline).collapsed);
    EXPECT_EQ(Shown(*view), std::vector<std::string> { Header("offline (plural)") });

    // Opened by hand, it stays open as the section grows.
    view->GetRows().front()->Activate();
    Paint();
    EXPECT_FALSE(view->Section(ContactSection::Offline).collapsed);
    Add({ "and another", 0 });
    view->Refresh();
    Paint();
    EXPECT_FALSE(view->Section(ContactSection::Offline).collapsed);
    EXPECT_EQ(Shown(*view).size(), 102u);

    // Collapsed again by the automatic rule in a new page, that collapse is not kept.
    DeleteComponent(Components().contactList);
    EXPECT_EQ(QV_GetSettingLong("Clist/Groups/OFFLINE/Collapsed", 7), 0);
    view = &Open();
    EXPECT_TRUE(view->Section(ContactSection::Offline).collapsed) << "101 rows at the first population";
    DeleteComponent(Components().contactList);
    view = &Open();
    EXPECT_TRUE(view->Section(ContactSection::Offline).collapsed) << "collapsed by the rule again, not by the setting";
    EXPECT_EQ(QV_GetSettingLong("Clist/Groups/OFFLINE/Collapsed", 7), 0);

    // A collapse by hand is kept for the next page.
    view->GetRows().front()->Activate(); // open
    Paint();
    view->GetRows().front()->Activate(); // and closed by the user
    Paint();
    DeleteComponent(Components().contactList);
    EXPECT_EQ(QV_GetSettingLong("Clist/Groups/OFFLINE/Collapsed", 7), 1);
}

TEST_F(ContactListTest, TypingFiltersTheRowsByTheKeypadLetters)
{
    for (const char* name : { "alice", "bob", "dave", "eve", "fred" })
        Add({ name });
    ContactListView& view = Open();
    SetFocus(view.hwnd());
    struct Case {
        std::vector<WCHAR> typed;
        std::vector<std::string> shown;
    };
    const Case cases[] = {
        { { '2' }, { Header("online (plural)"), "alice", "bob", "dave" } },
        { { '3' }, { Header("online (plural)"), "alice", "dave", "eve", "fred" } },
        { { '2', '8' }, { Header("online (plural)"), "dave" } },
        { { 'e', 'v' }, { Header("online (plural)"), "eve" } },
        { { '3', 8 }, { Header("online (plural)"), "alice", "bob", "dave", "eve", "fred" } },
        { { 'x', 27 }, { Header("online (plural)"), "alice", "bob", "dave", "eve", "fred" } },
        { { '2', 13, 9 }, { Header("online (plural)"), "alice", "bob", "dave" } },
    };
    for (const Case& c : cases) {
        SendMessageW(view.hwnd(), WM_CHAR, 27, 0);
        for (WCHAR typed : c.typed)
            SendMessageW(view.hwnd(), WM_CHAR, typed, 0);
        Paint();
        EXPECT_EQ(Shown(view), c.shown) << WideToUtf8(std::u16string(c.typed.begin(), c.typed.end()));
    }

    // A seventeenth character is not taken.
    SendMessageW(view.hwnd(), WM_CHAR, 27, 0);
    for (int i = 0; i < 17; ++i)
        SendMessageW(view.hwnd(), WM_CHAR, 'a', 0);
    EXPECT_EQ(view.Filter(), std::u16string(16, u'a'));
}

// The pattern shows in a box along the list's bottom that darkens what lies under it, and the
// rows scroll to end above it: however far down the user goes, no row's text is under the box.
TEST_F(ContactListTest, TheTypedLettersCoverNoRow)
{
    std::vector<std::string> names;
    for (int i = 0; i < 30; ++i)
        names.push_back("ada " + std::to_string(i));
    for (const std::string& name : names)
        Add({ name.c_str() });
    ContactListView& view = Open();
    SetFocus(view.hwnd());
    RECT client {};
    GetClientRect(view.hwnd(), &client);
    // The darkened rows up from the list's bottom, down its middle.
    auto boxTop = [&] {
        int top = client.bottom;
        for (int y = client.bottom - 1; y >= client.bottom / 2; --y) {
            POINT point { client.right / 2, y };
            ClientToScreen(view.hwnd(), &point);
            if (GetRValue(PlatformTest_ScreenPixel(point.x, point.y)) < 160)
                top = y;
            else if (top < client.bottom)
                break;
        }
        return top;
    };
    SendMessageW(view.hwnd(), WM_CHAR, '2', 0);
    Paint();
    ASSERT_LT(boxTop(), client.bottom) << "the box";
    SendMessageW(view.hwnd(), WM_KEYDOWN, VK_END, 0);
    Paint();
    const int last = static_cast<int>(view.GetRows().size()) - 1;
    EXPECT_LE(view.GetItemRect(last).bottom, boxTop()) << "the last row, chosen, ends above the box";
}

TEST_F(ContactListTest, UnreadCountsRepaintButContactChangesAndNewFontsRepopulate)
{
    ContactHandle bob = Add({ "bob" });
    ContactListView& view = Open();
    ASSERT_FALSE(view.NeedsPopulate());
    QV_SetVariantLong(kVariantUnreadCount, 3);
    EXPECT_FALSE(view.NeedsPopulate());
    ContactData data {};
    data.size = sizeof data;
    data.mask = kContactMaskOnlineStatus;
    data.onlineStatus = 0;
    QV_SetContactData(bob, &data, 0);
    EXPECT_TRUE(view.NeedsPopulate());
    Paint();
    EXPECT_EQ(Sections(view)["OFFLINE"], std::vector<std::string> { "bob" });
    // New fonts or colours: the page is built again for them.
    ASSERT_FALSE(view.NeedsPopulate());
    QV_EventRaise(kEventGuiRefresh, nullptr);
    EXPECT_TRUE(view.NeedsPopulate());
}

TEST_F(ContactListTest, TheFocusStartsOnTheHomePageStaysOnTheTabsAndComesBackWhenTheWindowReturns)
{
    Add({ "bob" });
    ContactList* list = GetContactList();
    PlatformTest_RunUntilIdle();
    EXPECT_EQ(GetFocus(), list->Overview()->hwnd());
    // A tab chosen keeps the focus on the tabs; Down moves it to the page below them.
    ContactListView& view = Open();
    EXPECT_EQ(GetFocus(), list->TabStrip()->hwnd());
    SendMessageW(list->TabStrip()->hwnd(), WM_KEYDOWN, VK_DOWN, 1);
    PlatformTest_RunUntilIdle();
    EXPECT_EQ(GetFocus(), view.hwnd());
    HWND other = CreateWindowExW(0, u"STATIC", u"other", WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
    SetActiveWindow(other);
    PlatformTest_RunUntilIdle();
    ASSERT_NE(GetFocus(), view.hwnd());
    SetActiveWindow(window->hwnd());
    PlatformTest_RunUntilIdle();
    EXPECT_EQ(GetFocus(), view.hwnd());
    DestroyWindow(other);
}

// Left and Right choose a tab and hand the keys to its page at once: digits narrow the contacts
// there, and the home page comes back with the focus in it, where it stays.
TEST_F(ContactListTest, ATabChosenByKeysHandsTheKeysToItsPage)
{
    Add({ "bob" });
    ContactList* list = GetContactList();
    PlatformTest_RunUntilIdle();
    SetFocus(list->TabStrip()->hwnd());
    PlatformTest_KeyPress(VK_RIGHT);
    PlatformTest_RunUntilIdle();
    ContactListView* view = list->CurrentView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(GetFocus(), view->hwnd());
    PlatformTest_KeyPress('2');
    PlatformTest_RunUntilIdle();
    EXPECT_EQ(view->Filter(), u"2");
    PlatformTest_KeyPress(VK_LEFT);
    PlatformTest_RunUntilIdle();
    EXPECT_EQ(GetFocus(), list->Overview()->hwnd());
    // The tabs made anew (groups or accounts changed) leave the keys on the page shown.
    for (const char* change : { kEventGroupsChanged, kEventServicesChanged, kEventUserChanged }) {
        QV_EventRaise(change, nullptr);
        PlatformTest_RunUntilIdle();
        EXPECT_EQ(GetFocus(), list->Overview()->hwnd()) << change;
    }
}

TEST_F(ContactListTest, DeletingTheListTakesItsPageOutOfTheMainWindow)
{
    Add({ "bob" });
    ContactListView& view = Open();
    HWND page = view.hwnd();
    ASSERT_NE(window->layout().SpecOf(page), nullptr);
    EXPECT_EQ(GetParent(page), window->hwnd());
    // The page fills the main window between the tabs and the status bar.
    RECT client {};
    GetClientRect(window->hwnd(), &client);
    auto placed = [&](HWND child) {
        RECT rect {};
        GetWindowRect(child, &rect);
        MapWindowPoints(nullptr, window->hwnd(), reinterpret_cast<POINT*>(&rect), 2);
        return rect;
    };
    HWND tabs = Components().contactList->TabStrip()->hwnd();
    HWND home = Components().contactList->Overview()->hwnd();
    const RECT shown = placed(page);
    EXPECT_EQ(placed(tabs).top, 0);
    EXPECT_EQ(shown.top, placed(tabs).bottom);
    EXPECT_EQ(shown.right, client.right);
    EXPECT_EQ(shown.bottom, client.bottom - GetSmallLineHeight() * 5 / 2);
    EXPECT_FALSE(IsWindowVisible(home));
    DeleteComponent(Components().contactList);
    for (HWND gone : { page, tabs, home }) {
        EXPECT_EQ(window->layout().SpecOf(gone), nullptr);
        EXPECT_FALSE(IsWindow(gone));
    }
    window->layout().Layout(true);
    EXPECT_EQ(Components().contactList, nullptr);
}


// The list as a user sees it, at both screen sizes: gallery/contactlist-<width>x<height>.png.
TEST_F(ContactListTest, PicturesAtBothSizes)
{
    DeleteComponent(Components().mainWindow);
    std::filesystem::create_directories(YARVO_GALLERY_DIR);
    const Person people[] = {
        { "alice" }, { "bob", 2 }, { "carol", 5 }, { "near", 1, 0, 0, 3.0 }, { "dave", 0 }, { "echo", 1, 0x100 },
        { "frank", 0 }, { "grace", 1, 0, 0, -1, "Granny" },
    };
    for (const Person& person : people)
        Add(person);
    for (const ScreenSize& size : kScreenSizes) {
        FreshScreen screen(size);
        QV_SetSettingLong("Display/CList/Size", 1);
        window = GetMainWindow();
        ContactListView& view = Open();
        SetFocus(view.hwnd());
        Paint();
        std::string file = std::string(YARVO_GALLERY_DIR) + "/contactlist-" + size.Name() + ".png";
        EXPECT_TRUE(PlatformTest_SaveScreenshot(file.c_str())) << file;
        // The first row under the first header is the nearby contact, in the primary text colour.
        EXPECT_EQ(Sections(view)["NEARBY"], std::vector<std::string> { "near" });
        DeleteComponent(Components().contactList);
        DeleteComponent(Components().mainWindow);
        PlatformTest_RunUntilIdle();
    }
}

}
