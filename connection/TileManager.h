// The one cache and request queue of map tiles in the process: tiles are asked for one at a time
// through "Connection/GetTile", newest wish first, arrive as "TILE" packets, and are evicted, the
// longest unused first, when the bytes they hold (images and attribution lines) pass 512 KB or
// memory runs low. A "TILE" for a key never wished for is dropped. The session makes it,
// publishes it in "core/location/maptilemanager" and destroys it. UI thread only.
#pragma once

#include <api/Api.h>

#include <cstdint>
#include <list>
#include <map>
#include <set>
#include <string>
#include <string_view>

class TileManager final : public TileManagerInterface {
public:
    // Bytes held above which a purge starts, and below which it stops.
    static constexpr int32_t kPurgeAbove = 0x80000;
    static constexpr int32_t kPurgeBelow = 0x55554;
    // Wishes kept; the oldest goes first.
    static constexpr size_t kQueueLength = 8;
    // Seconds an accepted request may go unanswered, and before a failed one is retried.
    static constexpr int32_t kAnswerWait = 30;
    static constexpr int32_t kRetryWait = 5;

    TileManager();
    ~TileManager() override;
    TileManager(const TileManager&) = delete;
    TileManager& operator=(const TileManager&) = delete;

    Tile* PlaceholderTile() override;
    Tile* GetTile(int32_t x, int32_t y, int32_t zoom, const char* key) override;
    void OnTileFailed(const char* key, int32_t keyLength) override;
    void OnTileReceived(const char* key, int32_t keyLength, const char* attribution, int32_t attributionLength,
                        const uint8_t* image, int32_t imageLength) override;
    bool IsTileReady(const char* key) override;
    bool MakeTileKey(int32_t x, int32_t y, int32_t zoom, char* out) override;
    bool GetAttribution(const char* const* keys, int32_t count, char* out, int32_t size) override;
    void SendNextRequest() override;
    void Purge(bool force) override;
    void EraseEntry(const char* key) override;
    void OnGetTileResult(const RequestResult* result) override;
    void RequestTile(int32_t x, int32_t y, int32_t zoom, const char* key) override;

    // Image bytes, and those with the attribution lines: what the purge counts.
    int32_t CachedBytes() const { return m_cachedBytes; }
    int64_t HeldBytes() const { return m_cachedBytes + m_lineBytes; }
    size_t CachedTiles() const { return m_tileCache.size(); }
    const std::list<std::string>& RequestQueue() const { return m_requestQueue; }

private:
    Tile* FindOrAddTile(std::string_view key);
    // Whether a "TILE" for the key answers a wish: its entry, or its request, is still here.
    bool WasAskedFor(const std::string& key) const;
    void Ask(int32_t x, int32_t y, int32_t zoom, const std::string& key);
    static intptr_t OnResult(void* context, RequestResult* result);
    static intptr_t OnLowMemory(void* context, void* parameter);
    static int32_t Now();

    TileQuery m_request {};
    int32_t m_cachedBytes { 0 };
    // A sender's attribution may be far longer than its image: counted apart, purged alike.
    int64_t m_lineBytes { 0 };
    Subscription* m_lowMemory { nullptr };
    std::list<std::string> m_requestQueue;
    std::set<std::string> m_pendingKeys;
    std::set<std::string> m_awaitingKeys;
    std::map<std::string, Tile, std::less<>> m_tileCache;
    bool m_requestBusy { false };
    int32_t m_requestDeadline { 0 };
};
