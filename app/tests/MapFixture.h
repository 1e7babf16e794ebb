// A map's world without the network: the plug-in's tile manager made in the test and published as
// the plug-in publishes it, tiles delivered by hand as the server's "TILE" would, and contacts
// whose profiles carry a location.
#pragma once

#include "../../connection/TileManager.h"

#include "map/MapDrawList.h"
#include "map/MapView.h"

#include <api/Api.h>
#include <common/DibSurface.h>
#include <common/Image.h>

#include <DeviceTest.h>
#include <platform/DeviceSimulator.h>

#include <gtest/gtest.h>
#include <platform_test.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

// The bytes of a 256 x 256 tile picture: a tint with darker lines every 32 pixels.
inline std::string TileBytes(COLORREF tint)
{
    DibSurface surface(256, 256);
    for (int y = 0; y < 256; ++y) {
        for (int x = 0; x < 256; ++x) {
            const int shade = (x % 32 == 0 || y % 32 == 0) ? 60 : 0;
            uint8_t* pixel = surface.Pixel(x, y);
            pixel[0] = static_cast<uint8_t>(std::max(0, GetBValue(tint) - shade));
            pixel[1] = static_cast<uint8_t>(std::max(0, GetGValue(tint) - shade));
            pixel[2] = static_cast<uint8_t>(std::max(0, GetRValue(tint) - shade));
        }
    }
    std::unique_ptr<Image> image = Image::FromBitmap(surface.Bitmap());
    return std::string(image->Bytes().begin(), image->Bytes().end());
}

// The tile provider's attribution picture: a dark bar on white, 64 x 16.
inline std::string AttributionBytes()
{
    DibSurface surface(64, 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 64; ++x)
            std::fill_n(surface.Pixel(x, y), 3, (y >= 6 && y < 10 && x >= 2 && x < 58) ? 0x30 : 0xFF);
    std::unique_ptr<Image> image = Image::FromBitmap(surface.Bitmap());
    return std::string(image->Bytes().begin(), image->Bytes().end());
}

inline COLORREF Darker(COLORREF colour)
{
    return RGB(std::max(0, GetRValue(colour) - 32), std::max(0, GetGValue(colour) - 32),
               std::max(0, GetBValue(colour) - 32));
}

// Made after the device root (a fixture's later base or member).
class MapWorld {
public:
    MapWorld()
    {
        QV_API_Cleanup();
        // The manager's requests go nowhere: the test answers them by delivering tiles.
        QV_RegisterFunction(kFunctionGetTile, &MapWorld::OnGetTile, this);
        tiles = std::make_unique<TileManager>();
        QV_SetVariantPtr(kVariantMapTileManager, tiles.get());
    }
    ~MapWorld()
    {
        for (ContactHandle contact : contacts)
            QV_ReleaseContact(contact);
        QV_SetVariantPtr(kVariantMapTileManager, nullptr);
        tiles.reset();
        QV_API_Cleanup();
    }

    static std::string Key(int x, int y, int zoom)
    {
        return std::to_string(zoom) + "-" + std::to_string(x) + "-" + std::to_string(y);
    }

    // The tile arrives with an image (these bytes, or none: the server has no such tile).
    void Deliver(int x, int y, int zoom, const std::string& image, const std::string& attribution = "")
    {
        const std::string key = Key(x, y, zoom);
        // The server sends only what was asked for, and the cache keeps nothing else.
        tiles->GetTile(x, y, zoom, key.c_str());
        tiles->OnTileReceived(key.data(), static_cast<int32_t>(key.size()), attribution.data(),
                              static_cast<int32_t>(attribution.size()), reinterpret_cast<const uint8_t*>(image.data()),
                              static_cast<int32_t>(image.size()));
    }

    // Every tile the list shows arrives, in one of a few tints, with an attribution.
    void DeliverTiles(const MapDrawList& list)
    {
        for (const MapTileItem& item : list.tileItems) {
            int zoom = 0, x = 0, y = 0;
            if (item.tile() && std::sscanf(item.tile()->key, "%d-%d-%d", &zoom, &x, &y) == 3)
                Deliver(x, y, zoom, TileBytes(TintOf(x, y)), "Demo Survey");
        }
        Deliver(100, 100, 100, AttributionBytes(), "Yarvo demo tiles");
    }

    // Whether the view shows what DeliverTiles gave: every tile it draws has its picture, and on
    // the screen each tile whose own top-left corner is in view, unscaled, shows the dark line of
    // its cell's tint there.
    static testing::AssertionResult ShowsDeliveredTiles(const MapView& view)
    {
        const MapDrawList& list = view.drawList();
        int judged = 0;
        for (const MapTileItem& item : list.tileItems) {
            int zoom = 0, x = 0, y = 0;
            if (!item.tile() || item.tile()->imageSize == 0
                || std::sscanf(item.tile()->key, "%d-%d-%d", &zoom, &x, &y) != 3)
                return testing::AssertionFailure() << "a tile is drawn without its picture";
            if (item.srcX != 0 || item.srcY != 0 || item.srcWidth != item.destWidth || item.srcHeight != item.destHeight)
                continue;
            POINT corner { item.destX, item.destY };
            ClientToScreen(view.hwnd(), &corner);
            const COLORREF tint = TintOf(x, y);
            const COLORREF line = RGB(GetRValue(tint) - 60, GetGValue(tint) - 60, GetBValue(tint) - 60);
            const COLORREF shown = PlatformTest_ScreenPixel(corner.x, corner.y);
            if (shown != line)
                return testing::AssertionFailure() << "tile " << item.tile()->key << " shows " << std::hex << shown
                                                   << " at its corner, not " << line;
            ++judged;
        }
        if (judged == 0)
            return testing::AssertionFailure() << "no tile corner in view";
        return testing::AssertionSuccess();
    }

    // A contact of that nickname; a location when `accuracy` is not negative (0: none given).
    ContactHandle AddContact(const char* nickname, float latitude, float longitude, float accuracy = 0,
                             bool located = true)
    {
        ContactData data {};
        data.size = sizeof data;
        data.mask = kContactMaskNickname | kContactMaskUserData;
        data.nickname = nickname;
        data.userData = QV_CreateDataMap();
        if (located)
            MoveContactData(data.userData, latitude, longitude, accuracy);
        ContactHandle contact = QV_CreateContact(&data);
        QV_ReleaseDataMap(data.userData);
        contacts.push_back(contact);
        return contact;
    }

    // Gives the contact a new position, as a profile update from the server does.
    static void MoveContact(ContactHandle contact, float latitude, float longitude, float accuracy = 0)
    {
        DataMapHandle userData = QV_CreateDataMap();
        MoveContactData(userData, latitude, longitude, accuracy);
        ContactData data {};
        data.size = sizeof data;
        data.mask = kContactMaskUserData;
        data.userData = userData;
        QV_SetContactData(contact, &data, 0);
        QV_ReleaseDataMap(userData);
    }

    std::unique_ptr<TileManager> tiles;
    std::vector<ContactHandle> contacts;
    std::vector<std::string> asked;

private:
    static COLORREF TintOf(int x, int y)
    {
        const COLORREF tints[] = { RGB(222, 230, 200), RGB(214, 226, 236), RGB(236, 222, 210), RGB(226, 236, 214) };
        return tints[(x + 2 * y) % 4];
    }

    static void MoveContactData(DataMapHandle userData, float latitude, float longitude, float accuracy)
    {
        LocationData location {};
        location.size = sizeof location;
        location.mask = kLocationMaskLatitude | kLocationMaskLongitude | (accuracy > 0 ? kLocationMaskAccuracy : 0);
        location.latitude = latitude;
        location.longitude = longitude;
        location.accuracy = accuracy;
        QV_SetLocationData(userData, &location, 1);
    }

    static intptr_t OnGetTile(void* context, void* parameter)
    {
        static_cast<MapWorld*>(context)->asked.push_back(static_cast<TileQuery*>(parameter)->key);
        return 1;
    }
};

class MapWorldTest : public testdevice::DeviceTest, public MapWorld { };

// A map's world for forms: the phone's clock held at a fixed day, and the screen kept when a
// test fails.
class MapFormTest : public MapWorldTest {
protected:
    MapFormTest()
    {
        SYSTEMTIME start {};
        start.wYear = 2009;
        start.wMonth = 6;
        start.wDay = 1;
        start.wHour = 12;
        platform::simulator::SetClock(start, false);
    }
    ~MapFormTest() override
    {
        testdevice::SaveScreenshotOnFailure("map-");
        platform::simulator::UseHostClock();
    }
};
