// The map tile cache: keys, the one-at-a-time request queue, attribution, eviction, and the
// waits on the phone's clock; first against a stand-in "Connection/GetTile" the test answers,
// then through the real plug-in against the development server.
#include "EventCounter.h"
#include "ServerFixture.h"

#include "../TileManager.h"

#include <platform/DeviceSimulator.h>

#include <cstring>
#include <string>
#include <vector>

namespace simulator = platform::simulator;

namespace {

// Holds the phone's clock still for the test; every wait moves it on by hand.
class HeldClock {
public:
    HeldClock()
    {
        GetSystemTime(&m_start);
        simulator::SetClock(m_start, false);
    }
    ~HeldClock() { simulator::UseHostClock(); }
    void Advance(int seconds) { simulator::AdvanceClock(static_cast<DWORD>(seconds) * 1000); }
    // Sets the time of day back to `seconds` after the hold began, whatever time went by since.
    void Hold(int seconds)
    {
        FILETIME start;
        SystemTimeToFileTime(&m_start, &start);
        uint64_t ticks = (uint64_t(start.dwHighDateTime) << 32 | start.dwLowDateTime) + uint64_t(seconds) * 10000000;
        FILETIME then { static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32) };
        SYSTEMTIME time;
        FileTimeToSystemTime(&then, &time);
        simulator::SetClock(time, false);
    }

private:
    SYSTEMTIME m_start;
};

// A manager whose "Connection/GetTile" is the test's: requests are recorded and answered by hand.
class TileManagerTest : public testdevice::DeviceTest {
protected:
    void SetUp() override
    {
        DeviceTest::SetUp();
        QV_API_Cleanup();
        QV_RegisterFunction(kFunctionGetTile, &TileManagerTest::OnGetTile, this);
        tiles = std::make_unique<TileManager>();
    }
    void TearDown() override
    {
        tiles.reset();
        QV_API_Cleanup();
    }

    static intptr_t OnGetTile(void* context, void* parameter)
    {
        auto* self = static_cast<TileManagerTest*>(context);
        auto* query = static_cast<TileQuery*>(parameter);
        EXPECT_EQ(query->size, sizeof(TileQuery));
        self->asked.push_back(query->key);
        self->lastQuery = *query;
        if (self->offline) {
            RequestResult result { kRequestNotConnected, nullptr };
            query->callback(query->userData, &result);
        }
        return 1;
    }

    // The server's answer to the request in flight.
    void Answer(int64_t code)
    {
        RequestResult result { code, nullptr };
        lastQuery.callback(lastQuery.userData, &result);
    }

    Tile* Wish(int x, int y, int zoom)
    {
        char key[16];
        EXPECT_TRUE(tiles->MakeTileKey(x, y, zoom, key));
        return tiles->GetTile(x, y, zoom, key);
    }

    // A "TILE" for the key; `asked`: a view wished for it first, as the cache keeps no other.
    void Receive(const std::string& key, const std::string& attribution, size_t imageBytes, bool asked = true)
    {
        if (asked)
            tiles->GetTile(0, 0, 0, key.c_str());
        std::string image(imageBytes, 'i');
        tiles->OnTileReceived(key.data(), static_cast<int32_t>(key.size()), attribution.data(),
                              static_cast<int32_t>(attribution.size()),
                              reinterpret_cast<const uint8_t*>(image.data()), static_cast<int32_t>(image.size()));
    }

    std::vector<std::string> Lines(const char* key)
    {
        std::vector<std::string> lines;
        Tile* tile = tiles->GetTile(0, 0, 0, key);
        for (int i = 0; i < tile->lineCount; ++i)
            lines.emplace_back(tile->lines[i]);
        return lines;
    }

    std::string Attribution(std::vector<const char*> keys, int32_t size = 256)
    {
        std::string out(static_cast<size_t>(size), '#');
        if (!tiles->GetAttribution(keys.data(), static_cast<int32_t>(keys.size()), out.data(), size))
            return "(does not fit)";
        return out.c_str();
    }

    HeldClock clock;
    std::unique_ptr<TileManager> tiles;
    std::vector<std::string> asked;
    TileQuery lastQuery {};
    bool offline { false };
};

TEST_F(TileManagerTest, KeysStayInsideTheZoomsGrid)
{
    struct Case {
        int x, y, zoom;
        const char* key;
    };
    const Case cases[] = {
        { 0, 0, 0, "0-0-0" }, { 1, 0, 0, nullptr }, { 0, 0, 17, nullptr }, { 0, 0, -1, nullptr },
        { -1, 0, 3, nullptr }, { 7, 7, 3, "3-7-7" }, { 8, 0, 3, nullptr }, { 2047, 1362, 12, "12-2047-1362" },
        { 65535, 65535, 16, "16-65535-65535" },
    };
    for (const Case& c : cases) {
        char out[15];
        std::memset(out, '#', sizeof out);
        bool made = tiles->MakeTileKey(c.x, c.y, c.zoom, out);
        EXPECT_EQ(made, c.key != nullptr) << c.x << "," << c.y << "," << c.zoom;
        if (c.key && made) {
            EXPECT_STREQ(out, c.key);
        }
    }
}

TEST_F(TileManagerTest, OneRequestAtATimeNewestWishFirstEightKept)
{
    Wish(0, 0, 4);
    ASSERT_EQ(asked, std::vector<std::string> { "4-0-0" });
    EXPECT_EQ(lastQuery.x, 0);
    EXPECT_EQ(lastQuery.zoom, 4);
    // Nine more wishes while the first is out: the oldest of them is forgotten.
    for (int x = 1; x <= 9; ++x)
        Wish(x, 0, 4);
    EXPECT_EQ(asked.size(), 1u);
    EXPECT_EQ(tiles->RequestQueue().size(), TileManager::kQueueLength);
    EXPECT_EQ(tiles->RequestQueue().back(), "4-2-0");
    // Wished again while queued: it keeps its place.
    Wish(5, 0, 4);
    EXPECT_EQ(tiles->RequestQueue().front(), "4-9-0");
    // Each acceptance sends the newest wish left.
    for (int x = 9; x >= 2; --x) {
        Answer(0);
        EXPECT_EQ(asked.back(), "4-" + std::to_string(x) + "-0");
        EXPECT_EQ(lastQuery.x, x);
    }
    Answer(0);
    EXPECT_EQ(asked.size(), 9u);
    EXPECT_TRUE(tiles->RequestQueue().empty());
    // Accepted and not yet answered: not asked for again.
    Wish(9, 0, 4);
    EXPECT_EQ(asked.size(), 9u);
    EXPECT_FALSE(tiles->IsTileReady("4-9-0"));
}

TEST_F(TileManagerTest, AFailedRequestIsRetriedOnTheFirstWishAfterFiveSeconds)
{
    offline = true;
    Wish(1, 1, 2);
    EXPECT_EQ(asked, std::vector<std::string> { "2-1-1" });
    offline = false;
    clock.Advance(4);
    Wish(2, 1, 2);
    EXPECT_EQ(asked.size(), 1u) << "asked again before the pause ended";
    clock.Advance(2);
    Wish(3, 1, 2);
    // The newest wish before the failed key: it went back to the front, then later wishes came.
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[1], "2-2-1");
    Answer(0);
    EXPECT_EQ(asked.back(), "2-3-1");
    Answer(0);
    EXPECT_EQ(asked.back(), "2-1-1");
}

TEST_F(TileManagerTest, AnAcceptedTileNeverSentIsAskedForAgainAfterThirtySeconds)
{
    Wish(0, 1, 1);
    Answer(0);
    clock.Advance(29);
    Wish(0, 1, 1);
    EXPECT_EQ(asked.size(), 1u);
    clock.Advance(2);
    Wish(0, 1, 1);
    EXPECT_EQ(asked, (std::vector<std::string> { "1-0-1", "1-0-1" }));
}

TEST_F(TileManagerTest, ACallNobodyTakesFailsTheRequestInsteadOfBlockingTheQueue)
{
    QV_UnregisterFunction(kFunctionGetTile);
    Wish(0, 0, 1);
    QV_RegisterFunction(kFunctionGetTile, &TileManagerTest::OnGetTile, this);
    clock.Advance(6);
    Wish(1, 0, 1);
    EXPECT_EQ(asked, std::vector<std::string> { "1-0-0" });
    Answer(0);
    EXPECT_EQ(asked.back(), "1-1-0");
}

TEST_F(TileManagerTest, AttributionLinesAreSplitAndJoinedOnTheBaseLine)
{
    EventCounter newTiles(kEventNewTile);
    Receive(kPlaceholderTileKey, "Base Maps,Extra", 10);
    Receive("1-0-0", "Survey A,Base Maps,null", 10);
    Receive("1-1-0", "Survey C,,Survey B", 10);
    Receive("1-0-1", "", 10);
    Receive("1-1-1", "a,b,c,d,e,f,g,h,i,j,k,l", 10);
    EXPECT_EQ(newTiles.count, 5);
    EXPECT_EQ(Lines("1-0-0"), (std::vector<std::string> { "Survey A", "Base Maps", "null" }));
    EXPECT_EQ(Lines("1-0-1"), std::vector<std::string> {});
    EXPECT_EQ(Lines("1-1-1").size(), 10u);
    EXPECT_EQ(Lines("1-1-1").back(), "j");
    EXPECT_EQ(Attribution({ "1-0-0" }), "Base Maps, Survey A");
    EXPECT_EQ(Attribution({ "1-1-0", "1-0-0", "1-0-1", "9-9-9" }), "Base Maps, , Survey A, Survey B, Survey C");
    EXPECT_EQ(Attribution({}), "Base Maps");
    EXPECT_EQ(Attribution({ "1-0-0" }, 19), "(does not fit)");
    EXPECT_EQ(Attribution({ "1-0-0" }, 20), "Base Maps, Survey A");
    // Without the base tile, the lines still follow the separator.
    tiles->EraseEntry(kPlaceholderTileKey);
    EXPECT_EQ(Attribution({ "1-0-0" }), ", Base Maps, Survey A");
}

TEST_F(TileManagerTest, ASecondTileForAKeyReplacesTheFirstAndItsBytes)
{
    Receive("2-0-0", "old,lines", 1000);
    Receive("2-0-0", "new", 300);
    EXPECT_EQ(tiles->CachedBytes(), 300);
    EXPECT_EQ(Lines("2-0-0"), std::vector<std::string> { "new" });
    EXPECT_EQ(tiles->GetTile(0, 0, 2, "2-0-0")->imageSize, 300);
    tiles->EraseEntry("2-0-0");
    EXPECT_EQ(tiles->CachedBytes(), 0);
}

TEST_F(TileManagerTest, AKeyTooLongForATileIsIgnored)
{
    EventCounter newTiles(kEventNewTile);
    const std::string key(40, '1');
    Receive(key, "x", 10);
    tiles->OnTileFailed(key.data(), static_cast<int32_t>(key.size()));
    const std::string withZero("1-0-0\0junk", 10);
    Receive(withZero, "x", 10, false);
    EXPECT_EQ(newTiles.count, 0);
    EXPECT_EQ(tiles->CachedTiles(), 0u);
    EXPECT_EQ(tiles->CachedBytes(), 0);
    EXPECT_EQ(tiles->GetTile(0, 0, 0, key.c_str()), nullptr);
}

// The bytes a tile holds, counted from the tile itself: its image and its lines with their zeros.
int64_t TileBytes(const Tile& tile)
{
    int64_t bytes = tile.imageSize;
    for (int32_t line = 0; line < tile.lineCount; ++line)
        bytes += static_cast<int64_t>(std::strlen(tile.lines[line])) + 1;
    return bytes;
}

// The bytes the answered tiles of the keys hold.
int64_t BytesHeld(TileManagerInterface& tiles, const std::vector<std::string>& keys)
{
    int64_t bytes = 0;
    for (const std::string& key : keys)
        if (tiles.IsTileReady(key.c_str()))
            bytes += TileBytes(*tiles.GetTile(0, 0, 0, key.c_str()));
    return bytes;
}

TEST_F(TileManagerTest, ATileNeverAskedForIsNotKept)
{
    EventCounter newTiles(kEventNewTile);
    const std::string copyright(60000, 'c');
    for (int x = 0; x < 20; ++x)
        Receive("9-" + std::to_string(x) + "-0", copyright, 100, false);
    tiles->OnTileFailed("9-0-1", 5);
    EXPECT_EQ(tiles->CachedTiles(), 0u);
    EXPECT_EQ(tiles->HeldBytes(), 0);
    EXPECT_EQ(newTiles.count, 0);
    // Asked for and accepted: its tile is taken, even when the entry went meanwhile.
    Wish(1, 0, 4);
    Answer(0);
    tiles->EraseEntry("4-1-0");
    Receive("4-1-0", "", 100, false);
    EXPECT_TRUE(tiles->IsTileReady("4-1-0"));
}

TEST_F(TileManagerTest, AttributionLinesCountTowardsThePurgeLikeImages)
{
    // Twelve asked-for tiles whose attribution dwarfs their image: without counting the lines
    // they would all stay, far past the mark.
    const std::string copyright(60000, 'c');
    std::vector<std::string> keys;
    for (int x = 0; x < 12; ++x) {
        keys.push_back("5-" + std::to_string(x) + "-0");
        Receive(keys.back(), copyright + "," + copyright.substr(0, 1000), 100);
        clock.Advance(1);
    }
    const int64_t held = BytesHeld(*tiles, keys);
    EXPECT_LE(held, TileManager::kPurgeAbove);
    EXPECT_EQ(held, tiles->HeldBytes());
    EXPECT_TRUE(tiles->IsTileReady(keys.back().c_str())) << "the newest stays";
    EXPECT_FALSE(tiles->IsTileReady(keys.front().c_str())) << "the oldest goes first";
    QV_EventRaise(kEventLowMemory, nullptr);
    EXPECT_EQ(tiles->HeldBytes(), 0);
    EXPECT_EQ(tiles->CachedTiles(), 0u);
}

TEST_F(TileManagerTest, PurgeEvictsTheLongestUnusedAnsweredTilesToUnderTheMark)
{
    // 8 tiles of 64 KB make exactly 512 KB: nothing goes.
    for (int x = 0; x < 8; ++x) {
        Receive("5-" + std::to_string(x) + "-0", "", 0x10000);
        clock.Advance(1);
    }
    EXPECT_EQ(tiles->CachedBytes(), 0x80000);
    EXPECT_EQ(tiles->CachedTiles(), 8u);
    // The oldest tile is in use, and one tile is still being fetched: both stay.
    Tile* used = tiles->GetTile(0, 0, 5, "5-0-0");
    used->AddRef();
    Tile* fetching = Wish(31, 31, 5);
    ASSERT_FALSE(fetching->answered);
    // A tile released now counts as used last.
    Tile* released = tiles->GetTile(1, 0, 5, "5-1-0");
    released->AddRef();
    clock.Advance(1);
    released->Release();
    // One byte more: the others go, oldest release first, until under 349,524.
    Receive("6-0-0", "", 1);
    EXPECT_LT(tiles->CachedBytes(), TileManager::kPurgeBelow);
    EXPECT_GE(tiles->CachedBytes(), TileManager::kPurgeBelow - 0x10000);
    for (const char* kept : { "5-0-0", "5-1-0", "5-5-0", "5-6-0", "5-7-0", "6-0-0" })
        EXPECT_TRUE(tiles->IsTileReady(kept)) << kept;
    for (const char* gone : { "5-2-0", "5-3-0", "5-4-0" })
        EXPECT_FALSE(tiles->IsTileReady(gone)) << gone;
    // Low memory takes every answered tile nobody uses.
    QV_EventRaise(kEventLowMemory, nullptr);
    EXPECT_EQ(tiles->CachedBytes(), 0x10000);
    EXPECT_TRUE(tiles->IsTileReady("5-0-0"));
    EXPECT_EQ(tiles->CachedTiles(), 2u);
    used->Release();
}

TEST_F(TileManagerTest, ThePlaceholderIsAskedForOnceAndNeverEvicted)
{
    Tile* placeholder = tiles->PlaceholderTile();
    EXPECT_EQ(asked, std::vector<std::string> { kPlaceholderTileKey });
    EXPECT_EQ(lastQuery.x, 100);
    EXPECT_EQ(lastQuery.zoom, 100);
    EXPECT_EQ(tiles->PlaceholderTile(), placeholder);
    EXPECT_EQ(placeholder->UseCount(), 1);
    Answer(0);
    Receive(kPlaceholderTileKey, "Base", 100);
    QV_EventRaise(kEventLowMemory, nullptr);
    EXPECT_TRUE(tiles->IsTileReady(kPlaceholderTileKey));
    EXPECT_EQ(asked.size(), 1u);
}

// Through the real plug-in and the server's "TILE".
class MapTilesOnline : public servertest::SessionTest {
protected:
    void SignIn()
    {
        SignInAsDemo();
        manager = static_cast<TileManagerInterface*>(QV_GetVariantPtr(kVariantMapTileManager));
        ASSERT_NE(manager, nullptr);
    }

    // The x, y, z headers of every "TILE" the server received, as "z-x-y" keys.
    std::vector<std::string> TilesAsked()
    {
        std::string answer = Control(R"({"cmd": "received", "user": "demo", "command": "TILE"})");
        std::vector<std::string> keys;
        for (size_t at = answer.find("\"headers\""); at != std::string::npos; at = answer.find("\"headers\"", at + 1)) {
            auto field = [&](const char* name) {
                size_t p = answer.find("\"" + std::string(name) + "\": \"", at);
                p += std::strlen(name) + 5;
                return answer.substr(p, answer.find('"', p) - p);
            };
            keys.push_back(field("z") + "-" + field("x") + "-" + field("y"));
        }
        return keys;
    }

    TileManagerInterface* manager { nullptr };
};

TEST_F(MapTilesOnline, TilesArriveOneAtATimeWithTheirAttribution)
{
    SignIn();
    Control(R"({"cmd": "tile_copyright", "key": "3-1-2", "text": "Demo Survey,null,Yarvo demo tiles"})");
    EventCounter newTiles(kEventNewTile);
    manager->PlaceholderTile();
    for (const char* key : { "3-1-1", "3-1-2", "17-0-0" }) {
        int x = 0, y = 0, zoom = 0;
        std::sscanf(key, "%d-%d-%d", &zoom, &x, &y);
        manager->GetTile(x, y, zoom, key);
    }
    ASSERT_TRUE(PumpUntil([&] { return newTiles.count == 4; }, 20));
    // The placeholder went first; then the newest wish; the server has no tile beyond zoom 16.
    EXPECT_EQ(TilesAsked(), (std::vector<std::string> { "100-100-100", "17-0-0", "3-1-2", "3-1-1" }));
    Tile* tile = manager->GetTile(1, 2, 3, "3-1-2");
    ASSERT_TRUE(tile->answered);
    EXPECT_GT(tile->imageSize, 8);
    EXPECT_EQ(std::memcmp(tile->image, "\x89PNG", 4), 0);
    EXPECT_TRUE(manager->IsTileReady("17-0-0"));
    EXPECT_EQ(manager->GetTile(0, 0, 17, "17-0-0")->imageSize, 0);
    const char* keys[] = { "3-1-1", "3-1-2", "17-0-0" };
    char text[128] = {};
    ASSERT_TRUE(manager->GetAttribution(keys, 3, text, sizeof text));
    EXPECT_STREQ(text, "Yarvo demo tiles, Demo Survey");
    EXPECT_EQ(TilesAsked().size(), 4u);
}

TEST_F(MapTilesOnline, AServersUnaskedTilesAreDroppedAndLongAttributionsPurgedAlike)
{
    SignIn();
    HeldClock clock;
    passTimeWhenIdle = true;
    const std::string copyright(60000, 'c');
    std::vector<std::string> pushed;
    for (int x = 0; x < 20; ++x) {
        pushed.push_back("9-" + std::to_string(x) + "-0");
        Control(R"({"cmd": "push", "user": "demo", "command": "TILE", "headers": {"id": ")" + pushed.back()
                + R"(", "copyright": ")" + copyright + R"("}, "body": "never asked for"})");
    }
    // Asked for, and answered with an attribution a hundred times the image's size.
    std::vector<std::string> keys;
    for (int x = 0; x < 12; ++x) {
        const std::string key = "4-" + std::to_string(x) + "-0";
        keys.push_back(key);
        Control(R"({"cmd": "tile_copyright", "key": ")" + key + R"(", "text": ")" + copyright + R"("})");
        manager->GetTile(x, 0, 4, key.c_str());
        ASSERT_TRUE(PumpUntil([&] { return manager->IsTileReady(key.c_str()); }, 20)) << key;
        clock.Advance(1);
    }
    // The pushed tiles came first on the same connection.
    for (const std::string& key : pushed)
        EXPECT_FALSE(manager->IsTileReady(key.c_str())) << key;
    EXPECT_LE(BytesHeld(*manager, keys), TileManager::kPurgeAbove);
    EXPECT_TRUE(manager->IsTileReady(keys.back().c_str()));
}

TEST_F(MapTilesOnline, OfflineWishesWaitFiveSecondsAndUnansweredOnesThirty)
{
    HeldClock clock;
    StartServer({ "--no-tile" });
    UseServers(ports);
    LoadAndStart();
    manager = static_cast<TileManagerInterface*>(QV_GetVariantPtr(kVariantMapTileManager));
    ASSERT_NE(manager, nullptr);
    // Not signed in: refused before the call returns, and kept.
    manager->GetTile(0, 0, 1, "1-0-0");
    EXPECT_FALSE(manager->IsTileReady("1-0-0"));
    WriteCredentials("demo", "demo");
    int32_t presence = 1;
    OwnedService service(QV_GetPrimaryService());
    ServiceData record {};
    record.size = sizeof record;
    record.mask = kServiceMaskUserName | kServiceMaskPassword;
    record.userName = "demo";
    record.password = "demo";
    QV_SetServiceData(service.Get(), &record);
    ASSERT_EQ(QV_CallFunction(ServiceFunctionName(kServiceSetPresenceStatus, service.Get()).c_str(), &presence), 1);
    // The socket's reader pauses in device time: time passes while the server is waited for, and
    // the time of day is then set to 1 s after the refusal, however long signing in took.
    passTimeWhenIdle = true;
    ASSERT_TRUE(WaitForState(100));
    clock.Hold(1);
    manager->GetTile(1, 0, 1, "1-1-0");
    PumpFor(300);
    EXPECT_TRUE(TilesAsked().empty());
    clock.Advance(6);
    manager->GetTile(0, 1, 1, "1-0-1");
    ASSERT_TRUE(PumpUntil([&] { return TilesAsked().size() == 3; }, 10));
    EXPECT_EQ(TilesAsked(), (std::vector<std::string> { "1-1-0", "1-0-1", "1-0-0" }));
    // The server accepted all three and sends none: 30 s on, they are asked for again.
    manager->GetTile(1, 0, 1, "1-1-0");
    PumpFor(300);
    EXPECT_EQ(TilesAsked().size(), 3u);
    clock.Advance(31);
    manager->GetTile(1, 0, 1, "1-1-0");
    ASSERT_TRUE(PumpUntil([&] { return TilesAsked().size() == 4; }, 10));
    EXPECT_EQ(TilesAsked().back(), "1-1-0");
}

}

namespace {

TEST_F(MapTilesOnline, TheServersTilesArePurgedUnderTheMarkOncePastHalfAMegabyte)
{
    SignIn();
    // A second of the phone's clock between tiles, so the oldest are the first to go; the socket's
    // reader waits in device time, which moves on in small steps while nothing else is to do.
    HeldClock clock;
    passTimeWhenIdle = true;
    EventCounter newTiles(kEventNewTile);
    std::vector<std::string> keys;
    std::vector<int64_t> sizes; // each tile's image and attribution
    int64_t fetched = 0;
    for (int n = 0; fetched <= TileManager::kPurgeAbove; ++n) {
        char key[16] = {};
        ASSERT_TRUE(manager->MakeTileKey(n % 1024, n / 1024, 10, key));
        const int before = newTiles.count;
        manager->GetTile(n % 1024, n / 1024, 10, key);
        ASSERT_TRUE(PumpUntil([&] { return newTiles.count > before; }, 20)) << key;
        ASSERT_TRUE(manager->IsTileReady(key)) << key;
        const Tile* tile = manager->GetTile(n % 1024, n / 1024, 10, key);
        ASSERT_GT(tile->imageSize, 0) << key;
        sizes.push_back(TileBytes(*tile));
        fetched += sizes.back();
        keys.push_back(key);
        clock.Advance(1);
    }
    // The tile that passed the mark made the oldest go, and only as many as it takes.
    size_t gone = 0;
    while (gone < keys.size() && !manager->IsTileReady(keys[gone].c_str()))
        ++gone;
    ASSERT_GT(gone, 0u);
    int64_t kept = 0;
    for (size_t i = gone; i < keys.size(); ++i) {
        ASSERT_TRUE(manager->IsTileReady(keys[i].c_str())) << keys[i];
        kept += sizes[i];
    }
    EXPECT_LT(kept, TileManager::kPurgeBelow);
    EXPECT_GE(kept + sizes[gone - 1], TileManager::kPurgeBelow);
    std::printf("%zu tiles, %lld bytes fetched; the oldest %zu purged, %lld bytes kept\n", keys.size(),
                static_cast<long long>(fetched), gone, static_cast<long long>(kept));
}

}
