// The map control under real input on the phone's clock: dragging and coasting, double taps,
// the keypad cursor and zoom keys, the context menu, and what it paints: tiles, placeholder
// boxes, markers with their shaded accuracy circle, and the attribution.
#include "MapFixture.h"

#include "map/MapView.h"

#include "../../toolkit/tests/ControlFixture.h"
#include "../../toolkit/tests/MenuDriver.h"
#include "../../connection/tests/ServerFixture.h"

#include <common/TextConversion.h>

#include <cmath>
#include <filesystem>

namespace {

class MapViewTest : public ControlTest, public MapWorld {
protected:
    MapViewTest()
    {
        MoveWindow(view.hwnd(), 0, 0, 240, 320, TRUE);
        PlatformTest_RunUntilIdle();
    }
    ~MapViewTest() override { PlatformTest_RunUntilIdle(); }

    // The view centred on a place at a zoom.
    void Look(float latitude, float longitude, int zoom)
    {
        view.SetZoom(zoom);
        view.SetCentre(latitude, longitude);
        view.ConstrainView();
    }
    void Paint()
    {
        InvalidateRect(view.hwnd(), nullptr, FALSE);
        UpdateWindow(view.hwnd());
    }
    // One period of the frame timer.
    static void Frame()
    {
        Later(MapView::kFrameInterval);
        PlatformTest_RunUntilIdle();
    }
    // A press and its first move together, as a finger lands and slides at once.
    void Press(int x, int y, int firstX, int firstY)
    {
        PlatformTest_AdvanceInputClock(1000);
        POINT down = OnScreen(view.hwnd(), x, y);
        POINT moved = OnScreen(view.hwnd(), firstX, firstY);
        PlatformTest_StylusDown(down.x, down.y);
        PlatformTest_StylusMove(moved.x, moved.y);
        PlatformTest_RunUntilIdle();
    }
    // Opens the context menu at the cursor (Enter while it is active) and runs `inside` in it.
    void WithMenu(const std::function<void()>& inside)
    {
        menus.Post(inside);
        ControlTest::Press(VK_RETURN);
    }

    MapView view { host.hwnd(), false };
    MenuDriver menus;
};

TEST_F(MapViewTest, TheMapFollowsTheStylusAndAFlickCoastsToAStop)
{
    Look(20, 10, 6);
    const int32_t startX = view.centreX();
    const int32_t startY = view.centreY();
    Press(120, 160, 110, 165);
    EXPECT_TRUE(view.dragging());
    EXPECT_EQ(view.centreX(), startX + 10);
    EXPECT_EQ(view.centreY(), startY - 5);
    Later(10);
    Move(view.hwnd(), 100, 165);
    Later(10);
    Move(view.hwnd(), 90, 165);
    Up(view.hwnd(), 90, 165);
    EXPECT_FALSE(view.dragging());
    EXPECT_EQ(GetCapture(), nullptr);
    ASSERT_TRUE(view.kinetic());
    // 30 pixels in the last 100 ms: 15 a frame.
    EXPECT_FLOAT_EQ(view.velocityX(), 15.0f);
    EXPECT_FLOAT_EQ(view.velocityY(), -2.5f);

    const int32_t released = view.centreX();
    Frame();
    const float first = view.velocityX();
    Frame();
    EXPECT_NEAR(view.velocityX() / first, 0.85, 1e-4);
    int frames = 2;
    while (view.kinetic() && frames < 100) {
        Frame();
        ++frames;
    }
    EXPECT_FALSE(view.kinetic());
    EXPECT_LT(std::fabs(view.velocityX()), 0.2f);
    // The coast covers the speed's geometric sum: at most 15 / 0.15 pixels.
    EXPECT_GT(view.centreX() - released, 60);
    EXPECT_LE(view.centreX() - released, 100);
    const int32_t stopped = view.centreX();
    Frame();
    EXPECT_EQ(view.centreX(), stopped);
}

TEST_F(MapViewTest, WhichReleasesCoast)
{
    struct Case {
        const char* what;
        std::vector<int> steps; // x moves after the first one of 6 pixels
        DWORD gap;              // between moves
        DWORD pause;            // before the stylus lifts
        bool coasts;
        float velocity;
    };
    const Case cases[] = {
        { "a quick flick", { -10, -10 }, 10, 0, true, 13 },
        { "resting 60 ms before lifting", { -10, -10 }, 10, 60, false, 0 },
        { "a slow drag", { -1, -1, -1 }, 40, 0, false, 0 },
        { "faster than half the view a frame", { -124 }, 10, 0, true, 60 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Look(20, 10, 8);
        int x = 230;
        Press(x, 160, x - 6, 160);
        x -= 6;
        for (int step : c.steps) {
            Later(c.gap);
            x += step;
            Move(view.hwnd(), x, 160);
        }
        Later(c.pause);
        Up(view.hwnd(), x, 160);
        EXPECT_EQ(view.kinetic(), c.coasts);
        if (c.coasts) {
            EXPECT_FLOAT_EQ(view.velocityX(), c.velocity);
        }
        // A tap stops any coast.
        ControlTest::Tap(view.hwnd(), 120, 300);
        EXPECT_FALSE(view.kinetic());
    }
}

TEST_F(MapViewTest, DoubleTapZoomsInAboutThePointTapped)
{
    Look(35, 139, 9);
    const double longitude = MapModel::XToLongitude(view.centreX() + 60, 9);
    const double latitude = MapModel::YToLatitude(view.centreY() - 40, 9);
    DoubleTap(view.hwnd(), 180, 120);
    EXPECT_EQ(view.zoom(), 10);
    EXPECT_NEAR(MapModel::LongitudeToX(longitude, 10) - view.centreX(), 60, 1.5);
    EXPECT_NEAR(MapModel::LatitudeToY(latitude, 10) - view.centreY(), -40, 1.5);
    EXPECT_FALSE(view.dragging());
    EXPECT_EQ(GetFocus(), view.hwnd());
}

TEST_F(MapViewTest, TheKeypadCursorMovesAcceleratesAndZoomsAboutItself)
{
    Look(0, 0, 5);
    SetFocus(view.hwnd());
    // Without the cursor, up and down leave the map; left and right do nothing.
    ControlTest::Press(VK_DOWN);
    ControlTest::Press('2');
    ControlTest::Press(VK_RIGHT);
    EXPECT_EQ(host.focusMoves, (std::vector<WPARAM> { 0, 1 }));
    EXPECT_FALSE(view.cursorActive());

    ControlTest::Press('5');
    ASSERT_TRUE(view.cursorActive());
    EXPECT_EQ(view.cursor().x, 120);
    EXPECT_EQ(view.cursor().y, 160);
    // A held key repeats: each repeat a pixel further, up to 15 at 96 DPI.
    for (int repeat = 0; repeat < 20; ++repeat) {
        PlatformTest_KeyDown(VK_LEFT);
        PlatformTest_RunUntilIdle();
    }
    EXPECT_EQ(view.cursorStep(), 15);
    EXPECT_EQ(view.maxCursorStep(), 15);
    // 2 + 3 + ... + 15 pixels bring it to x 1; beyond the left edge the map moves instead.
    EXPECT_EQ(view.cursor().x, 1);
    EXPECT_EQ(view.centreX(), 4096 - 6 * 15);
    PlatformTest_KeyUp(VK_LEFT);
    PlatformTest_RunUntilIdle();
    EXPECT_EQ(view.cursorStep(), 1);

    // '3' zooms in keeping the point under the cursor there.
    ControlTest::Press(VK_RIGHT); // the cursor to x 3
    const POINT cursor = view.cursor();
    const double longitude = MapModel::XToLongitude(view.centreX() + cursor.x - 120, 5);
    ControlTest::Press('3');
    EXPECT_EQ(view.zoom(), 6);
    EXPECT_NEAR(MapModel::LongitudeToX(longitude, 6) - view.centreX(), cursor.x - 120, 1.5);
    ControlTest::Press('1');
    EXPECT_EQ(view.zoom(), 5);
}

TEST_F(MapViewTest, TheContextMenuZoomsCentresAndResets)
{
    Look(52.52f, 13.4f, 15);
    view.resetLatitude = 52.52f;
    view.resetLongitude = 13.4f;
    view.resetZoom = 15;
    SetFocus(view.hwnd());
    ControlTest::Press(VK_RETURN);
    std::vector<std::u16string> items;
    WithMenu([&] {
        items = platform_test::PopupMenuItems();
        platform_test::ChoosePopupMenuItem(1); // zoom in (x3): as far as 16
    });
    // On a touch-screen phone there is no "select"; nobody is selected.
    std::vector<std::u16string> expected;
    for (const char* key : { "zoom in here", "zoom in (x3) here", "zoom out here", "zoom out (x3) here", "centre here",
                             "", "reset view", "exit map control" })
        expected.push_back(*key ? Utf8ToWide(QV_GetPhrase(key)) : u"");
    EXPECT_EQ(items, expected);
    EXPECT_EQ(view.zoom(), 16);

    // At the deepest zoom the zoom-in entries do nothing.
    WithMenu([&] {
        platform_test::ChoosePopupMenuItem(0);
        platform_test::DismissPopupMenu();
    });
    EXPECT_EQ(view.zoom(), 16);

    WithMenu([&] { platform_test::ChoosePopupMenuItem(3); }); // zoom out (x3)
    EXPECT_EQ(view.zoom(), 13);
    // "centre here" with the cursor moved off the centre brings that point to the middle.
    for (int i = 0; i < 10; ++i)
        ControlTest::Press(VK_UP);
    const POINT cursor = view.cursor();
    const double latitude = MapModel::YToLatitude(view.centreY() + cursor.y - 160, 13);
    WithMenu([&] { platform_test::ChoosePopupMenuItem(4); });
    EXPECT_NEAR(MapModel::LatitudeToY(latitude, 13) - view.centreY(), 0, 1.5);
    EXPECT_EQ(view.cursor().y, 160);
    WithMenu([&] { platform_test::ChoosePopupMenuItem(6); }); // reset view
    EXPECT_EQ(view.zoom(), 15);
    EXPECT_FLOAT_EQ(view.centreLatitude(), 52.52f);
    WithMenu([&] { platform_test::ChoosePopupMenuItem(7); }); // exit map control
    EXPECT_FALSE(view.cursorActive());
}

TEST_F(MapViewTest, TheMenuNamesTheSelectedContactAndOpensItsProperties)
{
    ContactHandle alice = AddContact("alice", 47.37f, 8.54f, 40);
    view.ShowContact(alice);
    std::vector<ContactHandle> opened;
    QV_RegisterFunction(
        "Contact/Properties",
        [](void* context, void* contact) -> intptr_t {
            static_cast<std::vector<ContactHandle>*>(context)->push_back(static_cast<ContactHandle>(contact));
            return 1;
        },
        &opened);
    SetFocus(view.hwnd());
    ControlTest::Press(VK_RETURN);
    std::vector<std::u16string> items;
    std::vector<std::u16string> submenu;
    WithMenu([&] {
        items = platform_test::PopupMenuItems();
        platform_test::ChoosePopupMenuItem(0);
        submenu = platform_test::PopupMenuItems();
        platform_test::ChoosePopupMenuItem(0);
    });
    ASSERT_GE(items.size(), 2u);
    EXPECT_EQ(items[0], u"alice");
    EXPECT_EQ(items[1], u"");
    EXPECT_EQ(submenu, std::vector<std::u16string> { Utf8ToWide(QV_GetPhrase("properties")) });
    EXPECT_EQ(opened, std::vector<ContactHandle> { alice });
}

TEST_F(MapViewTest, HoldingTheStylusOpensTheMenuAtThatPoint)
{
    Look(41.9f, 12.5f, 10);
    const double longitude = MapModel::XToLongitude(view.centreX() + 40, 10);
    std::vector<std::u16string> items;
    menus.Post([&] {
        items = platform_test::PopupMenuItems();
        platform_test::ChoosePopupMenuItem(4); // centre here
    });
    // The hold is timed on the phone's clock, which runs for it.
    platform::simulator::RunClock();
    POINT held = OnScreen(view.hwnd(), 160, 160);
    PlatformTest_AdvanceInputClock(1000);
    PlatformTest_StylusDown(held.x, held.y);
    PlatformTest_RunUntilIdle();
    PlatformTest_StylusUp(held.x, held.y);
    PlatformTest_RunUntilIdle();
    platform::simulator::HoldClock();
    ASSERT_FALSE(items.empty());
    EXPECT_EQ(items[0], Utf8ToWide(QV_GetPhrase("zoom in here")));
    // The held point is now the centre, and no drag was left behind.
    EXPECT_NEAR(MapModel::LongitudeToX(longitude, 10) - view.centreX(), 0, 1.5);
    EXPECT_FALSE(view.dragging());
}

TEST_F(MapViewTest, OnAKeypadPhoneTheMenuOffersToSelectAnotherMarkerThere)
{
    testdevice::ScreenScope keypad(240, 320, 96, u"SmartPhone");
    MapView map(host.hwnd(), false);
    MoveWindow(map.hwnd(), 0, 0, 240, 320, TRUE);
    ContactHandle first = AddContact("first", 40, 10);
    ContactHandle second = AddContact("second", 40.0003f, 10.0003f);
    map.AddContact(first);
    map.AddContact(second);
    map.SetZoom(10);
    map.SelectContact(first); // centred on it
    SetFocus(map.hwnd());
    ControlTest::Press(VK_RETURN);
    ASSERT_TRUE(map.cursorActive());
    std::vector<std::u16string> items;
    menus.Post([&] {
        items = platform_test::PopupMenuItems();
        platform_test::ChoosePopupMenuItem(0);
    });
    ControlTest::Press(VK_RETURN);
    ASSERT_GE(items.size(), 3u);
    EXPECT_EQ(items[0], Utf8ToWide(QV_GetPhrase("select")));
    EXPECT_EQ(items[1], u"first");
    EXPECT_EQ(map.selectedContact(), second);
}

TEST_F(MapViewTest, InMarkerPlacingModeTheMenuPlacesTheLocationMarker)
{
    MapView placing(host.hwnd(), true);
    MoveWindow(placing.hwnd(), 0, 0, 240, 320, TRUE);
    placing.SetZoom(4);
    placing.SetCentre(10, 20);
    placing.ConstrainView();
    SetFocus(placing.hwnd());
    ControlTest::Press(VK_RETURN);
    for (int i = 0; i < 5; ++i)
        ControlTest::Press(VK_DOWN);
    const POINT cursor = placing.cursor();
    std::vector<std::u16string> items;
    menus.Post([&] {
        items = platform_test::PopupMenuItems();
        platform_test::ChoosePopupMenuItem(0);
    });
    ControlTest::Press(VK_RETURN);
    ASSERT_FALSE(items.empty());
    EXPECT_EQ(items[0], Utf8ToWide(QV_GetPhrase("set location marker here")));
    float latitude = 0;
    float longitude = 0;
    ASSERT_TRUE(placing.GetMarkerPosition(nullptr, &latitude, &longitude, nullptr));
    EXPECT_NEAR(MapModel::LatitudeToY(latitude, 4) - placing.centreY(), cursor.y - 160, 1);
    EXPECT_NEAR(MapModel::LongitudeToX(longitude, 4) - placing.centreX(), 0, 1);
}

TEST_F(MapViewTest, PaintsTilesPlaceholdersMarkersAndTheAttribution)
{
    ContactHandle alice = AddContact("alice", 51.5f, -0.12f, 100);
    view.ShowContact(alice);
    view.SetZoom(16);
    view.SetCentre(51.5f, -0.12f);
    view.ConstrainView();
    Paint();
    // Every cell is asked for; each shows its placeholder box until its tile arrives.
    std::vector<std::string> keys;
    for (const MapTileItem& item : view.drawList().tileItems)
        keys.emplace_back(item.tile()->key);
    ASSERT_GE(keys.size(), 4u);
    const COLORREF tints[] = { RGB(222, 230, 200), RGB(214, 226, 236), RGB(236, 222, 210), RGB(226, 236, 214) };
    // The first cell's tile never comes; the server has none for the second; the rest arrive.
    for (size_t i = 1; i < keys.size(); ++i) {
        int zoom = 0, x = 0, y = 0;
        ASSERT_EQ(std::sscanf(keys[i].c_str(), "%d-%d-%d", &zoom, &x, &y), 3);
        Deliver(x, y, zoom, i == 1 ? "" : TileBytes(tints[i % 4]), i == 2 ? "Demo Survey" : "");
    }
    Deliver(100, 100, 100, AttributionBytes(), "Yarvo demo tiles");
    Paint();
    EXPECT_EQ(view.drawList().attributionText, "Yarvo demo tiles, Demo Survey");
    EXPECT_EQ(view.cachedBitmaps(), keys.size() - 2);

    // The placeholders: white, with a grey line at the cell's quarters.
    for (size_t i : { 0u, 1u }) {
        const MapTileItem& box = view.drawList().tileItems[i];
        SCOPED_TRACE(box.tile()->key);
        int lineX = box.left + 64;
        while (lineX < box.destX)
            lineX += 64;
        const int y = box.destY + box.destHeight / 2 + 7;
        EXPECT_EQ(Pixel(view.hwnd(), lineX, y), RGB(0xC0, 0xC0, 0xC0));
        EXPECT_EQ(Pixel(view.hwnd(), lineX + 3, y), RGB(255, 255, 255));
    }
    // The selected marker: a dot at the centre over the tile darkened inside its circle.
    ASSERT_FALSE(view.drawList().markerItems.empty());
    const MapMarkerItem& marker = view.drawList().markerItems.back();
    EXPECT_EQ(marker.hasCircle, 1);
    EXPECT_NEAR(marker.radiusY, 67, 2);
    EXPECT_EQ(Pixel(view.hwnd(), marker.x - 3, marker.y - 3), RGB(0, 0, 0));
    EXPECT_EQ(Pixel(view.hwnd(), marker.x - 2, marker.y - 2), RGB(178, 206, 238));
    const COLORREF pulse = Pixel(view.hwnd(), marker.x, marker.y);
    EXPECT_EQ(GetGValue(pulse), 0);
    EXPECT_GE(GetRValue(pulse), 64);
    EXPECT_LE(GetRValue(pulse), 192);
    // Inside the circle the paint is darkened by 32, outside it is not (the tiles' tints, and the
    // white of the placeholders).
    auto plainColourAt = [&](int x, int y) -> COLORREF {
        const auto& items = view.drawList().tileItems;
        for (size_t i = 0; i < keys.size(); ++i) {
            const MapTileItem& item = items[i];
            if (x < item.destX || x >= item.destX + item.destWidth || y < item.destY || y >= item.destY + item.destHeight)
                continue;
            if ((x - item.left) % 32 == 0 || (y - item.top) % 32 == 0 || (x - item.left) % 64 < 2)
                return CLR_INVALID; // a grid line or the placeholder's outline
            if (i < 2 && std::abs(y - (item.top + 128)) < 12)
                return CLR_INVALID; // the placeholder's text
            return i < 2 ? RGB(255, 255, 255) : tints[i % 4];
        }
        return CLR_INVALID;
    };
    int checked = 0;
    for (int dx = -40; dx <= 40; dx += 7) {
        const int x = marker.x + dx;
        const int inside = marker.y + 25;
        const int outside = marker.y + marker.radiusY + 25;
        if (plainColourAt(x, inside) != CLR_INVALID && outside < 320 && plainColourAt(x, outside) != CLR_INVALID) {
            EXPECT_EQ(Pixel(view.hwnd(), x, inside), Darker(plainColourAt(x, inside))) << x;
            EXPECT_EQ(Pixel(view.hwnd(), x, outside), plainColourAt(x, outside)) << x;
            ++checked;
        }
    }
    EXPECT_GT(checked, 3);

    std::filesystem::create_directories(YARVO_GALLERY_DIR);
    EXPECT_TRUE(PlatformTest_SaveScreenshot(YARVO_GALLERY_DIR "/map-view-240x320.png"));
}

TEST_F(MapViewTest, DecodedTilesAreFreedWhenIdleOrMemoryRunsLow)
{
    Look(30, 30, 3);
    Paint();
    for (const MapTileItem& item : view.drawList().tileItems) {
        int zoom = 0, x = 0, y = 0;
        std::sscanf(item.tile()->key, "%d-%d-%d", &zoom, &x, &y);
        Deliver(x, y, zoom, TileBytes(RGB(200, 220, 200)));
    }
    Paint();
    const size_t decoded = view.cachedBitmaps();
    ASSERT_GT(decoded, 0u);
    // Elsewhere: the old tiles are no longer drawn but kept for ten seconds.
    Look(-30, -120, 3);
    Paint();
    Later(5000);
    PlatformTest_RunUntilIdle();
    EXPECT_EQ(view.cachedBitmaps(), decoded);
    Later(11000);
    PlatformTest_RunUntilIdle();
    EXPECT_EQ(view.cachedBitmaps(), 0u);
    // Low memory frees at once every tile not drawn in the last frame.
    Look(30, 30, 3);
    Paint();
    EXPECT_EQ(view.cachedBitmaps(), decoded);
    Look(-30, -120, 3);
    Paint();
    QV_EventRaise(kEventLowMemory, nullptr);
    EXPECT_EQ(view.cachedBitmaps(), 0u);
}

TEST_F(MapViewTest, TilesAreGivenBackWhenThePlugInsTileManagerGoes)
{
    Look(30, 30, 3);
    Paint();
    ASSERT_FALSE(view.drawList().tileItems.empty());
    Tile* held = view.drawList().tileItems.front().tile();
    EXPECT_EQ(held->UseCount(), 1);
    // The plug-in withdraws its manager before it deletes it.
    QV_SetVariantPtr(kVariantMapTileManager, nullptr);
    EXPECT_TRUE(view.drawList().tileItems.empty());
    EXPECT_EQ(held->UseCount(), 0);
    Paint(); // nothing to draw tiles from, and nothing drawn from the old manager
    EXPECT_TRUE(view.drawList().tileItems.empty());
    // A new manager is used from the next paint on.
    QV_SetVariantPtr(kVariantMapTileManager, tiles.get());
    Paint();
    EXPECT_FALSE(view.drawList().tileItems.empty());
}

TEST(MapDarkening, PixelsUnderTheMaskLoseThirtyTwoDownToBlack)
{
    // Two rows of two pixels, each row padded by two bytes; the mask's first byte decides.
    const uint8_t mask[] = { 0, 9, 9, 255, 0, 0, 7, 7, /**/ 255, 255, 255, 0, 255, 255, 7, 7 };
    uint8_t pixels[] = { 100, 20, 40, 100, 20, 40, 7, 7, /**/ 31, 32, 33, 31, 32, 33, 7, 7 };
    MapView::DarkenUnmaskedPixels(mask, pixels, 2, 2);
    const uint8_t expected[] = { 68, 0, 8, 100, 20, 40, 7, 7, /**/ 31, 32, 33, 0, 0, 1, 7, 7 };
    EXPECT_EQ(std::vector<uint8_t>(pixels, pixels + sizeof pixels),
              std::vector<uint8_t>(expected, expected + sizeof expected));
}

// The tiles of the development server, through the real plug-in's tile manager.
class MapOnline : public servertest::SessionTest { };

TEST_F(MapOnline, TheServersTilesAndAttributionArePainted)
{
    SignInAsDemo();
    ASSERT_NE(QV_GetVariantPtr(kVariantMapTileManager), nullptr);
    Window host(GetControlWindowClass().Name(), u"", WS_POPUP | WS_VISIBLE, 0, 0, 240, 320, nullptr, nullptr);
    MapView view(host.hwnd(), false);
    MoveWindow(view.hwnd(), 0, 0, 240, 320, TRUE);
    view.SetZoom(3);
    view.SetCentre(48, 10);
    view.ConstrainView();
    auto everyTileArrived = [&] {
        UpdateWindow(view.hwnd());
        const MapDrawList& list = view.drawList();
        if (list.tileItems.empty() || list.attributionImage.empty())
            return false;
        for (const MapTileItem& item : list.tileItems)
            if (!item.tile() || item.tile()->imageSize == 0)
                return false;
        return true;
    };
    ASSERT_TRUE(PumpUntil(everyTileArrived));
    EXPECT_EQ(view.drawList().attributionText, "Yarvo demo tiles");
    InvalidateRect(view.hwnd(), nullptr, FALSE);
    UpdateWindow(view.hwnd());
    EXPECT_EQ(view.cachedBitmaps(), view.drawList().tileItems.size());
    // The server's tiles have a dark edge: the first tile's top-left pixel, where it is in view.
    const MapTileItem& first = view.drawList().tileItems.front();
    if (first.destX == first.left && first.destY == first.top) {
        EXPECT_EQ(PlatformTest_ScreenPixel(first.destX, first.destY), RGB(60, 60, 80));
    }
    // Nothing shows a placeholder: no white anywhere on the tiles' inside.
    int white = 0;
    for (int y = 10; y < 280; y += 13)
        for (int x = 10; x < 230; x += 13)
            white += PlatformTest_ScreenPixel(x, y) == RGB(255, 255, 255);
    EXPECT_EQ(white, 0);
    std::filesystem::create_directories(YARVO_GALLERY_DIR);
    EXPECT_TRUE(PlatformTest_SaveScreenshot(YARVO_GALLERY_DIR "/map-devserver-240x320.png"));
}

}
