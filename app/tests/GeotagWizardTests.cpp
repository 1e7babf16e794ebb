// The geotag wizard run modally as the profile runs it: country, marker and name, written back
// only on finish; cancelling, quitting and keypad phones; pictures of its three pages.
#include "MapFixture.h"
#include "ScreenSizes.h"

#include "map/CountryCodes.h"
#include "map/CountryItem.h"
#include "map/GeotagWizard.h"

#include "../../toolkit/tests/ControlFixture.h"
#include "../../toolkit/tests/DialogScript.h"

#include <common/BitmapDC.h>
#include <common/DibSurface.h>
#include <common/ScreenDC.h>
#include <common/TextConversion.h>
#include <toolkit/FontCache.h>

#include <cstring>
#include <filesystem>

namespace {

LocationData Berlin()
{
    LocationData location {};
    location.size = sizeof location;
    location.mask = kLocationMaskLatitude | kLocationMaskLongitude | kLocationMaskAccuracy | kLocationMaskCountry
        | kLocationMaskName | kLocationMaskArea | kLocationMaskTime;
    location.latitude = 52.52f;
    location.longitude = 13.40f;
    location.accuracy = 250;
    location.time = 1244000000;
    std::strcpy(location.country, "DE");
    std::strcpy(location.name, "Mitte");
    std::strcpy(location.area, "Berlin");
    return location;
}

GeotagWizard* OpenWizard()
{
    return dynamic_cast<GeotagWizard*>(static_cast<Window*>(GetPropW(GetForegroundWindow(), u"Yarvo")));
}

class GeotagWizardTest : public ControlTest, public MapWorld {
protected:
    // Runs the wizard over the host with the steps; `seen` gets the wizard at each step.
    void Run(LocationData& record, std::deque<DialogScript::Step> steps)
    {
        script.Start(std::move(steps));
        RunGeotagWizard(host.hwnd(), &record);
        script.StopWatchdog();
        EXPECT_FALSE(script.WatchdogFired());
        EXPECT_TRUE(script.Finished());
    }
    static void SoftKey(int key) { platform_test::PressSoftKey(GetForegroundWindow(), key); }
    // The "ok" soft key (next, then finish).
    static void Ok() { SoftKey(0); }
    // A step that waits until the wizard is at `wanted`, then acts.
    DialogScript::Step At(int32_t wanted, std::function<void(GeotagWizard&)> action)
    {
        return [this, wanted, action] {
            GeotagWizard* wizard = OpenWizard();
            if (!wizard || wizard->Step() != wanted)
                return script.Again();
            action(*wizard);
        };
    }
    void Shoot(GeotagWizard& wizard, const std::string& name)
    {
        // Painted now, with the soft keys and input panel: the script's steps come before the
        // paints the loop would get to.
        wizard.Redraw(true);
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

    DialogScript script;
};

TEST_F(GeotagWizardTest, KeepingTheCountryStartsAtTheRecordsPlaceAndFinishWritesFiveFields)
{
    LocationData record = Berlin();
    const LocationData before = record;
    bool ownerDisabled = false;
    int selected = -1;
    int32_t zoom = 0;
    float latitude = 0;
    float accuracy = 0;
    std::string name;
    Run(record, {
        At(0, [&](GeotagWizard& wizard) {
            ownerDisabled = (GetWindowLongW(host.hwnd(), GWL_STYLE) & WS_DISABLED) != 0;
            selected = wizard.countryList().Selection();
            SoftKey(0);
        }),
        At(1, [&](GeotagWizard& wizard) {
            zoom = wizard.map().zoom();
            wizard.map().GetMarkerPosition(nullptr, &latitude, nullptr, &accuracy);
            Ok();
        }),
        At(2, [&](GeotagWizard& wizard) {
            WCHAR text[100] = {};
            GetWindowTextW(wizard.nameEdit(), text, 100);
            name = WideToUtf8(text);
            SendMessageW(wizard.nameEdit(), EM_SETSEL, 0, -1);
            PlatformTest_TypeText(u"Alexanderplatz");
            SoftKey(0);
        }),
    });
    EXPECT_TRUE(ownerDisabled);
    EXPECT_EQ(GetWindowLongW(host.hwnd(), GWL_STYLE) & WS_DISABLED, 0);
    ASSERT_GE(selected, 0);
    EXPECT_STREQ(kCountryCodes[selected], "DE");
    EXPECT_EQ(zoom, 10);
    EXPECT_FLOAT_EQ(latitude, 52.52f);
    EXPECT_EQ(accuracy, 250.0f);
    EXPECT_EQ(name, "Mitte");
    EXPECT_STREQ(record.name, "Alexanderplatz");
    EXPECT_STREQ(record.country, "DE");
    EXPECT_FLOAT_EQ(record.latitude, 52.52f);
    // The other fields and their bits are left as they were.
    EXPECT_EQ(record.mask, before.mask);
    EXPECT_STREQ(record.area, "Berlin");
    EXPECT_EQ(record.time, before.time);
}

TEST_F(GeotagWizardTest, AnotherCountryStartsAtItsCentreAndTheMarkerCanBeMoved)
{
    LocationData record = Berlin();
    float centreLatitude = 0, centreLongitude = 0;
    int32_t centreZoom = 0;
    QV_GetCountryCentroid("GH", &centreLatitude, &centreLongitude, &centreZoom);
    int32_t zoom = -1;
    float startLatitude = 0;
    float movedLatitude = 0, movedLongitude = 0;
    Run(record, {
        At(0, [&](GeotagWizard&) { PlatformTest_KeyPress(VK_DOWN); }), // Germany to Ghana
        [&] {
            GeotagWizard* wizard = OpenWizard();
            if (!wizard || std::string(kCountryCodes[wizard->countryList().Selection()]) != "GH")
                return script.Again();
            Ok();
        },
        At(1, [&](GeotagWizard& wizard) {
            zoom = wizard.map().zoom();
            wizard.map().GetMarkerPosition(nullptr, &startLatitude, nullptr, nullptr);
            // The keypad cursor, moved down, and the menu's "set location marker here".
            PlatformTest_KeyPress(VK_RETURN);
        }),
        [&] {
            GeotagWizard* wizard = OpenWizard();
            if (!wizard || !wizard->map().cursorActive())
                return script.Again();
            for (int i = 0; i < 6; ++i)
                PlatformTest_KeyPress(VK_DOWN);
            PlatformTest_KeyPress(VK_RETURN);
        },
        [&] {
            if (platform_test::PopupMenuLevels() == 0)
                return script.Again();
            platform_test::ChoosePopupMenuItem(0);
        },
        [&] {
            GeotagWizard* wizard = OpenWizard();
            if (!wizard || platform_test::PopupMenuLevels() != 0)
                return script.Again();
            wizard->map().GetMarkerPosition(nullptr, &movedLatitude, &movedLongitude, nullptr);
            SoftKey(0);
        },
        At(2, [&](GeotagWizard& wizard) {
            SetWindowTextW(wizard.nameEdit(), u"");
            SoftKey(0);
        }),
    });
    EXPECT_EQ(zoom, centreZoom);
    EXPECT_FLOAT_EQ(startLatitude, centreLatitude);
    EXPECT_STREQ(record.country, "GH");
    EXPECT_LT(movedLatitude, centreLatitude); // the cursor went down, south
    EXPECT_FLOAT_EQ(record.latitude, movedLatitude);
    EXPECT_FLOAT_EQ(record.longitude, movedLongitude);
    EXPECT_EQ(record.accuracy, 100.0f); // a new country's marker claims 100 m
    // An empty name is a name.
    EXPECT_STREQ(record.name, "");
    EXPECT_TRUE(record.mask & kLocationMaskName);
}

TEST_F(GeotagWizardTest, WithoutACountryTheFirstRowIsTaken)
{
    LocationData record {};
    record.size = sizeof record;
    Run(record, {
        At(0, [&](GeotagWizard&) { Ok(); }),
        At(1, [&](GeotagWizard&) { Ok(); }),
        At(2, [&](GeotagWizard&) { Ok(); }),
    });
    EXPECT_STREQ(record.country, "AF");
    EXPECT_EQ(record.mask, kLocationMaskLatitude | kLocationMaskLongitude | kLocationMaskAccuracy
                  | kLocationMaskCountry | kLocationMaskName);
    EXPECT_EQ(record.accuracy, 100.0f);
}

TEST_F(GeotagWizardTest, ALongNameIsCutBetweenCharactersToFitTheRecord)
{
    LocationData record = Berlin();
    int typed = 0;
    Run(record, {
        At(0, [&](GeotagWizard&) { Ok(); }),
        At(1, [&](GeotagWizard&) { Ok(); }),
        At(2, [&](GeotagWizard& wizard) {
            SetWindowTextW(wizard.nameEdit(), u"");
            // 90 typed (characters no key of the test keyboard makes), 80 taken: 240 bytes of
            // UTF-8, more than the record holds.
            for (int i = 0; i < 90; ++i)
                SendMessageW(wizard.nameEdit(), WM_CHAR, u'\u20AC', 1);
            typed = GetWindowTextLengthW(wizard.nameEdit());
            Ok();
        }),
    });
    EXPECT_EQ(typed, GeotagWizard::kNameLimit);
    const std::string name = record.name;
    EXPECT_EQ(name.size(), 177u); // 59 whole characters of 3 bytes
    EXPECT_EQ(Utf8ToWide(name.c_str()), std::u16string(59, u'\u20AC'));
}

TEST_F(GeotagWizardTest, CancellingOrQuittingLeavesTheRecordAsItWas)
{
    LocationData record = Berlin();
    const LocationData before = record;
    Run(record, {
        At(0, [&](GeotagWizard&) { Ok(); }),
        At(1, [&](GeotagWizard&) { Ok(); }),
        At(2, [&](GeotagWizard& wizard) {
            SetWindowTextW(wizard.nameEdit(), u"Somewhere else");
            SoftKey(1);
        }),
    });
    EXPECT_EQ(std::memcmp(&record, &before, sizeof record), 0);
    EXPECT_EQ(GetWindowLongW(host.hwnd(), GWL_STYLE) & WS_DISABLED, 0);

    // The program ending meanwhile: the wizard goes and the quit reaches the program's loop.
    Run(record, { At(0, [&](GeotagWizard&) { PostQuitMessage(3); }) });
    EXPECT_EQ(std::memcmp(&record, &before, sizeof record), 0);
    EXPECT_EQ(OpenWizard(), nullptr);
    MSG quit {};
    ASSERT_TRUE(PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(quit.wParam, 3u);
}

TEST_F(GeotagWizardTest, OnAKeypadPhoneTheMapPageShowsTheCursorAtOnce)
{
    testdevice::ScreenScope keypad(240, 320, 96, u"SmartPhone");
    LocationData record = Berlin();
    bool cursor = false;
    Run(record, {
        At(0, [&](GeotagWizard&) { Ok(); }),
        At(1, [&](GeotagWizard& wizard) {
            cursor = wizard.map().cursorActive();
            SoftKey(1);
        }),
    });
    EXPECT_TRUE(cursor);
}

// On a keypad phone Back, which the country list leaves to the phone, ends the wizard as its
// cancel does: it was opened over the profile's window, which comes back.
TEST_F(GeotagWizardTest, OnAKeypadPhoneBackEndsTheWizardAsCancelDoes)
{
    testdevice::ScreenScope keypad(240, 320, 96, u"SmartPhone");
    SetForegroundWindow(host.hwnd()); // in front, as the profile is when the user asks for the wizard
    LocationData record = Berlin();
    const LocationData before = record;
    Run(record, { At(0, [&](GeotagWizard&) { PlatformTest_KeyPress(VK_TBACK); }) });
    EXPECT_EQ(std::memcmp(&record, &before, sizeof record), 0);
    EXPECT_EQ(OpenWizard(), nullptr);
    EXPECT_EQ(GetWindowLongW(host.hwnd(), GWL_STYLE) & WS_DISABLED, 0);
    EXPECT_EQ(GetActiveWindow(), host.hwnd());
}

// The three pages for people to look at, each checked for what it shows.
// A row too narrow for even the ellipsis of its name: the name is cut at the row's band, unless
// the row draws it unclipped, as the manual location's list does.
TEST_F(GeotagWizardTest, ACountryNameIsCutAtItsBandUnlessTheRowDrawsItUnclipped)
{
    auto inkOutsideTheBand = [](CountryItem::Name drawn) {
        CountryItem row(u"Saint Vincent and the Grenadines", nullptr, 0, 0, 0, 0, drawn);
        const int height = row.Height();
        const int margin = 4 * GetSmallLineHeight();
        // The band starts after the flag's box of a row height and 16 pixels, and is 2 wide.
        const RECT rect { margin, margin, margin + height + 16 + 2, margin + height };
        DibSurface surface(rect.right + margin, rect.bottom + margin);
        ScreenDC screen;
        BitmapDC dc(screen.Handle(), surface.Bitmap());
        PatBlt(dc.Handle(), 0, 0, surface.Width(), surface.Height(), WHITENESS);
        row.Draw(dc.Handle(), rect, false, false);
        int ink = 0;
        for (int y = 0; y < surface.Height(); ++y)
            for (int x = 0; x < surface.Width(); ++x) {
                if (x < rect.right && y >= rect.top && y < rect.bottom)
                    continue;
                const uint8_t* pixel = surface.Pixel(x, y);
                ink += pixel[0] != 0xFF || pixel[1] != 0xFF || pixel[2] != 0xFF;
            }
        return ink;
    };
    EXPECT_EQ(inkOutsideTheBand(CountryItem::Name::Clipped), 0);
    EXPECT_GT(inkOutsideTheBand(CountryItem::Name::Unclipped), 0);
}

TEST_F(GeotagWizardTest, Pictures)
{
    LocationData record = Berlin();
    bool countryInView = false, countryPageOnly = false, nameShown = false;
    testing::AssertionResult tilesShown = testing::AssertionFailure() << "the marker page was not reached";
    std::string country, name;
    size_t markers = 0;
    Run(record, {
        At(0, [&](GeotagWizard& wizard) {
            Shoot(wizard, "geotag-country-240x320");
            ListControl& list = wizard.countryList();
            country = list.Selection() >= 0 ? kCountryCodes[list.Selection()] : "";
            RECT client {};
            GetClientRect(list.hwnd(), &client);
            const RECT row = list.GetItemRect(list.Selection());
            countryInView = row.top >= client.top && row.bottom <= client.bottom;
            countryPageOnly = IsWindowVisible(list.hwnd()) && !IsWindowVisible(wizard.map().hwnd())
                && !IsWindowVisible(wizard.nameEdit());
            Ok();
        }),
        At(1, [&](GeotagWizard& wizard) {
            UpdateWindow(wizard.map().hwnd());
            DeliverTiles(wizard.map().drawList());
            Shoot(wizard, "geotag-marker-240x320");
            tilesShown = ShowsDeliveredTiles(wizard.map());
            markers = wizard.map().drawList().markerItems.size();
            Ok();
        }),
        At(2, [&](GeotagWizard& wizard) {
            Shoot(wizard, "geotag-name-240x320");
            WCHAR text[100] = {};
            GetWindowTextW(wizard.nameEdit(), text, 100);
            name = WideToUtf8(text);
            nameShown = IsWindowVisible(wizard.nameEdit()) && !IsWindowVisible(wizard.map().hwnd());
            SoftKey(1);
        }),
    });
    EXPECT_EQ(country, "DE");
    EXPECT_TRUE(countryInView) << "the record's country is the selected row, in view";
    EXPECT_TRUE(countryPageOnly);
    EXPECT_TRUE(tilesShown) << "the map shows the tiles delivered";
    EXPECT_EQ(markers, 1u);
    EXPECT_EQ(name, "Mitte");
    EXPECT_TRUE(nameShown);
}

}
