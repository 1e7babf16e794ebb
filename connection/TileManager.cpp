#include "TileManager.h"

#include <common/TimeOfDay.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// A key the cache can hold: it fits a tile's key text whole. The server's "id" is taken as it
// comes, so a longer one is refused rather than cut.
bool KeyFits(std::string_view key)
{
    return !key.empty() && key.size() < sizeof(TileFields::key) && key.find('\0') == std::string_view::npos;
}

// The bytes a tile's attribution lines take, each with its zero.
int64_t LineBytes(const Tile& tile)
{
    int64_t bytes = 0;
    for (int32_t line = 0; line < tile.lineCount; ++line)
        bytes += static_cast<int64_t>(std::strlen(tile.lines[line])) + 1;
    return bytes;
}

}

TileManager::TileManager()
{
    m_request.size = sizeof m_request;
    m_request.callback = &TileManager::OnResult;
    m_request.userData = this;
    m_lowMemory = QV_EventSubscribe(&TileManager::OnLowMemory, kEventLowMemory, this, 0);
}

TileManager::~TileManager()
{
    QV_EventUnsubscribe(m_lowMemory);
}

int32_t TileManager::Now()
{
    TimeOfDay now;
    return GetTimeOfDay(now).seconds;
}

Tile* TileManager::FindOrAddTile(std::string_view key)
{
    auto found = m_tileCache.find(key);
    if (found != m_tileCache.end())
        return &found->second;
    Tile& tile = m_tileCache.try_emplace(std::string(key)).first->second;
    std::memcpy(tile.key, key.data(), key.size());
    return &tile;
}

bool TileManager::MakeTileKey(int32_t x, int32_t y, int32_t zoom, char* out)
{
    if (x < 0 || y < 0 || static_cast<uint32_t>(zoom) > 16)
        return false;
    if (x >= (1 << zoom) || y >= (1 << zoom))
        return false;
    // At most "16-65535-65535": 14 characters and the zero.
    char key[40];
    int length = std::snprintf(key, sizeof key, "%d-%d-%d", zoom, x, y);
    std::memcpy(out, key, static_cast<size_t>(length) + 1);
    return true;
}

Tile* TileManager::GetTile(int32_t x, int32_t y, int32_t zoom, const char* key)
{
    if (!key || !KeyFits(key))
        return nullptr;
    Tile* tile = FindOrAddTile(key);
    if (!tile->answered)
        RequestTile(x, y, zoom, key);
    return tile;
}

Tile* TileManager::PlaceholderTile()
{
    Tile* tile = GetTile(100, 100, 100, kPlaceholderTileKey);
    if (tile->useCount == 0)
        tile->AddRef();
    return tile;
}

bool TileManager::IsTileReady(const char* key)
{
    if (!key)
        return false;
    auto found = m_tileCache.find(std::string_view(key));
    return found != m_tileCache.end() && found->second.answered;
}

void TileManager::RequestTile(int32_t x, int32_t y, int32_t zoom, const char* key)
{
    const int32_t now = Now();
    if (m_requestDeadline < now) {
        // Accepted requests whose tile never came are given up: the next GetTile asks again.
        m_awaitingKeys.clear();
        SendNextRequest();
    }
    const std::string wish(key);
    if (std::find(m_requestQueue.begin(), m_requestQueue.end(), wish) != m_requestQueue.end()
        || m_awaitingKeys.count(wish) || m_pendingKeys.count(wish))
        return;
    m_requestQueue.push_front(wish);
    if (m_requestQueue.size() > kQueueLength)
        m_requestQueue.pop_back();
    if (m_requestBusy)
        return;
    m_requestBusy = true;
    Ask(x, y, zoom, wish);
}

void TileManager::Ask(int32_t x, int32_t y, int32_t zoom, const std::string& key)
{
    m_request.x = x;
    m_request.y = y;
    m_request.zoom = zoom;
    std::memset(m_request.key, 0, sizeof m_request.key);
    std::memcpy(m_request.key, key.data(), std::min(key.size(), sizeof m_request.key - 1));
    m_pendingKeys.insert(key);
    m_requestQueue.remove(key);
    m_requestDeadline = Now() + kAnswerWait;
    // The answer may come before the call returns (offline: 100 at once). A call nobody takes
    // answers nothing: that is a failure too, or the key would block every later request.
    if (QV_CallFunction(kFunctionGetTile, &m_request) == 0 && m_pendingKeys.count(key)) {
        RequestResult failed { kRequestNotConnected, nullptr };
        OnGetTileResult(&failed);
    }
}

void TileManager::SendNextRequest()
{
    // A wish whose key does not name a tile can never be asked for: it goes, so it cannot hold
    // back the wishes behind it.
    while (!m_requestQueue.empty() && m_pendingKeys.empty()) {
        const std::string key = m_requestQueue.front();
        int32_t zoom = 0, x = 0, y = 0;
        if (std::sscanf(key.c_str(), "%d-%d-%d", &zoom, &x, &y) != 3) {
            m_requestQueue.pop_front();
            continue;
        }
        Ask(x, y, zoom, key);
        break;
    }
    if (m_pendingKeys.empty() && m_requestQueue.empty())
        m_requestBusy = false;
}

intptr_t TileManager::OnResult(void* context, RequestResult* result)
{
    static_cast<TileManager*>(context)->OnGetTileResult(result);
    return 0;
}

void TileManager::OnGetTileResult(const RequestResult* result)
{
    const std::string key(m_request.key);
    if (!m_pendingKeys.count(key))
        return;
    m_pendingKeys.erase(key);
    if (result && static_cast<int32_t>(result->code) == 0) {
        m_awaitingKeys.insert(key);
        SendNextRequest();
        return;
    }
    // Asked for again first, on the first wish after the pause.
    m_requestQueue.push_front(key);
    if (m_awaitingKeys.empty())
        m_requestDeadline = Now() + kRetryWait;
}

void TileManager::OnTileReceived(const char* key, int32_t keyLength, const char* attribution,
                                 int32_t attributionLength, const uint8_t* image, int32_t imageLength)
{
    if (!key || keyLength < 0 || !KeyFits(std::string_view(key, static_cast<size_t>(keyLength))))
        return;
    const std::string name(key, static_cast<size_t>(keyLength));
    if (!WasAskedFor(name))
        return;
    Tile* tile = FindOrAddTile(name);
    // A second tile for the key replaces the first, in the cache and in its byte counts.
    m_lineBytes -= std::min(LineBytes(*tile), m_lineBytes);
    const int32_t previous = tile->Replace(attribution, attribution ? std::max(attributionLength, 0) : 0,
                                           image, image ? std::max(imageLength, 0) : 0);
    m_cachedBytes = std::max(m_cachedBytes - previous, 0) + tile->imageSize;
    m_lineBytes += LineBytes(*tile);
    tile->answered = 1;
    m_awaitingKeys.erase(name);
    Purge(false);
    SendNextRequest();
    QV_EventRaise(kEventNewTile, nullptr);
}

void TileManager::OnTileFailed(const char* key, int32_t keyLength)
{
    if (!key || keyLength < 0 || !KeyFits(std::string_view(key, static_cast<size_t>(keyLength))))
        return;
    const std::string name(key, static_cast<size_t>(keyLength));
    if (!WasAskedFor(name))
        return;
    FindOrAddTile(name)->answered = 1;
    m_awaitingKeys.erase(name);
    SendNextRequest();
    QV_EventRaise(kEventNewTile, nullptr);
}

bool TileManager::WasAskedFor(const std::string& key) const
{
    // Every wish made an entry; a key the manager never wished for, or let go, is the server's
    // own idea, and would be kept for good.
    return m_tileCache.count(key) || m_pendingKeys.count(key) || m_awaitingKeys.count(key);
}

void TileManager::Purge(bool force)
{
    if (HeldBytes() <= kPurgeAbove && !force)
        return;
    // Tiles still being fetched and tiles in use stay.
    std::vector<const Tile*> candidates;
    for (const auto& [key, tile] : m_tileCache) {
        if (tile.answered && tile.useCount == 0)
            candidates.push_back(&tile);
    }
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Tile* a, const Tile* b) { return a->lastRelease < b->lastRelease; });
    std::vector<std::string> victims;
    for (const Tile* tile : candidates)
        victims.emplace_back(tile->key);
    for (const std::string& key : victims) {
        EraseEntry(key.c_str());
        if (!force && HeldBytes() < kPurgeBelow)
            break;
    }
}

void TileManager::EraseEntry(const char* key)
{
    auto found = m_tileCache.find(std::string_view(key));
    if (found == m_tileCache.end())
        return;
    m_cachedBytes -= std::min(found->second.imageSize, m_cachedBytes);
    m_lineBytes -= std::min(LineBytes(found->second), m_lineBytes);
    m_tileCache.erase(found);
}

bool TileManager::GetAttribution(const char* const* keys, int32_t count, char* out, int32_t size)
{
    std::string base;
    auto placeholder = m_tileCache.find(std::string_view(kPlaceholderTileKey));
    if (placeholder != m_tileCache.end() && placeholder->second.lineCount > 0)
        base = placeholder->second.lines[0];
    std::set<std::string> collected;
    for (int32_t i = 0; keys && i < count; ++i) {
        auto found = keys[i] ? m_tileCache.find(std::string_view(keys[i])) : m_tileCache.end();
        if (found == m_tileCache.end() || !found->second.answered)
            continue;
        for (int32_t line = 0; line < found->second.lineCount; ++line) {
            std::string text = found->second.lines[line];
            if (text != base && text != "null")
                collected.insert(std::move(text));
        }
    }
    std::string text = base;
    for (const std::string& line : collected)
        text += ", " + line;
    if (!out || size <= 0 || text.size() >= static_cast<size_t>(size))
        return false;
    std::memcpy(out, text.c_str(), text.size() + 1);
    return true;
}

intptr_t TileManager::OnLowMemory(void* context, void*)
{
    static_cast<TileManager*>(context)->Purge(true);
    return 0;
}
