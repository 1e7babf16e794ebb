// What one paint of a map draws, in screen pixels of the view: the tiles (or their scaled
// stand-ins) clipped to the view, the markers, and the tile provider's attribution.
#pragma once

#include <api/MapTiles.h>
#include <common/ComPointer.h>

#include <cstdint>
#include <list>
#include <string>
#include <vector>

// One tile drawn, or a part of one: the cell it belongs to, where it lands and which part of
// the tile's 256 x 256 picture lands there. Holds one use of the tile while it lives.
class MapTileItem {
public:
    MapTileItem() = default;
    // Takes a use of the tile (null for none).
    explicit MapTileItem(Tile* tile) : m_tile(ComPointer<Tile>::Share(tile)) { }

    Tile* tile() const { return m_tile.Get(); }
    // Takes a use of the tile (null for none) and gives back the one held.
    void Hold(Tile* tile) { m_tile = ComPointer<Tile>::Share(tile); }

    int32_t left { 0 };
    int32_t top { 0 };
    int32_t width { 256 };
    int32_t height { 256 };
    int32_t destX { 0 };
    int32_t destY { 0 };
    int32_t destWidth { 256 };
    int32_t destHeight { 256 };
    int32_t srcX { 0 };
    int32_t srcY { 0 };
    int32_t srcWidth { 256 };
    int32_t srcHeight { 256 };

private:
    ComPointer<Tile> m_tile;
};

struct MapMarkerItem {
    int32_t x { 0 };
    int32_t y { 0 };
    std::string label;
    // Pixels; 0 draws no accuracy circle.
    int32_t radiusX { 0 };
    int32_t radiusY { 0 };
    int32_t hasCircle { 0 };

    // Markers with a circle (the selected one) are drawn last, over the others.
    bool operator<(const MapMarkerItem& other) const { return hasCircle < other.hasCircle; }
};

struct MapDrawList {
    std::list<MapMarkerItem> markerItems;
    // Drawn in order: a cell's own tile first, its stand-ins over it.
    std::vector<MapTileItem> tileItems;
    // The encoded attribution picture; empty until the tile manager has it.
    std::string attributionImage;
    // UTF-8.
    std::string attributionText;
};
