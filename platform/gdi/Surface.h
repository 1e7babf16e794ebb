// A 32-bit pixel surface: the screen's framebuffer, a DIB section or a compatible bitmap.
// Pixels are 0x00RRGGBB in memory order B, G, R, X, as in a 32-bit DIB.
#pragma once

#include <cstdint>

namespace platform::gdi {

struct Surface {
    uint32_t* pixels { nullptr };
    int width { 0 };
    int height { 0 };
    int stride { 0 }; // in pixels

    uint32_t* row(int y) const { return pixels + static_cast<intptr_t>(y) * stride; }
    bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
};

}
