// "View map": a location's marker and address in one form that later requests reuse, closed by
// its soft key, with the keypad cursor on phones without a touch screen; pictures at both sizes.
#include "MapFixture.h"
#include "ScreenSizes.h"

#include "map/LocationDetailsForm.h"

#include "../../toolkit/tests/MenuDriver.h"

#include <common/TextConversion.h>

#include <platform/DeviceSimulator.h>
#include <platform_shell_test.h>
#include <platform_test.h>

#include <cstring>
#include <filesystem>

namespace {

LocationData Hometown(const char* name, const char* country, float latitude, float longitude, float accuracy)
{
    LocationData location {};
    location.size = sizeof location;
    location.mask = kLocationMaskName | kLocationMaskCountry | kLocationMaskLatitude | kLocationMaskLongitude
        | kLocationMaskAccuracy;
    std::strcpy(location.name, name);
    std::strcpy(location.country, country);
    location.latitude = latitude;
    location.longitude = longitude;
    location.accuracy = accuracy;
    return location;
}

std::string Address(const LocationData& location)
{
    std::string text(static_cast<size_t>(QV_ConstructFullAddressString(&location, nullptr)), '\0');
    QV_ConstructFullAddressString(&location, text.data());
    return text.c_str();
}

std::string WindowText(HWND window)
{
    WCHAR text[512] = {};
    GetWindowTextW(window, text, 512);
    return WideToUtf8(text);
}

class LocationDetailsTest : public MapFormTest {
protected:
    ~LocationDetailsTest() override
    {
        if (LocationDetailsForm* form = Components().locationDetailsForm)
            DestroyWindow(form->hwnd());
        PlatformTest_RunUntilIdle();
    }
};

TEST_F(LocationDetailsTest, ShowsTheMarkerAtZoomTwelveAndResetReturnsThere)
{
    const LocationData zurich = Hometown("Zurich", "CH", 47.37f, 8.54f, 500);
    LocationDetailsForm* form = ShowLocationDetails(zurich);
    ASSERT_NE(form, nullptr);
    PlatformTest_RunUntilIdle();
    EXPECT_EQ(Components().locationDetailsForm, form);
    EXPECT_TRUE(IsWindowVisible(form->hwnd()));
    EXPECT_EQ(WindowText(form->addressText()), Address(zurich));
    EXPECT_NE(WindowText(form->addressText()).find("Zurich"), std::string::npos);
    MapView& map = form->map();
    EXPECT_EQ(GetFocus(), map.hwnd());
    EXPECT_EQ(map.zoom(), 12);
    EXPECT_FLOAT_EQ(map.centreLatitude(), 47.37f);
    EXPECT_FLOAT_EQ(map.centreLongitude(), 8.54f);
    ASSERT_EQ(map.markers().count(nullptr), 1u);
    EXPECT_TRUE(map.markers().at(nullptr).selected);
    EXPECT_EQ(map.markers().at(nullptr).accuracy, 500.0f);
    // Touch screen: no cursor until asked for.
    EXPECT_FALSE(map.cursorActive());

    // Moved and zoomed out, then "reset view" from the map's menu.
    map.PanBy(300, -200);
    map.SetZoom(9);
    map.ConstrainView();
    PlatformTest_KeyPress(VK_RETURN); // the cursor
    PlatformTest_RunUntilIdle();
    ASSERT_TRUE(map.cursorActive());
    MenuDriver menus;
    std::vector<std::u16string> items;
    menus.Post([&] {
        items = platform_test::PopupMenuItems();
        platform_test::ChoosePopupMenuItem(6);
    });
    PlatformTest_KeyPress(VK_RETURN);
    PlatformTest_RunUntilIdle();
    ASSERT_GT(items.size(), 6u);
    EXPECT_EQ(items[6], Utf8ToWide(QV_GetPhrase("reset view")));
    EXPECT_EQ(map.zoom(), 12);
    EXPECT_FLOAT_EQ(map.centreLatitude(), 47.37f);
    EXPECT_FLOAT_EQ(map.centreLongitude(), 8.54f);
}

TEST_F(LocationDetailsTest, ASecondRequestReusesTheFormAndOkClosesIt)
{
    LocationDetailsForm* form = ShowLocationDetails(Hometown("Oslo", "NO", 59.91f, 10.75f, 100));
    ASSERT_NE(form, nullptr);
    PlatformTest_RunUntilIdle();
    const HWND window = form->hwnd();

    // A place without coordinates: the whole world and the address alone.
    LocationData town {};
    town.size = sizeof town;
    town.mask = kLocationMaskName | kLocationMaskCountry;
    std::strcpy(town.name, "Tromsø");
    std::strcpy(town.country, "NO");
    EXPECT_EQ(ShowLocationDetails(town), form);
    PlatformTest_RunUntilIdle();
    EXPECT_EQ(form->hwnd(), window);
    EXPECT_EQ(WindowText(form->addressText()), Address(town));
    EXPECT_EQ(form->map().zoom(), 1);
    EXPECT_TRUE(form->map().markers().empty());
    EXPECT_EQ(form->shownLocation().mask, town.mask);

    // The volume keys zoom the map through the form's soft-key bar.
    PlatformTest_KeyPress(VK_F6);
    PlatformTest_RunUntilIdle();
    EXPECT_EQ(form->map().zoom(), 2);
    PlatformTest_KeyPress(VK_F7);
    PlatformTest_RunUntilIdle();
    EXPECT_EQ(form->map().zoom(), 1);

    EXPECT_EQ(platform_test::SoftKeyText(window, 0), Utf8ToWide(QV_GetPhrase("ok")));
    ASSERT_TRUE(platform_test::PressSoftKey(window, 0));
    PlatformTest_RunUntilIdle();
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(Components().locationDetailsForm, nullptr);

    LocationDetailsForm* again = ShowLocationDetails(town);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(Components().locationDetailsForm, again);
}

TEST_F(LocationDetailsTest, OnAKeypadPhoneTheCursorIsOnFromTheStart)
{
    testdevice::ScreenScope keypad(240, 320, 96, u"SmartPhone");
    LocationDetailsForm* form = ShowLocationDetails(Hometown("Lisbon", "PT", 38.72f, -9.14f, 50));
    ASSERT_NE(form, nullptr);
    PlatformTest_RunUntilIdle();
    EXPECT_TRUE(form->map().cursorActive());
    DestroyWindow(form->hwnd());
    PlatformTest_RunUntilIdle();
}

TEST_F(LocationDetailsTest, Pictures)
{
    for (const ScreenSize& size : kScreenSizes) {
        SCOPED_TRACE(size.Name());
        FreshScreen screen(size);
        LocationDetailsForm* form = ShowLocationDetails(Hometown("Edinburgh", "GB", 55.953f, -3.189f, 900));
        ASSERT_NE(form, nullptr);
        PlatformTest_RunUntilIdle();
        UpdateWindow(form->map().hwnd());
        DeliverTiles(form->map().drawList());
        InvalidateRect(form->map().hwnd(), nullptr, FALSE);
        PlatformTest_RunUntilIdle();
        UpdateWindow(form->map().hwnd());
        EXPECT_FALSE(form->map().drawList().attributionText.empty());
        std::filesystem::create_directories(YARVO_GALLERY_DIR);
        EXPECT_TRUE(PlatformTest_SaveScreenshot(
            (std::string(YARVO_GALLERY_DIR) + "/location-details-" + size.Name() + ".png").c_str()));
        DestroyWindow(form->hwnd());
        PlatformTest_RunUntilIdle();
    }
}

}
