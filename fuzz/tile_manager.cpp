// The map tile cache driven by a hostile server and a busy map view at once: wishes, answers to
// the request in flight, "TILE" arrivals with any key, attribution and image, failures, uses and
// releases, low memory and the clock moving, in any order. Nothing reads or writes out of
// bounds, and the cached byte count stays exact: once every use is given back, a forced purge
// leaves none.
//
// Input: a series of operations, each an operation byte and its arguments.
#include "FuzzDeviceRoot.h"
#include "FuzzInput.h"
#include "FuzzLibrary.h"
#include "TileManager.h"

#include <api/Api.h>
#include <platform/DeviceSimulator.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The stand-in for the plug-in's "Connection/GetTile": answers now or later, as the input says.
struct Server {
    TileQuery last {};
    bool outstanding { false };
    bool answerAtOnce { false };
};

intptr_t OnGetTile(void* context, void* parameter)
{
    auto* server = static_cast<Server*>(context);
    server->last = *static_cast<TileQuery*>(parameter);
    server->outstanding = true;
    if (server->answerAtOnce) {
        server->outstanding = false;
        RequestResult result { kRequestNotConnected, nullptr };
        server->last.callback(server->last.userData, &result);
    }
    return 1;
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The library lives for the whole run, as in the program; the phone's clock is held from
    // the first input on and each input starts it at the same time.
    static const bool ready = [] {
        if (FuzzDeviceRoot("tile-manager").empty())
            return false;
        KeepProfileMapsInSight();
        std::atexit([] {
            platform::simulator::UseHostClock();
            QV_API_Cleanup();
        });
        return true;
    }();
    if (!ready || size > (1 << 16))
        return 0;
    FuzzInput input(data, size);
    SYSTEMTIME start {};
    start.wYear = 2026;
    start.wMonth = 1;
    start.wDay = 1;
    platform::simulator::SetClock(start, false);
    Server server;
    QV_RegisterFunction(kFunctionGetTile, &OnGetTile, &server);
    {
        TileManager tiles;
        std::vector<Tile*> held;
        while (!input.Empty()) {
            switch (input.Byte() % 9) {
            case 0: {
                const int32_t x = input.Byte(), y = input.Byte(), zoom = input.Byte() % 20;
                char key[16];
                if (tiles.MakeTileKey(x, y, zoom, key))
                    tiles.GetTile(x, y, zoom, key);
                break;
            }
            case 1: {
                const std::string key = input.Bytes(input.Byte() % 48);
                if (Tile* tile = tiles.GetTile(input.Byte(), input.Byte(), input.Byte(), key.c_str()))
                    (void)tile->imageSize;
                break;
            }
            case 2:
                if (server.outstanding) {
                    server.outstanding = false;
                    RequestResult result { input.Byte() % 3 == 0 ? 100 : 0, nullptr };
                    server.last.callback(server.last.userData, &result);
                }
                break;
            case 3: {
                const std::string key = input.Byte() & 1 ? std::string(server.last.key) : input.Bytes(input.Byte() % 48);
                const std::string attribution = input.Bytes(input.Byte());
                const std::string image = input.Bytes(static_cast<size_t>(input.Byte()) * 64);
                tiles.OnTileReceived(key.data(), static_cast<int32_t>(key.size()), attribution.data(),
                                     static_cast<int32_t>(attribution.size()),
                                     reinterpret_cast<const uint8_t*>(image.data()), static_cast<int32_t>(image.size()));
                break;
            }
            case 4: {
                const std::string key = input.Byte() & 1 ? std::string(server.last.key) : input.Bytes(input.Byte() % 48);
                tiles.OnTileFailed(key.data(), static_cast<int32_t>(key.size()));
                break;
            }
            case 5: {
                const std::string key = input.Bytes(input.Byte() % 16);
                if (Tile* tile = tiles.GetTile(0, 0, 0, key.c_str()); tile && tile->answered) {
                    tile->AddRef();
                    held.push_back(tile);
                }
                break;
            }
            case 6:
                if (!held.empty()) {
                    held.back()->Release();
                    held.pop_back();
                }
                break;
            case 7:
                platform::simulator::AdvanceClock(static_cast<DWORD>(input.Byte()) * 1000);
                server.answerAtOnce = input.Byte() & 1;
                break;
            case 8: {
                const std::string key = input.Bytes(input.Byte() % 16);
                const char* keys[] = { key.c_str(), kPlaceholderTileKey };
                char out[64];
                tiles.GetAttribution(keys, 2, out, input.Byte() % 64);
                QV_EventRaise(kEventLowMemory, nullptr);
                break;
            }
            }
        }
        for (Tile* tile : held)
            tile->Release();
        tiles.Purge(true);
        if (tiles.CachedBytes() != 0)
            std::abort();
    }
    // The stand-in server goes with this input.
    QV_UnregisterFunction(kFunctionGetTile);
    return 0;
}
