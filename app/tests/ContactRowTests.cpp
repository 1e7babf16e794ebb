// The rows of the contact list as a user reads them: a contact's status, location and client
// lines, the unread icon that stands in for its picture, expanding a row, a group chat's own row,
// and phrases with a number whatever a language file holds.
#include "contacts/GroupItem.h"
#include "contacts/GroupPropertiesDialog.h"

#include "ContactListFixture.h"
#include "ScreenSizes.h"
#include "TestNetwork.h"

#include <language/CountedPhrase.h>
#include <toolkit/FontCache.h>
#include <toolkit/ThemeManager.h>

#include <GdiCanvas.h>
#include <platform/DeviceSimulator.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <set>

namespace {

// A translation is used as a format only when it asks for one integer; anything else shows as
// written with the number after it, and nothing reads an argument that was never passed.
TEST(CountedPhrase, OnlyAPhraseWithOneIntegerConversionIsAFormat)
{
    const struct {
        const char* phrase;
        int count;
        const char* shown;
    } cases[] = {
        { "%d new messages", 3, "3 new messages" },
        { "Nachrichten: %i", 12, "Nachrichten: 12" },
        { "%u members", 7, "7 members" },
        { "%3d members", 7, "  7 members" },
        { "%-3d|", 7, "7  |" },
        { "100%% sure, %d", 2, "100% sure, 2" },
        { "no number at all", 5, "no number at all" },
        { "", 5, "" },
        { "%s new messages", 3, "%s new messages 3" },
        { "%d of %d", 3, "%d of %d 3" },
        { "%n%n%n", 3, "%n%n%n 3" },
        { "%ld hours", 3, "%ld hours 3" },
        { "%*d hours", 3, "%*d hours 3" },
        { "%999999999d", 3, "%999999999d 3" },
        { "%.100d", 3, "%.100d 3" },
        { "%f km", 3, "%f km 3" },
        { "ends in %", 3, "ends in % 3" },
        { "%x hex", 3, "%x hex 3" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatCount(c.phrase, c.count), c.shown) << c.phrase;
}

// A location `miles` north of the user's (none when negative), named, stamped now; the caller
// releases it.
DataMapHandle NamedLocation(double miles, const char* name, bool manual, const char* country = "")
{
    DataMapHandle userData = QV_CreateDataMap();
    LocationData there {};
    there.size = sizeof there;
    there.mask = kLocationMaskName | kLocationMaskSource;
    if (miles >= 0) {
        there.mask |= kLocationMaskLatitude | kLocationMaskLongitude;
        there.latitude = static_cast<float>(nearby::kLatitude + miles / 3963.2 * 180.0 / M_PI);
        there.longitude = nearby::kLongitude;
    }
    std::snprintf(there.name, sizeof there.name, "%s", name);
    if (*country) {
        there.mask |= kLocationMaskCountry;
        std::snprintf(there.country, sizeof there.country, "%s", country);
    }
    there.source = manual ? 1 : 0;
    QV_SetLocationData(userData, &there, 0);
    return userData;
}

class ContactRowTest : public ContactListTest {
protected:
    ContactRowTest()
    {
        QV_RegisterFunction("Messaging/Chat/Contact", &ContactRowTest::ChatOpened, this);
        QV_RegisterFunction("Messaging/Chat/Group", &ContactRowTest::ChatOpened, this);
    }
    ~ContactRowTest() override
    {
        QV_UnregisterFunction("Messaging/Chat/Contact");
        QV_UnregisterFunction("Messaging/Chat/Group");
        QV_PruneMessages();
    }

    static intptr_t ChatOpened(void* context, void* handle)
    {
        static_cast<ContactRowTest*>(context)->opened.push_back(handle);
        return 1;
    }

    void SetUserData(ContactHandle contact, DataMapHandle userData)
    {
        ContactData data {};
        data.size = sizeof data;
        data.mask = kContactMaskUserData;
        data.userData = userData;
        QV_SetContactData(contact, &data, 0);
        QV_ReleaseDataMap(userData);
    }

    // Messages from the contact (or to the group) that nobody has read.
    static void ReadAll(HandleBlock* handle, bool group = false)
    {
        MessageHandle messages[16] {};
        uint32_t count = 16;
        QV_GetUnreadMessageHandles(handle, group ? 1 : 0, messages, &count, 1);
        for (uint32_t i = 0; i < count; ++i)
            QV_ReleaseMessage(messages[i]);
    }

    ContactItem* Row(ContactListView& view, const std::string& name, int* index = nullptr)
    {
        int found = ContactRowIndex(view, name);
        if (index)
            *index = found;
        if (found < 0) {
            ADD_FAILURE() << name << " has no row";
            return nullptr;
        }
        return static_cast<ContactItem*>(view.GetRows()[static_cast<size_t>(found)].Get());
    }

    // The colours on screen in a rectangle of the view's client area.
    std::set<COLORREF> ColoursIn(ContactListView& view, RECT area)
    {
        const std::vector<COLORREF> pixels = Pixels(view, area);
        return std::set<COLORREF>(pixels.begin(), pixels.end());
    }

    // The darkest pixel of a rectangle of the view: the ink of the text drawn there.
    COLORREF Ink(ContactListView& view, RECT area)
    {
        COLORREF darkest = RGB(255, 255, 255);
        for (COLORREF colour : ColoursIn(view, area))
            if (GetRValue(colour) + GetGValue(colour) + GetBValue(colour)
                < GetRValue(darkest) + GetGValue(darkest) + GetBValue(darkest))
                darkest = colour;
        return darkest;
    }

    static RECT IconBox(const RECT& row)
    {
        int side = row.bottom - row.top - 1;
        return { row.left + 2, row.top + 2, row.left + side - 2, row.bottom - 3 };
    }

    // Colours of the unread icon's envelope in the box.
    bool ShowsEnvelope(ContactListView& view, const RECT& box)
    {
        for (COLORREF colour : ColoursIn(view, box))
            if (GetRValue(colour) > 200 && GetGValue(colour) > 150 && GetGValue(colour) < 230 && GetBValue(colour) < 120)
                return true;
        return false;
    }

    static RECT ClientArea(ContactListView& view)
    {
        RECT client {};
        GetClientRect(view.hwnd(), &client);
        return client;
    }

    // Screen pixels of a rectangle of the view's client area, row by row.
    static std::vector<COLORREF> Pixels(ContactListView& view, const RECT& area)
    {
        POINT origin { 0, 0 };
        ClientToScreen(view.hwnd(), &origin);
        std::vector<COLORREF> pixels;
        for (int y = area.top; y < area.bottom; ++y)
            for (int x = area.left; x < area.right; ++x)
                pixels.push_back(PlatformTest_ScreenPixel(origin.x + x, origin.y + y));
        return pixels;
    }

    std::vector<void*> opened;
};

TEST_F(ContactRowTest, TheStatusLineShowsUnreadMessagesThenAcceptanceThenTheStatusThenThePresence)
{
    struct Case {
        Person person;
        int unread;
        std::function<std::u16string()> shown;
    };
    auto phrase = [](const char* key) { return [key] { return Utf8ToWide(QV_GetPhrase(key)); }; };
    const Case cases[] = {
        { { "one unread", 1, 0, 0, -1, nullptr, "Busy day" }, 1, phrase("new message") },
        { { "three unread", 1, 0, 0, -1, nullptr, "Busy day" }, 3, [] { return PhraseWithCount("x new messages", 3); } },
        { { "pending", 1, 0x100, 0, -1, nullptr, "Busy day" }, 0, phrase("awaiting acceptance") },
        { { "with status", 2, 0, 0, -1, nullptr, "Busy day" }, 0, [] { return std::u16string(u"Busy day"); } },
        { { "offline", 0 }, 0, phrase("offline") },
        { { "online", 1 }, 0, phrase("online") },
        { { "away", 2 }, 0, phrase("away") },
        { { "busy", 5 }, 0, phrase("busy") },
        { { "unknown", 100 }, 0, phrase("unknown") },
        { { "invisible", 3 }, 0, phrase("online") },
    };
    for (const Case& c : cases)
        AddUnread(Add(c.person), c.unread);
    QV_SetSettingLong("Display/CList/Size", 1);
    ContactListView& view = Open();
    for (const Case& c : cases) {
        ContactItem* row = Row(view, c.person.name);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(WideToUtf8(row->StatusText()), WideToUtf8(c.shown())) << c.person.name;
    }
    EXPECT_EQ(WideToUtf8(PhraseWithCount("x new messages", 3)), "3 new messages");
}

TEST_F(ContactRowTest, TheLocationLineGivesDistanceNameHowItWasSetAndItsAge)
{
    struct Case {
        const char* name;
        double miles;
        int ageSeconds;
        bool manual;
        std::string shown;
    };
    const std::string hours = FormatCount(QV_GetPhrase("x hours ago"), 2);
    const std::string days = FormatCount(QV_GetPhrase("x days ago"), 2);
    const std::string miles = QV_GetPhrase("miles");
    const Case cases[] = {
        { "close by", 0.49, 0, false, "<0.5 " + miles + ", Bristol" },
        { "almost ten", 9.96, 0, false, "10.0 " + miles + ", Bristol" },
        { "past ten", 10.2, 0, false, "10 " + miles + ", Bristol" },
        { "by hand", 3.24, 5 * 3600, true, "3.2 " + miles + ", Bristol* (" + FormatCount(QV_GetPhrase("x hours ago"), 5) + ")" },
        { "ninety minutes", 3.0, 90 * 60, false, "3.0 " + miles + ", Bristol" },
        { "two hours", 3.0, 2 * 3600, false, "3.0 " + miles + ", Bristol (" + hours + ")" },
        { "two days", 3.0, 48 * 3600, false, "3.0 " + miles + ", Bristol (" + days + ")" },
        { "no position", -1, 0, false, "Bristol" },
    };
    // Stamped oldest first, the device clock moving on between them.
    std::vector<const Case*> byAge;
    for (const Case& c : cases)
        byAge.push_back(&c);
    std::stable_sort(byAge.begin(), byAge.end(), [](const Case* a, const Case* b) { return a->ageSeconds > b->ageSeconds; });
    for (size_t i = 0; i < byAge.size(); ++i) {
        SetUserData(Add({ byAge[i]->name }), NamedLocation(byAge[i]->miles, "Bristol", byAge[i]->manual));
        int next = i + 1 < byAge.size() ? byAge[i + 1]->ageSeconds : 0;
        platform::simulator::AdvanceClock(static_cast<DWORD>(byAge[i]->ageSeconds - next) * 1000);
    }
    ContactHandle nameless = Add({ "nameless", 1, 0, 0, 2.0 });
    ContactListView& view = Open();
    for (const Case& c : cases) {
        ContactItem* row = Row(view, c.name);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(WideToUtf8(row->LocationText()), c.shown) << c.name;
    }
    EXPECT_EQ(Row(view, "nameless")->LocationText(), u"") << "a location without a name has no line";

    // Metric units, and no distance while the user's own position is unknown.
    QV_SetSettingLong("Region/UseMetricUnits", 1);
    EXPECT_EQ(WideToUtf8(Row(view, "past ten")->LocationText()), std::string("16 ") + QV_GetPhrase("kilometres") + ", Bristol");
    QV_SetBlankLocationData();
    EXPECT_EQ(WideToUtf8(Row(view, "past ten")->LocationText()), "Bristol");
    (void)nameless;
}

TEST_F(ContactRowTest, TheClientLineNamesTheDeviceOrTheNetwork)
{
    auto on = [](const char* device) {
        return std::string(QV_GetPhrase("on")) + " " + QV_GetPhrase(device);
    };
    const struct {
        const char* name;
        int32_t device;
        std::string shown;
    } cases[] = {
        { "bot", 1, QV_GetPhrase("bot") },          { "pc", 2, on("pc") },         { "mobile", 3, on("mobile") },
        { "mac", 4, on("mac") },                    { "iphone", 5, on("iphone") }, { "other", 9, on("application name") },
    };
    for (const auto& c : cases)
        Add({ c.name, 1, 0, 0, -1, nullptr, nullptr, c.device });

    // A contact of a bridge names the bridge's network.
    TestNetwork network("testnet", "me@testnet");
    ContactHandle bridged = Add({ "bridged" });
    ContactData onBridge {};
    onBridge.size = sizeof onBridge;
    onBridge.mask = kContactMaskService;
    onBridge.service = network.Service();
    QV_SetContactData(bridged, &onBridge, 1);

    ContactListView& view = Open();
    for (const auto& c : cases)
        EXPECT_EQ(WideToUtf8(Row(view, c.name)->ClientText()), c.shown) << c.name;
    EXPECT_EQ(WideToUtf8(Row(view, "bridged")->ClientText()), std::string(QV_GetPhrase("via")) + " testnet");
}

TEST_F(ContactRowTest, UnreadMessagesReplaceThePictureUntilTheyAreRead)
{
    ContactHandle bob = Add({ "bob" });
    Add({ "carol" });
    AddUnread(bob, 3);
    QV_SetSettingLong("Display/CList/Size", 1);
    ContactListView& view = Open();
    int bobIndex = -1, carolIndex = -1;
    ContactItem* bobRow = Row(view, "bob", &bobIndex);
    ContactItem* carolRow = Row(view, "carol", &carolIndex);
    ASSERT_TRUE(bobRow && carolRow);
    EXPECT_TRUE(bobRow->ShowingUnread());
    EXPECT_FALSE(carolRow->ShowingUnread());
    EXPECT_TRUE(ShowsEnvelope(view, IconBox(view.GetItemRect(bobIndex))));
    EXPECT_FALSE(ShowsEnvelope(view, IconBox(view.GetItemRect(carolIndex))));
    // The icon box is framed and filled, and the picture lies inside it.
    EXPECT_GT(ColoursIn(view, IconBox(view.GetItemRect(carolIndex))).size(), 3u);

    // Read: the unread count only repaints, and the picture comes back.
    ReadAll(bob);
    ASSERT_FALSE(view.NeedsPopulate());
    Paint();
    EXPECT_FALSE(bobRow->ShowingUnread());
    EXPECT_FALSE(ShowsEnvelope(view, IconBox(view.GetItemRect(bobIndex))));
    EXPECT_EQ(WideToUtf8(bobRow->StatusText()), QV_GetPhrase("online"));
}

// The icon box is filled with the theme's icon background and framed in its icon frame colour,
// the theme's selection fill, one pixel outside the box.
TEST_F(ContactRowTest, TheIconBoxIsFilledAndFramedInTheThemesIconColours)
{
    Theme& theme = *GetThemeManager()->CurrentTheme();
    const COLORREF frame = theme.SelectionFill, fill = theme.IconBoxFill;
    theme.SelectionFill = RGB(250, 0, 250);
    theme.IconBoxFill = RGB(0, 250, 250);
    Add({ "bob" });
    Add({ "carol" });
    QV_SetSettingLong("Display/CList/Size", 1);
    ContactListView& view = Open();
    int bobIndex = -1, carolIndex = -1;
    ASSERT_TRUE(Row(view, "bob", &bobIndex) && Row(view, "carol", &carolIndex));
    // A row that is not selected, so that no selection lies under the box.
    const int index = view.Selection() == bobIndex ? carolIndex : bobIndex;
    const RECT box = IconBox(view.GetItemRect(index));
    const int middleX = (box.left + box.right) / 2, middleY = (box.top + box.bottom) / 2;
    EXPECT_EQ(ColoursIn(view, { box.left - 1, middleY, box.left, middleY + 1 }), std::set<COLORREF> { RGB(250, 0, 250) });
    EXPECT_EQ(ColoursIn(view, { box.right, middleY, box.right + 1, middleY + 1 }), std::set<COLORREF> { RGB(250, 0, 250) });
    EXPECT_EQ(ColoursIn(view, { middleX, box.top - 1, middleX + 1, box.top }), std::set<COLORREF> { RGB(250, 0, 250) });
    EXPECT_EQ(ColoursIn(view, { box.left, box.top, box.left + 1, box.top + 1 }), std::set<COLORREF> { RGB(0, 250, 250) })
        << "inside, where the smaller picture leaves the box";
    EXPECT_EQ(ColoursIn(view, { box.left - 2, middleY, box.left - 1, middleY + 1 }).count(RGB(250, 0, 250)), 0u)
        << "the frame is one pixel wide";
    theme.SelectionFill = frame;
    theme.IconBoxFill = fill;
}

TEST_F(ContactRowTest, NamesOfContactsThatAreAwayFromTheListAreGrey)
{
    QV_SetSettingLong("Display/CList/Size", 0);
    for (const Person& person : { Person { "Online Olga" }, Person { "Offline Otto", 0 }, Person { "Pending Paul", 1, 0x100 } })
        Add(person);
    ContactListView& view = Open();
    Theme& theme = *GetThemeManager()->CurrentTheme();
    const struct {
        const char* name;
        COLORREF ink;
    } cases[] = {
        { "Online Olga", theme.ContactNameText },
        { "Offline Otto", theme.ContactStatusText },
        { "Pending Paul", theme.ContactStatusText },
    };
    for (const auto& c : cases) {
        int index = -1;
        ASSERT_NE(Row(view, c.name, &index), nullptr);
        RECT row = view.GetItemRect(index);
        RECT name { row.left + (row.bottom - row.top), row.top, row.right, row.top + GetSmallLineHeight() };
        EXPECT_EQ(Ink(view, name), c.ink) << c.name;
    }
}

TEST_F(ContactRowTest, ATapInTheExpandSquareShowsEveryLineAndADoubleTapOpensTheChat)
{
    QV_SetSettingLong("Display/CList/Size", 0);
    ContactHandle bob = Add({ "bob", 1, 0, 0, -1, nullptr, "Gone fishing", 3 });
    SetUserData(bob, NamedLocation(3.0, "Bristol", false, "GB"));
    ContactListView& view = Open();
    int index = -1;
    ContactItem* row = Row(view, "bob", &index);
    ASSERT_NE(row, nullptr);
    const int line = GetSmallLineHeight();
    EXPECT_EQ(row->Height(), std::max(line + 3, 22));
    EXPECT_EQ(row->IconSize(), 16);

    POINT origin { 0, 0 };
    ClientToScreen(view.hwnd(), &origin);
    auto tap = [&](POINT at) {
        PlatformTest_AdvanceInputClock(1000);
        PlatformTest_Tap(origin.x + at.x, origin.y + at.y);
        Paint();
    };
    RECT square = ContactItem::ExpandSquare(view.GetItemRect(index));
    tap({ (square.left + square.right) / 2, std::min<LONG>(square.top + 2, view.GetItemRect(index).bottom - 2) });
    ASSERT_TRUE(row->Expanded());
    EXPECT_EQ(row->Height(), 4 * line + 3);
    EXPECT_EQ(view.GetItemRect(index).bottom - view.GetItemRect(index).top, 4 * line + 3) << "the list laid out again";
    EXPECT_GT(row->IconSize(), 16) << "the picture is loaded for the taller row";
    EXPECT_TRUE(opened.empty()) << "a single tap opens nothing";
    // The flag of the location's country is drawn at the left of the third line.
    RECT expanded = view.GetItemRect(index);
    int left = expanded.left + (expanded.bottom - expanded.top - 1);
    RECT flag { left, expanded.top + 2 * line, left + (line / 11) * 16, expanded.top + 3 * line };
    EXPECT_GT(ColoursIn(view, flag).size(), 2u);
    std::filesystem::create_directories(YARVO_GALLERY_DIR);
    PlatformTest_SaveScreenshot((std::string(YARVO_GALLERY_DIR) + "/contact-row-expanded-240x320.png").c_str());

    // A tap on the square again collapses the row and its picture fits it again.
    square = ContactItem::ExpandSquare(view.GetItemRect(index));
    tap({ (square.left + square.right) / 2, (square.top + square.bottom) / 2 });
    EXPECT_FALSE(row->Expanded());
    EXPECT_EQ(row->IconSize(), 16);

    // A double tap on the name opens the chat.
    RECT collapsed = view.GetItemRect(index);
    POINT name { collapsed.left + 40, (collapsed.top + collapsed.bottom) / 2 };
    PlatformTest_AdvanceInputClock(1000);
    PlatformTest_Tap(origin.x + name.x, origin.y + name.y);
    PlatformTest_Tap(origin.x + name.x, origin.y + name.y);
    PlatformTest_RunUntilIdle();
    EXPECT_EQ(opened, std::vector<void*> { bob });
    EXPECT_FALSE(row->Expanded());
}

TEST_F(ContactRowTest, AGroupChatsOwnRowShowsItsUnreadCountAndSizeAndItsMenuMutesIt)
{
    GroupHandle room = Room(5, "Test room", "A room for trying things out");
    GroupData data {};
    data.size = sizeof data;
    Add({ "anna" }, 5);
    Open();
    GetContactList()->ShowGroup(room, nullptr);
    ContactListView& view = Paint();
    auto* row = dynamic_cast<GroupItem*>(view.GetRows().at(1).Get());
    ASSERT_NE(row, nullptr) << "the group's row comes under its heading";
    EXPECT_EQ(row->Height(), 3 * GetSmallLineHeight() + 2);

    struct Case {
        int unread;
        int members;
        const char* description;
        std::string detail;
        std::string size;
    };
    const std::string many = FormatCount(QV_GetPhrase("x members"), 2);
    const Case cases[] = {
        { 0, 1, "A room for trying things out", "A room for trying things out", QV_GetPhrase("1 member") },
        { 0, 2, "", QV_GetPhrase("group chat (heading)"), many },
        { 1, 2, "", QV_GetPhrase("new message"), many },
        { 3, 2, "", FormatCount(QV_GetPhrase("x new messages"), 3), many },
    };
    ContactHandle bert = nullptr;
    for (const Case& c : cases) {
        ReadAll(room, true);
        AddUnread(room, c.unread, true);
        data.mask = kGroupMaskDescription;
        data.description = c.description;
        QV_SetGroupData(room, &data);
        if (c.members == 2 && !bert)
            bert = Add({ "bert" }, 5);
        EXPECT_EQ(WideToUtf8(row->DetailText()), c.detail);
        EXPECT_EQ(WideToUtf8(row->MembersText()), c.size);
    }
    EXPECT_EQ(WideToUtf8(PhraseWithCount("x members", 2)), "2 members");

    // Mute and unmute through the menu's commands; the muted word takes the end of the name line.
    RECT area = view.GetItemRect(1);
    RECT nameLine { area.right - 60, area.top + 1, area.right - GetSmallLineHeight() / 2, area.top + 1 + GetSmallLineHeight() };
    Paint();
    size_t plain = ColoursIn(view, nameLine).size();
    // The menu: open the chat, mute, a separator, leave, a separator, properties.
    EXPECT_EQ(ChooseFromRowMenu(view, 1, 1), 6);
    GroupData flags {};
    flags.size = sizeof flags;
    QV_GetGroupData(room, &flags);
    EXPECT_EQ(flags.userFlags & kGroupFlagMuted, kGroupFlagMuted);
    view.Invalidate(false);
    Paint();
    EXPECT_GT(ColoursIn(view, nameLine).size(), plain);
    ChooseFromRowMenu(view, 1, 1);
    QV_GetGroupData(room, &flags);
    EXPECT_EQ(flags.userFlags & kGroupFlagMuted, 0u);

    // A double tap opens the group's chat.
    row->OnStylusDown(area, true, 10, 10, 0);
    EXPECT_EQ(opened, std::vector<void*> { room });

    // Its properties come up over the list, on the same group.
    row->Execute(GroupItem::Properties);
    PlatformTest_RunUntilIdle();
    auto* properties
        = dynamic_cast<GroupPropertiesDialog*>(static_cast<Window*>(GetPropW(GetForegroundWindow(), u"Yarvo")));
    ASSERT_NE(properties, nullptr);
    EXPECT_EQ(properties->Group(), room);
    DestroyWindow(properties->hwnd());
    PlatformTest_RunUntilIdle();
    QV_ReleaseGroup(room);
}

TEST_F(ContactRowTest, WithoutATouchScreenTheRowsMenuExpandsAndCollapsesIt)
{
    DeleteComponent(Components().mainWindow);
    testdevice::ScreenScope keypad(240, 320, 96, u"SmartPhone");
    ResetFonts();
    QV_SetSettingLong("Display/CList/Size", 0);
    Add({ "bob" });
    window = GetMainWindow();
    ContactListView& view = Open();
    int index = -1;
    ContactItem* row = Row(view, "bob", &index);
    ASSERT_NE(row, nullptr);
    // The chat, then expand, then block, delete and properties with their separators.
    EXPECT_EQ(ChooseFromRowMenu(view, index, 1), 8);
    EXPECT_TRUE(row->Expanded());
    Paint();
    ChooseFromRowMenu(view, index, 1);
    EXPECT_FALSE(row->Expanded());
    DeleteComponent(Components().contactList);
    DeleteComponent(Components().mainWindow);
    PlatformTest_RunUntilIdle();
    ResetFonts();
}

// A page keeps what it worked out for its rows (their pictures, where they sort) between paints:
// after each change it shows what a page opened afresh shows, and the change shows.
TEST_F(ContactRowTest, AfterAChangeThePageShowsWhatAFreshPageShows)
{
    auto setContact = [](ContactHandle contact, uint32_t mask, auto fill) {
        ContactData data {};
        data.size = sizeof data;
        data.mask = mask;
        fill(data);
        QV_SetContactData(contact, &data, 0);
    };
    const struct {
        const char* change;
        std::function<void(const std::vector<ContactHandle>&, ContactListView&)> make;
    } cases[] = {
        { "renamed past the others",
          [&](const std::vector<ContactHandle>& people, ContactListView&) {
              setContact(people[0], kContactMaskNickname, [](ContactData& data) { data.nickname = "Zed"; });
          } },
        { "given a name of the user's own",
          [&](const std::vector<ContactHandle>& people, ContactListView&) {
              setContact(people[2], kContactMaskCustomNickname,
                         [](ContactData& data) { data.customNickname = "Aaron"; });
          } },
        { "gone away",
          [&](const std::vector<ContactHandle>& people, ContactListView&) {
              setContact(people[1], kContactMaskOnlineStatus, [](ContactData& data) { data.onlineStatus = 2; });
          } },
        { "gone offline",
          [&](const std::vector<ContactHandle>& people, ContactListView&) {
              setContact(people[0], kContactMaskOnlineStatus, [](ContactData& data) { data.onlineStatus = 0; });
          } },
        { "signed in from a phone, a new picture",
          [&](const std::vector<ContactHandle>& people, ContactListView&) {
              setContact(people[1], kContactMaskDeviceType, [](ContactData& data) { data.deviceType = 3; });
          } },
        { "made an administrator",
          [](const std::vector<ContactHandle>& people, ContactListView&) {
              GroupHandle root = QV_GetGroup(0, 1);
              const int32_t admin = kMemberAdmin;
              QV_SetGroupMember(root, people[2], &admin);
              QV_ReleaseGroup(root);
          } },
        { "another theme",
          [](const std::vector<ContactHandle>&, ContactListView&) {
              QV_SetVariantString("my_profile/privileges", "1050624"); // every theme is open to premium users
              GetThemeManager()->SelectTheme(ThemeManager::Ice);
          } },
        { "a narrower page",
          [](const std::vector<ContactHandle>&, ContactListView& view) {
              RECT client {};
              GetClientRect(view.hwnd(), &client);
              SetWindowPos(view.hwnd(), nullptr, 0, 0, client.right * 2 / 3, client.bottom, SWP_NOMOVE | SWP_NOZORDER);
          } },
    };
    QV_SetSettingLong("Display/CList/Size", 1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.change);
        for (const Person& person : { Person { "Bob", 1, 0, 0, -1, nullptr, nullptr, 2 }, Person { "Carl", 1 },
                                      Person { "Dora", 1, 0, 0, -1, nullptr, nullptr, 4 } })
            Add(person);
        ContactListView* view = &Open();
        const RECT before = ClientArea(*view);
        const std::vector<COLORREF> unchanged = Pixels(*view, before);
        c.make(contacts, *view);
        Paint();
        const RECT area = ClientArea(*view);
        const std::vector<std::string> shown = Shown(*view);
        const std::vector<COLORREF> changed = Pixels(*view, area);
        EXPECT_NE(changed, unchanged);

        // The same contacts on a page made now, of the same size.
        DeleteComponent(Components().contactList);
        view = &Open();
        SetWindowPos(view->hwnd(), nullptr, 0, 0, area.right, area.bottom, SWP_NOMOVE | SWP_NOZORDER);
        Paint();
        EXPECT_EQ(Shown(*view), shown);
        EXPECT_EQ(Pixels(*view, area), changed);

        GetThemeManager()->SelectTheme(ThemeManager::Classic);
        DeleteComponent(Components().contactList);
        GroupHandle root = QV_GetGroup(0, 1);
        QV_RemoveAllGroupMembers(root);
        QV_ReleaseGroup(root);
        for (ContactHandle contact : contacts)
            QV_ReleaseContact(contact);
        contacts.clear();
    }
}

// The rows as a user sees them, three lines each, at both screen sizes: gallery/contact-rows-*.png.
TEST_F(ContactRowTest, PicturesAtBothSizes)
{
    DeleteComponent(Components().mainWindow);
    std::filesystem::create_directories(YARVO_GALLERY_DIR);
    const Person people[] = {
        { "Alice", 1, 0, 0, -1, nullptr, "At work", 2 }, { "Bob", 0, 0, 0, -1, nullptr, nullptr, 3 },
        { "Carol", 2, 0, 0, -1, nullptr, nullptr, 5 },    { "Echo Bot", 1, 0, 0, -1, nullptr, "I repeat", 1 },
        { "Frank", 1, 0x100, 0, -1, nullptr, nullptr, 3 },
    };
    for (const Person& person : people)
        Add(person);
    SetUserData(contacts[0], NamedLocation(3.24, "Bristol", true, "GB"));
    platform::simulator::AdvanceClock(5 * 3600 * 1000);
    AddUnread(contacts[1], 3);
    for (const ScreenSize& size : kScreenSizes) {
        FreshScreen screen(size);
        QV_SetSettingLong("Display/CList/Size", 2);
        window = GetMainWindow();
        ContactListView& view = Open();
        SetFocus(view.hwnd());
        Paint();
        std::string file = std::string(YARVO_GALLERY_DIR) + "/contact-rows-" + size.Name() + ".png";
        EXPECT_TRUE(PlatformTest_SaveScreenshot(file.c_str())) << file;
        int index = -1;
        ASSERT_NE(Row(view, "Bob", &index), nullptr);
        view.EnsureVisible(index);
        Paint();
        EXPECT_TRUE(ShowsEnvelope(view, IconBox(view.GetItemRect(index))));
        DeleteComponent(Components().contactList);
        DeleteComponent(Components().mainWindow);
        PlatformTest_RunUntilIdle();
    }
}

}

namespace {

// A member's role or state is a label in the user's language, the role's name (not the menu's
// action that gives it): the label drawn reads as the English text would.
TEST_F(ContactRowTest, RoleAndStateLabelsAreWordsOfTheUsersLanguage)
{
    Theme& theme = *GetThemeManager()->CurrentTheme();
    const struct {
        int32_t role;
        int32_t blocked;
        const char16_t* label;
    } cases[] = {
        { 1, 0, u"Administrator" },
        { 2, 0, u"Moderator" },
        { 4, 0, u"Banned" },
        { 8, 0, u"Silenced" },
        { 0, 1, u"Blocked" },
    };
    constexpr int kWidth = 200, kHeight = 20;
    for (const auto& c : cases) {
        ContactData contact {};
        contact.blocked = c.blocked;
        GdiCanvas drawn(kWidth, kHeight);
        theme.DrawContactBadges(drawn.dc(), { 0, 0, kWidth, kHeight }, &contact, &c.role);
        GdiCanvas expected(kWidth, kHeight);
        HGDIOBJ previous = SelectObject(expected.dc(), GetSmallFont()->Handle());
        SetBkMode(expected.dc(), TRANSPARENT);
        SetTextColor(expected.dc(), GetTextColor(drawn.dc()));
        RECT area { 0, 0, kWidth, kHeight };
        DrawTextW(expected.dc(), c.label, -1, &area, DT_RIGHT | DT_SINGLELINE | DT_NOCLIP);
        SelectObject(expected.dc(), previous);
        int differing = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                differing += drawn.at(x, y) != expected.at(x, y);
        EXPECT_EQ(differing, 0) << WideToUtf8(c.label);
    }
}

}
