// The map tile cache the connection plug-in keeps for the map views of every module. The views
// read the manager from "core/location/maptilemanager" and call it through its operations table,
// and read a tile's image straight from its fields: both layouts cross separately built modules.
#pragma once

#include <api/Connection.h>
#include <api/Names.h>
#include <api/Types.h>

#include <cstddef>

// Pointer: the plug-in's TileManager while it has a session, else null.
inline constexpr const char* kVariantMapTileManager = "core/location/maptilemanager";
// Parameter: none; a tile arrived or the server has none for it (views repaint).
inline constexpr const char* kEventNewTile = "core/location/newtile";

// The key of the tile that carries the base attribution line; asked for as x = y = zoom = 100.
inline constexpr const char* kPlaceholderTileKey = "100-100-100";

// What a tile holds; the fields come straight after the operations table.
struct TileFields {
    // Attribution lines (heap copies), empty slots null.
    char* lines[10];
    int32_t lineCount;
    // The image file's bytes as the server sent them; the views decode them.
    uint8_t* image;
    int32_t imageSize;
    char key[40];
    // A "TILE" for the key arrived, with or without an image.
    uint8_t answered;
    // Seconds since 1970 UTC when the use count last fell to 0; the creation time until then.
    int32_t lastRelease;
    int32_t useCount;
};
static_assert(offsetof(TileFields, lineCount) == 80 && offsetof(TileFields, image) == 88
              && offsetof(TileFields, imageSize) == 96 && offsetof(TileFields, key) == 100
              && offsetof(TileFields, answered) == 140 && offsetof(TileFields, lastRelease) == 144
              && offsetof(TileFields, useCount) == 148 && sizeof(TileFields) == 152);

// A cache entry: it lives in the manager's cache and is never copied. A view that keeps a tile
// across calls holds a use (AddRef) and gives it back (Release).
class Tile : public TileFields {
public:
    Tile();
    virtual ~Tile();
    Tile(const Tile&) = delete;
    Tile& operator=(const Tile&) = delete;

    virtual void AddRef();
    // Nothing at 0; the last release stamps lastRelease.
    virtual void Release();
    virtual int32_t UseCount();
    virtual int32_t LastUsed();

    // Replaces the lines with the pieces of a comma-separated text (at most 10 kept) and the
    // image with a copy of the bytes given; the image's size before, for the cache's count.
    int32_t Replace(const char* attribution, int32_t attributionLength, const uint8_t* image, int32_t imageLength);
};
static_assert(sizeof(Tile) == sizeof(void*) + sizeof(TileFields));

// The manager's operations table, in slot order. Keys and texts are NUL-terminated unless a
// length is given; integers are 32-bit.
class TileManagerInterface {
public:
    virtual ~TileManagerInterface() = default;
    // The tile carrying the base attribution; it is never evicted.
    virtual Tile* PlaceholderTile() = 0;
    // The entry of the key (asked for from the server unless answered); valid while it has users
    // or until the next call into the manager. Null for a key that does not fit a tile.
    virtual Tile* GetTile(int32_t x, int32_t y, int32_t zoom, const char* key) = 0;
    virtual void OnTileFailed(const char* key, int32_t keyLength) = 0;
    virtual void OnTileReceived(const char* key, int32_t keyLength, const char* attribution, int32_t attributionLength,
                                const uint8_t* image, int32_t imageLength) = 0;
    virtual bool IsTileReady(const char* key) = 0;
    // "zoom-x-y" into out (15 bytes are enough); false for a tile outside the zoom's grid.
    virtual bool MakeTileKey(int32_t x, int32_t y, int32_t zoom, char* out) = 0;
    // The attribution text of the tiles listed; false when it does not fit size (out unchanged).
    virtual bool GetAttribution(const char* const* keys, int32_t count, char* out, int32_t size) = 0;
    virtual void SendNextRequest() = 0;
    virtual void Purge(bool force) = 0;
    virtual void EraseEntry(const char* key) = 0;
    // The answer to the request in flight: code 0 accepted (the tile follows), else failed.
    virtual void OnGetTileResult(const RequestResult* result) = 0;
    virtual void RequestTile(int32_t x, int32_t y, int32_t zoom, const char* key) = 0;
};
