// The home page's location row as the user meets it, over a stand-in for the home window's named
// functions: its texts in each mode, its life from sign-in to sign-out, Enter and double tap
// turning automatic location on, its menu of modes, and the manual-location wizard it opens
// (directly or after the opt-in) that publishes a position set by hand.
#include "LocationTest.h"

#include "LocationModule.h"
#include "LocationNames.h"
#include "LocationOptInDialog.h"
#include "LocationOverviewItem.h"
#include "LocationPlugin.h"
#include "ManualLocationWizard.h"

#include "../../app/tests/MapFixture.h"
#include "../../toolkit/tests/MenuDriver.h"

#include <api/HomeWindow.h>
#include <common/TextConversion.h>
#include <map/CountryCodes.h>
#include <map/CountryItem.h>
#include <toolkit/FontCache.h>

#include <platform_shell_test.h>
#include <platform_test.h>

#include <cstring>
#include <filesystem>
#include <set>

namespace {

using locationtest::LocationTest;

// What the home window was asked for. Like the real one, it hands out a new section handle on each
// call and honours only its own: a handle of the home window of an earlier test, which the
// plug-in's module still holds, is refused rather than taken for one of this window's.
struct HomeStandIn {
    struct Row {
        std::string title, subtitle;
        HMODULE iconModule { nullptr };
        LPCWSTR iconResource { nullptr };
    };
    std::vector<std::string> sections;
    std::map<void*, Row> rows;
    int deletes { 0 };
    int next { 1 };
    std::set<void*> sectionHandles;

    void Register()
    {
        QV_RegisterFunction(kFunctionOverviewCreateSection, &HomeStandIn::Create, this);
        QV_RegisterFunction(kFunctionOverviewAddStaticItem, &HomeStandIn::Add, this);
        QV_RegisterFunction(kFunctionOverviewUpdateStaticItem, &HomeStandIn::Update, this);
        QV_RegisterFunction(kFunctionOverviewDeleteItem, &HomeStandIn::Delete, this);
    }
    static intptr_t Create(void* context, void* parameter)
    {
        auto* self = static_cast<HomeStandIn*>(context);
        auto* record = static_cast<HomeSectionRecord*>(parameter);
        self->sections.push_back(std::string(record->name) + "|" + record->title);
        static intptr_t lastHandle = 0x50000;
        void* handle = reinterpret_cast<void*>(++lastHandle);
        self->sectionHandles.insert(handle);
        return reinterpret_cast<intptr_t>(handle);
    }
    static intptr_t Add(void* context, void* parameter)
    {
        auto* self = static_cast<HomeStandIn*>(context);
        auto* record = static_cast<HomeItemRecord*>(parameter);
        if (!self->sectionHandles.count(record->section) || record->item)
            return 0;
        void* item = reinterpret_cast<void*>(static_cast<intptr_t>(0x1000 + self->next++));
        self->rows[item] = { record->title, record->subtitle, record->iconModule, record->iconResource };
        return reinterpret_cast<intptr_t>(item);
    }
    static intptr_t Update(void* context, void* parameter)
    {
        auto* self = static_cast<HomeStandIn*>(context);
        auto* record = static_cast<HomeItemRecord*>(parameter);
        auto row = self->rows.find(record->item);
        if (row == self->rows.end())
            return 0;
        row->second = { record->title, record->subtitle, record->iconModule, record->iconResource };
        return 1;
    }
    static intptr_t Delete(void* context, void* parameter)
    {
        auto* self = static_cast<HomeStandIn*>(context);
        ++self->deletes;
        return self->rows.erase(parameter) ? 1 : 0;
    }
};

class LocationOverviewTest : public LocationTest {
protected:
    void SetUp() override
    {
        LocationTest::SetUp();
        SetLocationModule(GetModuleHandleW(nullptr));
        home.Register();
        SignInAs(1001);
        plugin = &LocationPlugin::Get();
        item = &LocationOverviewItem::Get();
    }

    void TearDown() override
    {
        if (ManualLocationWizard* wizard = ManualLocationWizard::Existing())
            DestroyWindow(wizard->hwnd());
        if (LocationOptInDialog* dialog = LocationOptInDialog::Existing())
            DestroyWindow(dialog->hwnd());
        if (main) {
            QV_SetVariantPtr(kVariantMainWindow, nullptr);
            DestroyWindow(main);
        }
        PlatformTest_RunUntilIdle();
        delete LocationOverviewItem::Existing();
        delete LocationPlugin::Existing();
        LocationTest::TearDown();
    }

    void OptIn()
    {
        QV_SetSettingLong(kSettingLocationOptIn, 1);
        QV_SetSettingString(kSettingLocationLastUser, "1001");
    }
    void Show()
    {
        QV_EventRaise(kEventLocationShow, nullptr);
        ASSERT_NE(item->Item(), nullptr);
    }
    const HomeStandIn::Row& Row() { return home.rows.at(item->Item()); }
    static void SetOwn(LocationData own)
    {
        QV_SetLocationData(static_cast<DataMapHandle>(QV_GetVariantPtr(kVariantUserData)), &own, 0);
    }
    static LocationData Own()
    {
        LocationData own {};
        own.size = sizeof own;
        QV_GetLocationData(static_cast<DataMapHandle>(QV_GetVariantPtr(kVariantUserData)), &own);
        return own;
    }

    // Opens the row's menu; its item texts, then chooses the one reading `choice` (none: dismissed).
    std::vector<std::u16string> Menu(const char* choice)
    {
        std::vector<std::u16string> items;
        MenuDriver driver;
        driver.Post([&] {
            items = platform_test::PopupMenuItems();
            for (size_t i = 0; i < items.size(); ++i)
                if (choice && items[i] == Utf8ToWide(QV_GetPhrase(choice))) {
                    platform_test::ChoosePopupMenuItem(static_cast<int>(i));
                    return;
                }
            platform_test::DismissPopupMenu();
        });
        // The menu belongs to the main window, as in the program.
        if (!main)
            main = CreateWindowExW(0, u"STATIC", u"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
        QV_SetVariantPtr(kVariantMainWindow, main);
        HomeItemMenu request { item->Item(), 20, 100 };
        EXPECT_EQ(QV_EventRaise(kEventOverviewItemContextMenu, &request), 1);
        PlatformTest_RunUntilIdle();
        return items;
    }

    HomeStandIn home;
    HWND main { nullptr };
    LocationPlugin* plugin { nullptr };
    LocationOverviewItem* item { nullptr };
};

TEST_F(LocationOverviewTest, TheRowSaysTheModeThePlaceAndItsAge)
{
    OptIn();
    const struct {
        int32_t mode;
        bool known;
        const char* name;
        bool manual;
        int64_t age;
        std::string title, subtitle;
    } cases[] = {
        { kLocationModeBeacons, true, "Camden", false, 5 * 3600, "Automatic location", "Camden (5 hours ago)" },
        { kLocationModeGps, true, "Camden", false, 90 * 60, "Location with GPS", "Camden" },
        { kLocationModeBeacons, true, "Camden", false, 49 * 3600, "Automatic location", "Camden (2 days ago)" },
        { kLocationModeManual, true, nullptr, true, -1, "Location by hand", "*Lat: 51.539  Lng: -0.143" },
        { kLocationModeOff, true, "Camden", false, 5 * 3600, "Location off", "Your position is not shared" },
        { kLocationModeBeacons, false, nullptr, false, -1, "Automatic location", "Finding your position..." },
        { kLocationModeManual, false, nullptr, false, -1, "Location by hand", "No place chosen yet" },
    };
    Show();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.subtitle);
        QV_SetBlankLocationData();
        if (c.known) {
            LocationData own {};
            own.size = sizeof own;
            own.mask = kLocationMaskLatitude | kLocationMaskLongitude;
            own.latitude = 51.5390f;
            own.longitude = -0.1426f;
            if (c.name) {
                own.mask |= kLocationMaskName;
                std::strcpy(own.name, c.name);
            }
            if (c.manual) {
                own.mask |= kLocationMaskSource;
                own.source = 1;
            }
            // Stored now, then as old as the case wants.
            SetOwn(own);
            if (c.age > 0)
                locationtest::simulator::AdvanceClock(static_cast<DWORD>(c.age * 1000));
        }
        plugin->SetLocationMode(c.mode, false);
        QV_EventRaise(kEventUserDataUpdated, nullptr);
        EXPECT_EQ(Row().title, c.title);
        EXPECT_EQ(Row().subtitle, c.subtitle);
    }
}

TEST_F(LocationOverviewTest, TheRowLivesFromSignInToSignOutInItsOwnSection)
{
    EXPECT_TRUE(home.rows.empty()) << "nothing before sign-in";
    QV_EventRaise(kEventLocationModeChanged, nullptr);
    EXPECT_TRUE(home.rows.empty()) << "changes before sign-in add no row";
    Show();
    ASSERT_EQ(home.sections.size(), 1u);
    EXPECT_EQ(home.sections[0], "LOCATION|Location");
    EXPECT_EQ(Row().title, "Location off");
    EXPECT_EQ(Row().iconModule, GetModuleHandleW(nullptr));
    EXPECT_EQ(Row().iconResource, MAKEINTRESOURCEW(101));
    EXPECT_NE(LoadIconW(Row().iconModule, Row().iconResource), nullptr) << "the icon is packed";
    void* row = item->Item();
    QV_EventRaise(kEventLocationHide, nullptr);
    EXPECT_EQ(item->Item(), nullptr);
    EXPECT_TRUE(home.rows.empty());
    Show();
    EXPECT_NE(item->Item(), row);
    EXPECT_EQ(home.sections.size(), 1u) << "the section is asked for once";
    delete LocationOverviewItem::Existing();
    EXPECT_TRUE(home.rows.empty()) << "the plug-in's stop takes the row away";
}

TEST_F(LocationOverviewTest, EnterAndDoubleTapTurnAutomaticLocationOn)
{
    OptIn();
    Show();
    void* other = reinterpret_cast<void*>(0x77);
    QV_EventRaise(kEventOverviewItemEnterKey, &other);
    EXPECT_EQ(plugin->Mode(), kLocationModeOff) << "another plug-in's row";
    HomeItemTap tap {};
    tap.item = item->Item();
    QV_EventRaise(kEventOverviewItemLButton, &tap);
    EXPECT_EQ(plugin->Mode(), kLocationModeOff) << "a single tap does nothing";
    tap.doubleTap = 1;
    QV_EventRaise(kEventOverviewItemLButton, &tap);
    EXPECT_EQ(plugin->Mode(), kLocationModeBeacons);
    EXPECT_EQ(QV_GetSettingLong(kSettingLocationMode, -1), kLocationModeBeacons);
    EXPECT_EQ(Row().title, "Automatic location");

    plugin->SetLocationMode(kLocationModeGps, true);
    void* mine = item->Item();
    QV_EventRaise(kEventOverviewItemEnterKey, &mine);
    EXPECT_EQ(plugin->Mode(), kLocationModeGps) << "GPS stays on";
    plugin->SetLocationMode(kLocationModeManual, true);
    QV_EventRaise(kEventOverviewItemEnterKey, &mine);
    EXPECT_EQ(plugin->Mode(), kLocationModeBeacons);
}

TEST_F(LocationOverviewTest, TheMenuChoosesAMode)
{
    OptIn();
    Show();
    plugin->SetLocationMode(kLocationModeBeacons, true);
    // No GPS receiver was found: no GPS entry.
    EXPECT_EQ(Menu("location disabled"),
              (std::vector<std::u16string> { u"Automatic location", u"Location by hand", u"Location off" }));
    EXPECT_EQ(plugin->Mode(), kLocationModeOff);
    EXPECT_EQ(QV_GetSettingLong(kSettingLocationMode, -1), kLocationModeOff);
    EXPECT_EQ(Row().title, "Location off");
    Menu("auto location");
    EXPECT_EQ(plugin->Mode(), kLocationModeBeacons);
    // In GPS mode the GPS entry is there, and automatic reads "without GPS".
    plugin->SetLocationMode(kLocationModeGps, true);
    EXPECT_EQ(Menu("location no gps"), (std::vector<std::u16string> { u"Location with GPS", u"Automatic location without GPS",
                                                                      u"Location by hand", u"Location off" }));
    EXPECT_EQ(plugin->Mode(), kLocationModeBeacons);
    Menu(nullptr);
    EXPECT_EQ(plugin->Mode(), kLocationModeBeacons) << "dismissed: nothing changes";
}

TEST_F(LocationOverviewTest, ByHandBeforeTheOptInAsksFirstThenOpensTheWizardWithoutSwitching)
{
    Show();
    Menu("manual location");
    LocationOptInDialog* dialog = LocationOptInDialog::Existing();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->openWizard);
    EXPECT_EQ(ManualLocationWizard::Existing(), nullptr);
    ASSERT_TRUE(platform_test::PressSoftKey(dialog->hwnd(), 1));
    PlatformTest_RunUntilIdle();
    EXPECT_EQ(LocationOptInDialog::Existing(), nullptr);
    EXPECT_EQ(QV_GetSettingLong(kSettingLocationOptIn, 0), 1);
    ASSERT_NE(ManualLocationWizard::Existing(), nullptr);
    EXPECT_TRUE(IsWindowVisible(ManualLocationWizard::Existing()->hwnd()));
    EXPECT_EQ(plugin->Mode(), kLocationModeOff) << "the mode waits for the wizard";
}

class ManualLocationWizardTest : public LocationOverviewTest {
protected:
    // Opens the wizard from the row's menu, opted in, with the own location in Germany.
    ManualLocationWizard& Open()
    {
        OptIn();
        QV_SetBlankLocationData();
        LocationData own {};
        own.size = sizeof own;
        own.mask = kLocationMaskLatitude | kLocationMaskLongitude | kLocationMaskCountry;
        own.latitude = 48.1f;
        own.longitude = 11.6f;
        std::strcpy(own.country, "DE");
        SetOwn(own);
        Show();
        Menu("manual location");
        EXPECT_EQ(LocationOptInDialog::Existing(), nullptr);
        EXPECT_NE(ManualLocationWizard::Existing(), nullptr);
        return *ManualLocationWizard::Existing();
    }
    static void Ok(ManualLocationWizard& wizard)
    {
        ASSERT_TRUE(platform_test::PressSoftKey(wizard.hwnd(), 1));
        PlatformTest_RunUntilIdle();
    }
    void Shoot(const std::string& name)
    {
        EnumWindows(
            [](HWND window, LPARAM) -> BOOL {
                if (IsWindowVisible(window))
                    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
                return TRUE;
            },
            0);
        std::filesystem::create_directories(YARVO_GALLERY_DIR);
        EXPECT_TRUE(PlatformTest_SaveScreenshot((std::string(YARVO_GALLERY_DIR) + "/" + name + ".png").c_str()));
    }
};

TEST_F(ManualLocationWizardTest, FinishingPublishesTheCentreOfTheCountryByHandAndSwitchesToManual)
{
    const struct {
        bool clearName;
        bool named;
    } cases[] = { { false, true }, { true, false } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.clearName);
        ManualLocationWizard& wizard = Open();
        EXPECT_EQ(platform_test::SoftKeyText(wizard.hwnd(), 0), u"Cancel");
        EXPECT_EQ(platform_test::SoftKeyText(wizard.hwnd(), 1), u"OK");
        ASSERT_GE(wizard.countryList().Selection(), 0);
        EXPECT_STREQ(kCountryCodes[wizard.countryList().Selection()], "DE") << "the own country";
        Ok(wizard);
        ASSERT_EQ(wizard.Step(), GeotagWizard::kMarkerStep);
        float latitude = 0, longitude = 0, accuracy = 0, centreLatitude = 0, centreLongitude = 0;
        int32_t zoom = 0;
        QV_GetCountryCentroid("DE", &centreLatitude, &centreLongitude, &zoom);
        wizard.map().GetMarkerPosition(nullptr, &latitude, &longitude, &accuracy);
        EXPECT_FLOAT_EQ(latitude, centreLatitude) << "the centre, not the own place";
        EXPECT_FLOAT_EQ(longitude, centreLongitude);
        Ok(wizard);
        ASSERT_EQ(wizard.Step(), GeotagWizard::kNameStep);
        wchar_t text[100] = {};
        GetWindowTextW(wizard.nameEdit(), reinterpret_cast<LPWSTR>(text), 100);
        EXPECT_EQ(std::u16string(reinterpret_cast<char16_t*>(text)), u"Nearest place");
        if (c.clearName)
            SetWindowTextW(wizard.nameEdit(), u"");
        Ok(wizard);
        EXPECT_EQ(ManualLocationWizard::Existing(), nullptr) << "finishing closes it";
        const LocationData own = Own();
        EXPECT_TRUE(own.mask & kLocationMaskSource);
        EXPECT_EQ(own.source, 1);
        EXPECT_FLOAT_EQ(own.latitude, centreLatitude);
        EXPECT_STREQ(own.country, "DE");
        EXPECT_EQ((own.mask & kLocationMaskName) != 0, c.named);
        if (c.named) {
            EXPECT_STREQ(own.name, "Nearest place");
        }
        EXPECT_EQ(plugin->Mode(), kLocationModeManual);
        EXPECT_EQ(QV_GetSettingLong(kSettingLocationMode, -1), kLocationModeManual);
        EXPECT_EQ(Row().title, "Location by hand");
        EXPECT_EQ(Row().subtitle.rfind("*", 0), 0u) << Row().subtitle;
        plugin->SetLocationMode(kLocationModeOff, true);
        QV_EventRaise(kEventLocationHide, nullptr);
    }
}

TEST_F(ManualLocationWizardTest, ItsCountryRowsDrawTheirNamesUnclipped)
{
    ManualLocationWizard& wizard = Open();
    const ListControl::Rows& rows = wizard.countryList().GetRows();
    ASSERT_EQ(rows.size(), kCountryCount);
    for (const auto& row : rows) {
        auto* country = dynamic_cast<CountryItem*>(row.Get());
        ASSERT_NE(country, nullptr);
        EXPECT_EQ(country->Drawn(), CountryItem::Name::Unclipped) << WideToUtf8(country->GetText());
    }
}

TEST_F(ManualLocationWizardTest, CancellingLeavesTheModeAndTheProfile)
{
    ManualLocationWizard& wizard = Open();
    Ok(wizard);
    ASSERT_TRUE(platform_test::PressSoftKey(wizard.hwnd(), 0));
    PlatformTest_RunUntilIdle();
    EXPECT_EQ(ManualLocationWizard::Existing(), nullptr);
    EXPECT_EQ(plugin->Mode(), kLocationModeOff);
    EXPECT_FLOAT_EQ(Own().latitude, 48.1f);
    EXPECT_FALSE(Own().mask & kLocationMaskSource);
}

TEST_F(ManualLocationWizardTest, StoppingThePlugInClosesTheWizard)
{
    Open();
    plugin->Start();
    plugin->Stop();
    PlatformTest_RunUntilIdle();
    EXPECT_EQ(ManualLocationWizard::Existing(), nullptr);
    EXPECT_EQ(LocationOverviewItem::Existing(), nullptr);
    EXPECT_EQ(plugin->Mode(), kLocationModeOff);
}

TEST_F(ManualLocationWizardTest, OnlyAKeypadPhoneShowsTheMapCursorAtOnce)
{
    for (const char16_t* platform : { u"PocketPC", u"SmartPhone" }) {
        SCOPED_TRACE(WideToUtf8(platform));
        testdevice::ScreenScope screen(240, 320, 96, platform);
        ManualLocationWizard& wizard = Open();
        Ok(wizard);
        EXPECT_EQ(wizard.map().cursorActive(), std::u16string(platform) == u"SmartPhone");
        DestroyWindow(wizard.hwnd());
        PlatformTest_RunUntilIdle();
        QV_EventRaise(kEventLocationHide, nullptr);
    }
}

// The three pages over a map whose tiles the test delivers, for people to look at.
class ManualLocationPictures : public ManualLocationWizardTest {
protected:
    void SetUp() override
    {
        ManualLocationWizardTest::SetUp();
        QV_SetVariantPtr(kVariantMapTileManager, world.tiles.get());
        QV_RegisterFunction(kFunctionGetTile, &ManualLocationPictures::OnGetTile, nullptr);
    }
    static intptr_t OnGetTile(void*, void*) { return 1; }

    MapWorld world;
};

TEST_F(ManualLocationPictures, OfItsPages)
{
    testdevice::ScreenScope screen(240, 320, 96, u"PocketPC");
    if (HWND bar = FindWindowW(u"HHTaskBar", nullptr))
        DestroyWindow(bar);
    ResetFonts();
    ManualLocationWizard& wizard = Open();
    Shoot("manual-location-country-240x320");
    ListControl& list = wizard.countryList();
    ASSERT_GE(list.Selection(), 0);
    EXPECT_STREQ(kCountryCodes[list.Selection()], "DE");
    RECT client {};
    GetClientRect(list.hwnd(), &client);
    const RECT row = list.GetItemRect(list.Selection());
    EXPECT_TRUE(row.top >= client.top && row.bottom <= client.bottom) << "the own country's row in view";
    EXPECT_TRUE(IsWindowVisible(list.hwnd()));
    EXPECT_FALSE(IsWindowVisible(wizard.map().hwnd()));

    Ok(wizard);
    UpdateWindow(wizard.map().hwnd());
    world.DeliverTiles(wizard.map().drawList());
    PlatformTest_RunUntilIdle();
    Shoot("manual-location-marker-240x320");
    EXPECT_TRUE(world.ShowsDeliveredTiles(wizard.map()));
    EXPECT_EQ(wizard.map().drawList().markerItems.size(), 1u);

    Ok(wizard);
    Shoot("manual-location-name-240x320");
    EXPECT_TRUE(IsWindowVisible(wizard.nameEdit()));
    EXPECT_FALSE(IsWindowVisible(wizard.map().hwnd()));
    WCHAR name[100] = {};
    GetWindowTextW(wizard.nameEdit(), name, 100);
    EXPECT_EQ(std::u16string(name), u"Nearest place");
}

}
