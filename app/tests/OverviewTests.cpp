// The contact list's home page in the test's own process: the sections and rows plug-ins make
// through its named functions, the events their rows raise, the keys that go to the tabs, and
// the rows of its own sections.
#include "ContactListFixture.h"
#include "GdiCanvas.h"
#include "ScreenSizes.h"

#include "contacts/ContactTabStrip.h"
#include "contacts/OverviewItems.h"
#include "contacts/OverviewWindow.h"

#include <api/Api.h>
#include <api/HomeWindow.h>
#include <common/TextConversion.h>
#include <language/CountedPhrase.h>
#include <toolkit/IconHandle.h>
#include <toolkit/ThemeManager.h>

#include <aygshell.h>
#include <platform_test.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

void* CreateSection(const char* key, const char* title, bool first)
{
    HomeSectionRecord record {};
    record.size = 16;
    record.name = key;
    record.title = title;
    record.insertFirst = first ? 1 : 0;
    return reinterpret_cast<void*>(QV_CallFunction(kFunctionOverviewCreateSection, &record));
}

// A row's record, as a plug-in fills it, given to the named function.
intptr_t CallWithRow(const char* function, void* section, void* item, const char* title, const char* subtitle,
                     LPCWSTR icon)
{
    HomeItemRecord record {};
    record.size = 28;
    record.section = section;
    record.item = item;
    record.title = title;
    record.subtitle = subtitle;
    record.iconModule = icon ? GetModuleHandleW(nullptr) : nullptr;
    record.iconResource = icon;
    return QV_CallFunction(function, &record);
}

void* AddRow(void* section, const char* title, const char* subtitle, LPCWSTR icon = nullptr)
{
    return reinterpret_cast<void*>(CallWithRow(kFunctionOverviewAddStaticItem, section, nullptr, title, subtitle, icon));
}

intptr_t UpdateRow(void* item, const char* title, const char* subtitle, LPCWSTR icon = nullptr)
{
    return CallWithRow(kFunctionOverviewUpdateStaticItem, nullptr, item, title, subtitle, icon);
}

// The rows of the home page as they are listed: "[title]" for a header, "title|subtitle" for a
// plug-in's row, and the kind and first line of the page's own rows.
std::vector<std::string> HomeRows(OverviewWindow& home)
{
    std::vector<std::string> shown;
    for (SharedHandle<ListItem>& row : home.GetRows()) {
        ListItem* item = row.Get();
        if (auto* header = dynamic_cast<SectionHeaderItem*>(item))
            shown.push_back("[" + WideToUtf8(header->Text()) + "]");
        else if (auto* own = dynamic_cast<OverviewStaticItem*>(item))
            shown.push_back(WideToUtf8(own->Title()) + "|" + WideToUtf8(own->Subtitle()));
        else if (auto* unread = dynamic_cast<UnreadContactItem*>(item))
            shown.push_back("unread:" + WideToUtf8(unread->Name()) + "|" + WideToUtf8(unread->Detail()));
        else if (auto* group = dynamic_cast<UnreadGroupItem*>(item))
            shown.push_back("unread:" + WideToUtf8(group->Name()) + "|" + WideToUtf8(group->Detail()));
        else if (auto* service = dynamic_cast<ServiceItem*>(item))
            shown.push_back("service:" + WideToUtf8(service->Lines()[0]));
        else if (dynamic_cast<AddServiceItem*>(item))
            shown.push_back("add service");
        else if (dynamic_cast<UnsupportedServiceItem*>(item))
            shown.push_back("(!)");
        else if (dynamic_cast<MyProfileItem*>(item))
            shown.push_back("my profile");
        else
            shown.push_back("?");
    }
    return shown;
}

// An icon as it shows on white at the rows' icon size. Icons are compared by what they show: a
// freed icon's handle may come back for the next one.
std::vector<COLORREF> IconPixels(HICON icon)
{
    const int size = OverviewStaticItem::RowIconSize();
    GdiCanvas canvas(size, size);
    DrawIconEx(canvas.dc(), 0, 0, icon, size, size, 0, nullptr, DI_NORMAL);
    std::vector<COLORREF> pixels;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            pixels.push_back(canvas.at(x, y));
    return pixels;
}

std::vector<COLORREF> ProgramIconPixels(LPCWSTR name)
{
    IconHandle icon;
    icon.Load(GetModuleHandleW(nullptr), name, OverviewStaticItem::RowIconSize());
    EXPECT_NE(icon.Get(), nullptr) << "the program's icon";
    return IconPixels(icon.Get());
}

std::vector<std::string> SectionKeys(OverviewWindow& home)
{
    std::vector<std::string> keys;
    for (SharedHandle<ListSection>& section : home.Sections())
        keys.push_back(section->key);
    return keys;
}

// What the rows' events carried, in the order raised.
struct EventLog {
    struct Entry {
        std::string event;
        void* item { nullptr };
        HomeItemTap tap {};
        HomeItemMenu menu {};
    };

    EventLog()
    {
        subscriptions = { QV_EventSubscribe(&EventLog::OnEnter, kEventOverviewItemEnterKey, this, 0),
                          QV_EventSubscribe(&EventLog::OnTap, kEventOverviewItemLButton, this, 0),
                          QV_EventSubscribe(&EventLog::OnMenu, kEventOverviewItemContextMenu, this, 0) };
    }
    ~EventLog()
    {
        for (Subscription* subscription : subscriptions)
            QV_EventUnsubscribe(subscription);
    }

    static intptr_t OnEnter(void* context, void* parameter)
    {
        static_cast<EventLog*>(context)->entries.push_back({ "enter", *static_cast<void**>(parameter) });
        return 1;
    }
    static intptr_t OnTap(void* context, void* parameter)
    {
        const auto* tap = static_cast<HomeItemTap*>(parameter);
        static_cast<EventLog*>(context)->entries.push_back({ "tap", tap->item, *tap });
        return 1;
    }
    static intptr_t OnMenu(void* context, void* parameter)
    {
        const auto* menu = static_cast<HomeItemMenu*>(parameter);
        static_cast<EventLog*>(context)->entries.push_back({ "menu", menu->item, {}, *menu });
        return 1;
    }

    std::vector<Subscription*> subscriptions;
    std::vector<Entry> entries;
};

class OverviewTest : public ContactListTest {
protected:
    OverviewWindow& Home()
    {
        ContactList* list = GetContactList();
        EXPECT_NE(list, nullptr);
        PlatformTest_RunUntilIdle();
        return *list->Overview();
    }

    // The row's centre on the screen.
    static POINT RowCentre(OverviewWindow& home, int index)
    {
        RECT row = home.GetItemRect(index);
        POINT centre { (row.left + row.right) / 2, (row.top + row.bottom) / 2 };
        ClientToScreen(home.hwnd(), &centre);
        return centre;
    }

    static int IndexOf(OverviewWindow& home, const std::string& shown)
    {
        const std::vector<std::string> rows = HomeRows(home);
        for (size_t i = 0; i < rows.size(); ++i)
            if (rows[i] == shown)
                return static_cast<int>(i);
        return -1;
    }
};

TEST_F(OverviewTest, TheNamedFunctionsExistOnlyWithTheHomePage)
{
    HomeSectionRecord record { 16, "UPDATES", "Updates", 0, {} };
    EXPECT_EQ(QV_CallFunction(kFunctionOverviewCreateSection, &record), 0) << "before the contact list";
    Home();
    void* section = CreateSection("UPDATES", "Updates", false);
    ASSERT_NE(section, nullptr);
    void* row = AddRow(section, "New version", "1.2");
    ASSERT_NE(row, nullptr);
    DeleteComponent(Components().contactList);
    // The functions stay registered, but find no home page: nothing is touched.
    EXPECT_EQ(QV_CallFunction(kFunctionOverviewCreateSection, &record), 0);
    EXPECT_EQ(AddRow(section, "Another", ""), nullptr);
    EXPECT_EQ(UpdateRow(row, "Changed", nullptr), 0);
    EXPECT_EQ(QV_CallFunction(kFunctionOverviewDeleteItem, row), 0);
}

TEST_F(OverviewTest, PluginSectionsTakeTheirPlacesAndShowOnlyWithRows)
{
    OverviewWindow& home = Home();
    void* updates = CreateSection("UPDATES", "Updates", false);
    void* again = CreateSection("UPDATES", "Another title", true);
    ASSERT_NE(updates, nullptr);
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again, updates) << "a new handle to the same section";
    CreateSection("AWAITING_ACCEPTANCE", "Friend requests", true);
    void* location = CreateSection("LOCATION", "Where you are", false);
    EXPECT_EQ(SectionKeys(home),
              (std::vector<std::string> { "AWAITING_ACCEPTANCE", "MESSAGES", "SERVICES", "PROFILE", "UPDATES", "LOCATION" }));
    EXPECT_EQ(home.FindSection("UPDATES")->title, "Updates");
    EXPECT_EQ(IndexOf(home, "[Updates]"), -1) << "no rows, no header";

    // Rows through either handle land in the one section, in the order added.
    void* first = AddRow(updates, "New version", "1.2 is ready", u"GROUP");
    void* second = AddRow(again, "Changes", "");
    void* place = AddRow(location, "Bristol", "3 miles");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    const int header = IndexOf(home, "[Updates]");
    ASSERT_GE(header, 0);
    EXPECT_EQ(IndexOf(home, "New version|1.2 is ready"), header + 1);
    EXPECT_EQ(IndexOf(home, "Changes|"), header + 2);
    EXPECT_EQ(IndexOf(home, "[Where you are]"), header + 3);
    EXPECT_EQ(IndexOf(home, "Bristol|3 miles"), header + 4);
    auto* row = static_cast<OverviewStaticItem*>(first);
    ASSERT_NE(row->Icon(), nullptr);
    EXPECT_EQ(IconPixels(row->Icon()), ProgramIconPixels(u"GROUP"));
    EXPECT_EQ(static_cast<OverviewStaticItem*>(second)->Icon(), nullptr) << "no icon given";

    // An update changes what it is given and keeps the row's place.
    const int rows = static_cast<int>(home.GetRows().size());
    EXPECT_EQ(UpdateRow(first, nullptr, "Downloading"), 1);
    EXPECT_EQ(IndexOf(home, "New version|Downloading"), header + 1);
    EXPECT_EQ(IconPixels(row->Icon()), ProgramIconPixels(u"GROUP")) << "an update without an icon keeps it";
    EXPECT_EQ(UpdateRow(first, "Version 1.2", nullptr, u"CONTACT_ONLINE"), 1);
    EXPECT_EQ(IndexOf(home, "Version 1.2|Downloading"), header + 1);
    ASSERT_NE(row->Icon(), nullptr);
    EXPECT_EQ(IconPixels(row->Icon()), ProgramIconPixels(u"CONTACT_ONLINE"));
    EXPECT_NE(ProgramIconPixels(u"CONTACT_ONLINE"), ProgramIconPixels(u"GROUP")) << "icons that tell apart";
    EXPECT_EQ(static_cast<int>(home.GetRows().size()), rows);

    // Deleting: once; the last row of a section takes its header with it.
    EXPECT_EQ(QV_CallFunction(kFunctionOverviewDeleteItem, place), 1);
    EXPECT_EQ(QV_CallFunction(kFunctionOverviewDeleteItem, place), 0);
    EXPECT_EQ(IndexOf(home, "[Where you are]"), -1);
    EXPECT_EQ(UpdateRow(place, "Gone", nullptr), 0) << "a deleted row is not touched";
    // Handles that are none of the page's are refused.
    int unrelated = 0;
    EXPECT_EQ(AddRow(&unrelated, "Stray", ""), nullptr);
    EXPECT_EQ(AddRow(nullptr, "Stray", ""), nullptr);
}

TEST_F(OverviewTest, RowsRaiseTheirEventsForTapsAndTheMenuKey)
{
    OverviewWindow& home = Home();
    void* section = CreateSection("UPDATES", "Updates", true);
    void* item = AddRow(section, "New version", "1.2");
    const int index = IndexOf(home, "New version|1.2");
    ASSERT_GE(index, 0);
    EventLog log;

    const POINT centre = RowCentre(home, index);
    PlatformTest_Tap(centre.x, centre.y);
    PlatformTest_Tap(centre.x, centre.y);
    PlatformTest_RunUntilIdle();
    ASSERT_EQ(log.entries.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(log.entries[i].event, "tap");
        EXPECT_EQ(log.entries[i].item, item);
        EXPECT_EQ(log.entries[i].tap.doubleTap, i == 1 ? 1 : 0) << "the second tap is the double tap";
    }
    const RECT rect = home.GetItemRect(index);
    POINT client = centre;
    ScreenToClient(home.hwnd(), &client);
    EXPECT_EQ(log.entries[1].tap.top, rect.top);
    EXPECT_EQ(log.entries[1].tap.bottom, rect.bottom);
    EXPECT_EQ(log.entries[1].tap.x, client.x);
    EXPECT_EQ(log.entries[1].tap.y, client.y);

    // Enter on the selected row asks for its menu 5 pixels inside its corner, on the screen.
    log.entries.clear();
    SendMessageW(home.hwnd(), WM_KEYDOWN, VK_RETURN, 1);
    ASSERT_EQ(log.entries.size(), 1u);
    EXPECT_EQ(log.entries[0].event, "menu");
    EXPECT_EQ(log.entries[0].item, item);
    POINT corner { rect.left + 5, rect.top + 5 };
    ClientToScreen(home.hwnd(), &corner);
    EXPECT_EQ(log.entries[0].menu.x, corner.x);
    EXPECT_EQ(log.entries[0].menu.y, corner.y);
    static_cast<OverviewStaticItem*>(item)->Activate();
    ASSERT_EQ(log.entries.size(), 2u);
    EXPECT_EQ(log.entries[1].event, "enter");
    EXPECT_EQ(log.entries[1].item, item);
}

TEST_F(OverviewTest, LeftAndRightGoToTheTabsAndTheFirstRow)
{
    Add({ "bob" });
    OverviewWindow& home = Home();
    AddRow(CreateSection("UPDATES", "Updates", false), "New version", "1.2");
    ContactTabStrip& tabs = *Components().contactList->TabStrip();
    home.SetSelection(static_cast<int>(home.GetRows().size()) - 1);
    SendMessageW(home.hwnd(), WM_KEYDOWN, VK_RIGHT, 1);
    SendMessageW(home.hwnd(), WM_KEYUP, VK_RIGHT, 1);
    PlatformTest_RunUntilIdle();
    EXPECT_EQ(home.Selection(), 0);
    EXPECT_EQ(tabs.Selection(), 1) << "one tab on for one press";
    EXPECT_FALSE(IsWindowVisible(home.hwnd()));
    ASSERT_NE(Components().contactList->CurrentView(), nullptr);
    EXPECT_EQ(Components().contactList->CurrentView()->GroupId(), 0);

    // From the contacts' page Left comes back to the home page, which is the same window.
    SendMessageW(Components().contactList->CurrentView()->hwnd(), WM_KEYDOWN, VK_LEFT, 1);
    PlatformTest_RunUntilIdle();
    EXPECT_EQ(tabs.Selection(), 0);
    EXPECT_EQ(Components().contactList->CurrentView(), nullptr);
    EXPECT_EQ(Components().contactList->Overview(), &home);
    EXPECT_TRUE(IsWindowVisible(home.hwnd()));
}

TEST_F(OverviewTest, ANewUserRebuildsTheOwnSectionsAndPluginRowsStay)
{
    ContactHandle bob = Add({ "bob" });
    OverviewWindow& home = Home();
    AddRow(CreateSection("UPDATES", "Updates", false), "New version", "1.2");
    AddUnread(bob, 1);
    const std::string unread = "unread:bob|" + std::string(QV_GetPhrase("private message"));
    EXPECT_GE(IndexOf(home, unread), 0);
    QV_Cleanup_User();
    EXPECT_EQ(IndexOf(home, unread), -1);
    EXPECT_EQ(IndexOf(home, "[" + std::string(QV_GetPhrase("messages")) + "]"), -1);
    EXPECT_GE(IndexOf(home, "New version|1.2"), 0);
}

// The page's own rows, made from the store.
class OverviewRowsTest : public OverviewTest {
protected:
    OverviewRowsTest()
    {
        primary = QV_GetPrimaryService();
        QV_RegisterFunction(ServiceFunctionName(kServiceSetPresenceStatus, primary).c_str(), &OverviewRowsTest::AskPresence, this);
        QV_RegisterFunction(ServiceFunctionName(kServiceGetMyHandle, primary).c_str(), &OverviewRowsTest::MyHandle, this);
        QV_RegisterFunction(kFunctionChatContact, &OverviewRowsTest::OpenChat, this);
        QV_RegisterFunction(kFunctionChatGroup, &OverviewRowsTest::OpenChat, this);
    }
    ~OverviewRowsTest() override
    {
        DeleteComponent(Components().contactList);
        for (ServiceHandle service : bridges)
            QV_ReleaseService(service);
        for (ServiceTypeHandle type : types)
            QV_DeleteServiceType(type);
        QV_ReleaseService(primary);
    }

    // The account's record: presence in force, presence asked for, names and status.
    static void SetAccount(ServiceHandle service, int32_t state, int32_t asked, const char* user,
                           const char* nickname = "", int32_t statusCode = 0, const char* statusText = "")
    {
        ServiceData data {};
        data.size = sizeof data;
        data.mask = kServiceMaskState | kServiceMaskAutoConnect | kServiceMaskUserName | kServiceMaskNickname
            | kServiceMaskStatusCode | kServiceMaskStatusText;
        data.state = state;
        data.autoConnect = asked;
        data.userName = user;
        data.nickname = nickname;
        data.statusCode = statusCode;
        data.statusText = statusText;
        QV_SetServiceData(service, &data);
    }

    ServiceHandle AddBridge(const char* network, int32_t number)
    {
        ServiceTypeData type {};
        type.size = sizeof type;
        type.mask = kServiceTypeMaskCode;
        type.code = network;
        type.typeNumber = number;
        ServiceTypeHandle kind = QV_CreateServiceType(&type);
        types.push_back(kind);
        ServiceData data {};
        data.size = sizeof data;
        data.mask = kServiceMaskType;
        data.type = kind;
        ServiceHandle bridge = QV_CreateService(&data);
        bridges.push_back(bridge);
        return bridge;
    }

    // The first lines of the page's rows of that kind, or of the service rows with all their lines.
    ServiceItem* ServiceRow(OverviewWindow& home, ServiceHandle service)
    {
        for (SharedHandle<ListItem>& row : home.GetRows())
            if (auto* item = dynamic_cast<ServiceItem*>(row.Get()); item && item->Service() == service)
                return item;
        return nullptr;
    }

    static intptr_t AskPresence(void* context, void* parameter)
    {
        auto* self = static_cast<OverviewRowsTest*>(context);
        self->asked.push_back(*static_cast<int32_t*>(parameter));
        return self->presenceAnswer;
    }
    static intptr_t MyHandle(void* context, void*)
    {
        auto* self = static_cast<OverviewRowsTest*>(context);
        return reinterpret_cast<intptr_t>(self->me ? QV_DuplicateContactHandle(self->me) : nullptr);
    }
    static intptr_t OpenChat(void* context, void* parameter)
    {
        static_cast<OverviewRowsTest*>(context)->chats.push_back(parameter);
        return 1;
    }

    ServiceHandle primary { nullptr };
    // The user's own contact, one of the fixture's.
    ContactHandle me { nullptr };
    std::vector<ServiceHandle> bridges;
    std::vector<ServiceTypeHandle> types;
    std::vector<int32_t> asked;
    intptr_t presenceAnswer { 1 };
    std::vector<void*> chats;
};

TEST_F(OverviewRowsTest, UnreadConversationsAreRowsThatOpenTheirChats)
{
    ContactHandle alice = Add({ "alice", 1, 0, 0, -1, "Aunt Alice" });
    ContactHandle bob = Add({ "bob" });
    GroupHandle room = Room(7, "Test room");
    GroupHandle hall = Room(8, "Hall");
    OverviewWindow& home = Home();
    EXPECT_EQ(home.FindSection(OverviewWindow::kMessagesSection)->rows.size(), 0u);
    AddUnread(alice, 1);
    AddUnread(bob, 3);
    AddUnread(room, 1, true);
    AddUnread(hall, 2, true);
    const std::string group = QV_GetPhrase("group");
    EXPECT_GE(IndexOf(home, "unread:Aunt Alice|" + std::string(QV_GetPhrase("private message"))), 0);
    EXPECT_GE(IndexOf(home, "unread:bob|" + FormatCount(QV_GetPhrase("x private messages"), 3)), 0);
    EXPECT_GE(IndexOf(home, "unread:" + group + ": Test room|" + QV_GetPhrase("group message")), 0);
    EXPECT_GE(IndexOf(home, "unread:" + group + ": Hall|" + FormatCount(QV_GetPhrase("x group messages"), 2)), 0);
    ListSection& messages = *home.FindSection(OverviewWindow::kMessagesSection);
    ASSERT_EQ(messages.rows.size(), 4u);
    EXPECT_NE(dynamic_cast<UnreadContactItem*>(messages.rows[1].Get()), nullptr) << "contacts, then groups";
    EXPECT_NE(dynamic_cast<UnreadGroupItem*>(messages.rows[2].Get()), nullptr);

    // A double tap opens the conversation; the menu's first item too.
    const int index = IndexOf(home, "unread:bob|" + FormatCount(QV_GetPhrase("x private messages"), 3));
    const POINT centre = RowCentre(home, index);
    PlatformTest_Tap(centre.x, centre.y);
    PlatformTest_Tap(centre.x, centre.y);
    PlatformTest_RunUntilIdle();
    EXPECT_EQ(chats, std::vector<void*> { bob });
    EXPECT_EQ(ChooseFromRowMenu(home, index, 0), 2) << "view messages, then the contact's actions";
    EXPECT_EQ(chats, (std::vector<void*> { bob, bob }));
    const int groupRow = IndexOf(home, "unread:" + group + ": Hall|" + FormatCount(QV_GetPhrase("x group messages"), 2));
    EXPECT_EQ(ChooseFromRowMenu(home, groupRow, 0), 1);
    EXPECT_EQ(chats.back(), hall);

    // Read: the row goes.
    MessageHandle read[4] {};
    uint32_t count = 4;
    QV_GetUnreadMessageHandles(bob, 0, read, &count, 1);
    for (uint32_t i = 0; i < count; ++i)
        QV_ReleaseMessage(read[i]);
    EXPECT_EQ(IndexOf(home, "unread:bob|" + FormatCount(QV_GetPhrase("x private messages"), 3)), -1);
    EXPECT_EQ(messages.rows.size(), 3u);
    QV_ReleaseGroup(room);
    QV_ReleaseGroup(hall);
}

struct AccountCase {
    const char* name;
    bool bridged;
    int32_t state;
    int32_t asked;
    const char* user;
    const char* nickname;
    int32_t statusCode;
    const char* statusText;
    // Phrase keys in braces are translated: "{not connected}".
    std::vector<std::string> lines;
};

std::string Translated(const std::string& text)
{
    std::string out;
    for (size_t at = 0; at < text.size();) {
        const size_t open = text.find('{', at);
        if (open == std::string::npos) {
            out += text.substr(at);
            break;
        }
        const size_t close = text.find('}', open);
        out += text.substr(at, open - at) + QV_GetPhrase(text.substr(open + 1, close - open - 1).c_str());
        at = close + 1;
    }
    return out;
}

class AccountRowTest : public OverviewRowsTest, public ::testing::WithParamInterface<AccountCase> { };

TEST_P(AccountRowTest, TheLinesSayTheAccountsStateAndWhy)
{
    const AccountCase& test = GetParam();
    ServiceHandle service = test.bridged ? AddBridge("Testnet", 3) : primary;
    SetAccount(service, test.state, test.asked, test.user, test.nickname, test.statusCode, test.statusText);
    OverviewWindow& home = Home();
    ServiceItem* row = ServiceRow(home, service);
    ASSERT_NE(row, nullptr);
    std::vector<std::string> lines;
    for (const WideString& line : row->Lines())
        lines.push_back(WideToUtf8(line));
    std::vector<std::string> expected;
    for (const std::string& line : test.lines)
        expected.push_back(Translated(line));
    EXPECT_EQ(lines, expected);
    const int shown = static_cast<int>(std::count_if(expected.begin(), expected.end(), [](auto& l) { return !l.empty(); }));
    EXPECT_EQ(row->Height(), ItemHeightForLines(std::max(2, shown)));
}

INSTANTIATE_TEST_SUITE_P(
    States, AccountRowTest,
    ::testing::Values(
        AccountCase { "OwnOfflineWithAUser", false, 0, 0, "demo", "", 0, "",
                      { "{application name} - {not connected}", "demo", "{tap here to sign in}" } },
        AccountCase { "OwnOfflineWithoutAUser", false, 0, 0, "", "", 0, "", { "{application name} - {not connected}", "", "" } },
        AccountCase { "OwnSignedInWithANickname", false, 1, 1, "demo", "Demo User", 0, "", { "{application name}", "demo - Demo User", "" } },
        AccountCase { "OwnLoggingIn", false, 0, 1, "demo", "", 0, "", { "{application name} - {logging in}", "demo", "" } },
        AccountCase { "OwnLoggingOut", false, 1, 0, "demo", "", 0, "", { "{application name} - {logging out}", "demo", "" } },
        AccountCase { "OwnRefused", false, 0, 0, "demo", "", 6, "Bad password", { "{application name} - {not connected}", "demo", "{login incorrect}" } },
        AccountCase { "BridgeGatewayDown", true, 0, 0, "fran", "", 3, "gateway gone", { "Testnet - {offline}", "fran", "{gateway disconnected}" } },
        AccountCase { "BridgeOwnStatusText", true, 0, 0, "fran", "", 0, "Try later", { "Testnet - {offline}", "fran", "Try later" } },
        AccountCase { "BridgeOfflineNoText", true, 0, 0, "fran", "Fran", 0, "", { "Testnet - {offline}", "fran - Fran", "" } },
        AccountCase { "NicknameWithoutUser", true, 1, 1, "", "Fran", 0, "", { "Testnet", "Fran", "" } }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(OverviewRowsTest, TheAccountRowSignsInOnADoubleTapAndItsBoxOpensTheMenu)
{
    SetAccount(primary, 0, 0, "demo");
    OverviewWindow& home = Home();
    const int index = [&] {
        for (size_t i = 0; i < home.GetRows().size(); ++i)
            if (dynamic_cast<ServiceItem*>(home.GetRows()[i].Get()))
                return static_cast<int>(i);
        return -1;
    }();
    ASSERT_GE(index, 0);
    const RECT row = home.GetItemRect(index);
    POINT centre { (row.left + row.right) / 2 - 20, (row.top + row.bottom) / 2 };
    ClientToScreen(home.hwnd(), &centre);
    PlatformTest_Tap(centre.x, centre.y);
    PlatformTest_RunUntilIdle();
    EXPECT_TRUE(asked.empty()) << "a single tap away from the box does nothing";
    PlatformTest_Tap(centre.x, centre.y);
    PlatformTest_RunUntilIdle();
    EXPECT_EQ(asked, std::vector<int32_t> { 1 }) << "offline: sign in";

    // The box: the service menu, for this account alone.
    const RECT box = ServiceItem::MenuBox(row);
    POINT inBox { (box.left + box.right) / 2, (box.top + box.bottom) / 2 };
    ClientToScreen(home.hwnd(), &inBox);
    const int items = ChooseFromMenu(-1, [&] { PlatformTest_Tap(inBox.x, inBox.y); });
    EXPECT_GT(items, 0) << "the service menu opened";

    // Signed in: a double tap signs out.
    SetAccount(primary, 1, 1, "demo");
    asked.clear();
    PlatformTest_RunUntilIdle();
    const POINT again = RowCentre(home, index);
    PlatformTest_Tap(again.x - 20, again.y);
    PlatformTest_Tap(again.x - 20, again.y);
    PlatformTest_RunUntilIdle();
    EXPECT_EQ(asked, std::vector<int32_t> { 0 });
}

TEST_F(OverviewRowsTest, AddServiceProfileAndTheUnsupportedNoticeNeedTheUserSignedIn)
{
    OverviewWindow& home = Home();
    QV_EventRaise(kEventServiceUnsupported, nullptr);
    for (const char* absent : { "add service", "my profile", "(!)" })
        EXPECT_EQ(IndexOf(home, absent), -1) << absent;
    EXPECT_FALSE(home.UnsupportedNotice()) << "signed out: the notice is dropped";

    me = Add({ "Demo User" });
    SetAccount(primary, 1, 1, "demo");
    const int service = IndexOf(home, "service:" + std::string(QV_GetPhrase("application name")));
    ASSERT_GE(service, 0);
    EXPECT_EQ(IndexOf(home, "add service"), service + 1);
    EXPECT_EQ(IndexOf(home, "[" + std::string(QV_GetPhrase("my profile")) + "]"), service + 2);
    EXPECT_EQ(IndexOf(home, "my profile"), service + 3);
    auto* profile = dynamic_cast<MyProfileItem*>(home.GetRows()[static_cast<size_t>(service + 3)].Get());
    ASSERT_NE(profile, nullptr);
    EXPECT_EQ(profile->OwnContact(), me);

    QV_EventRaise(kEventServiceUnsupported, nullptr);
    EXPECT_TRUE(home.UnsupportedNotice());
    EXPECT_EQ(IndexOf(home, "(!)"), service + 1);
    EXPECT_EQ(IndexOf(home, "add service"), service + 2);
    // Still there at the next change of the accounts, gone once the user is signed out.
    QV_EventRaise(kEventServicesChanged, nullptr);
    EXPECT_GE(IndexOf(home, "(!)"), 0);
    SetAccount(primary, 0, 0, "demo");
    EXPECT_EQ(IndexOf(home, "(!)"), -1);
    EXPECT_FALSE(home.UnsupportedNotice());
}

struct NetworkCase {
    const char* name;
    std::vector<int32_t> numbers;
    const char16_t* shown;
};

class NetworkListTest : public ::testing::TestWithParam<NetworkCase> { };

TEST_P(NetworkListTest, TheAddServiceRowNamesFourNetworksTheCommonOnesFirst)
{
    std::vector<std::pair<int32_t, WideString>> types;
    for (int32_t number : GetParam().numbers)
        types.emplace_back(number, u"n" + Utf8StringToWide(std::to_string(number)));
    EXPECT_EQ(NetworkListText(types, types.size()), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(
    Lists, NetworkListTest,
    ::testing::Values(NetworkCase { "SixNetworks", { 6, 5, 4, 3, 2, 1 }, u"n1, n2, n3, n5 ..." },
                      NetworkCase { "FourNetworks", { 4, 3, 2, 1 }, u"n1, n2, n3, n4" },
                      NetworkCase { "TwoNetworks", { 9, 2 }, u"n2, n9" },
                      NetworkCase { "NoNetworks", {}, u"" },
                      NetworkCase { "NumbersNoneDrops", { 20, 21, 22, 23, 24 }, u"n20, n21, n22, n23 ..." },
                      NetworkCase { "OneNumberTwice", { 1, 2, 3, 4, 1 }, u"n1, n2, n3, n4 ..." }),
    [](const auto& info) { return std::string(info.param.name); });

// The home page's corner picture as the program carries it, each pixel 0xAARRGGBB from the top
// row down.
struct CornerPicture {
    CornerPicture()
    {
        HBITMAP bitmap = SHLoadImageResource(GetModuleHandleW(nullptr), OverviewWindow::kBackgroundResource);
        BITMAP info {};
        if (!bitmap || !GetObjectW(bitmap, sizeof info, &info) || !info.bmBits || info.bmBitsPixel != 32) {
            if (bitmap)
                DeleteObject(bitmap);
            return;
        }
        width = info.bmWidth;
        height = info.bmHeight;
        // The rows of a picture bitmap are stored from the bottom up.
        for (int y = height - 1; y >= 0; --y) {
            const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(info.bmBits)
                                                                  + static_cast<size_t>(y) * info.bmWidthBytes);
            pixels.insert(pixels.end(), row, row + width);
        }
        DeleteObject(bitmap);
    }
    uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
    static COLORREF Colour(uint32_t argb) { return RGB((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF); }

    int width { 0 };
    int height { 0 };
    std::vector<uint32_t> pixels;
};

// A theme that draws corner pictures, for as long as it lives; the five draw none.
class CornerPictureTheme {
public:
    CornerPictureTheme()
        : m_theme(GetThemeManager()->CurrentTheme())
        , m_had(m_theme->HasCornerPicture)
    {
        m_theme->HasCornerPicture = true;
    }
    ~CornerPictureTheme() { m_theme->HasCornerPicture = m_had; }

private:
    Theme* m_theme;
    bool m_had;
};

// Opaque, since a theme copies it as it is; small enough for the small screen's corner; a motif of
// several tints, all light, so that the rows drawn over it stay readable.
TEST_F(OverviewTest, TheProgramCarriesALightCornerPicture)
{
    const CornerPicture picture;
    ASSERT_GT(picture.width, 0) << "GIF resource " << OverviewWindow::kBackgroundResource << " does not load";
    EXPECT_LE(picture.width, kScreenSizes[0].width / 2);
    EXPECT_LE(picture.height, kScreenSizes[0].height / 3);
    std::set<uint32_t> colours(picture.pixels.begin(), picture.pixels.end());
    EXPECT_GE(colours.size(), 4u) << "a motif, not a plain fill";
    for (uint32_t argb : colours) {
        EXPECT_EQ(argb >> 24, 0xFFu) << std::hex << argb;
        for (int shift : { 0, 8, 16 })
            EXPECT_GE((argb >> shift) & 0xFF, 200u) << std::hex << argb << " is too dark to read rows over";
    }
}

// The five themes draw no corner picture: the page's corner keeps the list's colour. A theme that
// draws one shows the picture in the page's bottom right corner, and the rows are drawn over it
// as they are over the plain list; the pictures go to gallery/overview-corner-picture-<size>.png.
TEST_F(OverviewRowsTest, TheCornerPictureShowsUnderTheRowsWhereTheThemeDrawsOne)
{
    const CornerPicture picture;
    ASSERT_GT(picture.width, 0);
    DeleteComponent(Components().mainWindow);
    std::filesystem::create_directories(YARVO_GALLERY_DIR);
    me = Add({ "Demo User" });
    AddUnread(Add({ "Alice" }), 2);
    SetAccount(primary, 1, 1, "demo", "Demo User");
    const COLORREF plain = GetThemeManager()->CurrentTheme()->ListBackground;
    // The page's bottom right corner, as large as the picture, pixel by pixel from the top row.
    auto cornerAsShown = [&](const ScreenSize& size, bool withPicture) {
        std::optional<CornerPictureTheme> cornerTheme;
        if (withPicture)
            cornerTheme.emplace();
        FreshScreen screen(size);
        window = GetMainWindow();
        OverviewWindow& home = Home();
        SetFocus(home.hwnd());
        PlatformTest_RunUntilIdle();
        UpdateWindow(home.hwnd());
        RECT client {};
        GetClientRect(home.hwnd(), &client);
        POINT corner { client.right - picture.width, client.bottom - picture.height };
        ClientToScreen(home.hwnd(), &corner);
        std::vector<COLORREF> shown;
        for (int y = 0; y < picture.height; ++y)
            for (int x = 0; x < picture.width; ++x)
                shown.push_back(PlatformTest_ScreenPixel(corner.x + x, corner.y + y));
        if (withPicture) {
            const std::string file = std::string(YARVO_GALLERY_DIR) + "/overview-corner-picture-" + size.Name() + ".png";
            EXPECT_TRUE(PlatformTest_SaveScreenshot(file.c_str())) << file;
        }
        DeleteComponent(Components().contactList);
        DeleteComponent(Components().mainWindow);
        PlatformTest_RunUntilIdle();
        return shown;
    };
    auto near = [](COLORREF a, COLORREF b, int by) {
        return std::abs(GetRValue(a) - GetRValue(b)) <= by && std::abs(GetGValue(a) - GetGValue(b)) <= by
            && std::abs(GetBValue(a) - GetBValue(b)) <= by;
    };
    for (const ScreenSize& size : kScreenSizes) {
        SCOPED_TRACE(size.Name());
        const std::vector<COLORREF> without = cornerAsShown(size, false);
        const std::vector<COLORREF> with = cornerAsShown(size, true);
        int background = 0;
        int motif = 0;
        int ink = 0;
        int inkKept = 0;
        for (int y = 0; y < picture.height; ++y) {
            for (int x = 0; x < picture.width; ++x) {
                const size_t i = static_cast<size_t>(y) * picture.width + x;
                if (without[i] == plain) {
                    // Bare list: the picture, exactly.
                    ++background;
                    motif += with[i] != plain;
                    EXPECT_EQ(with[i], CornerPicture::Colour(picture.At(x, y))) << "at " << x << "," << y;
                } else {
                    // A row's ink: drawn over the picture as over the plain list, but for the
                    // smoothing of its edges, which blends with the light tint beneath.
                    ++ink;
                    inkKept += near(with[i], without[i], 48);
                }
            }
        }
        EXPECT_GT(background, 0);
        EXPECT_GT(motif, 0) << "the picture shows nowhere";
        EXPECT_EQ(inkKept, ink) << "rows lose ink over the picture";
    }
}

// The page as a user sees it, signed in with messages waiting: gallery/overview-<size>.png.
TEST_F(OverviewRowsTest, PicturesAtBothSizes)
{
    DeleteComponent(Components().mainWindow);
    std::filesystem::create_directories(YARVO_GALLERY_DIR);
    me = Add({ "Demo User" });
    AddUnread(Add({ "Alice" }), 1);
    AddUnread(Add({ "Bob" }), 3);
    GroupHandle room = Room(7, "Test room");
    AddUnread(room, 2, true);
    QV_ReleaseGroup(room);
    SetAccount(primary, 1, 1, "demo", "Demo User");
    SetAccount(AddBridge("Testnet", 3), 0, 0, "fran", "", 3, "");
    for (const ScreenSize& size : kScreenSizes) {
        FreshScreen screen(size);
        window = GetMainWindow();
        OverviewWindow& home = Home();
        AddRow(CreateSection("UPDATES", "Updates", false), "Yarvo 1.2", "Tap to install");
        SetFocus(home.hwnd());
        PlatformTest_RunUntilIdle();
        UpdateWindow(home.hwnd());
        const std::string file = std::string(YARVO_GALLERY_DIR) + "/overview-" + size.Name() + ".png";
        EXPECT_TRUE(PlatformTest_SaveScreenshot(file.c_str())) << file;
        DeleteComponent(Components().contactList);
        DeleteComponent(Components().mainWindow);
        PlatformTest_RunUntilIdle();
    }
}

}
