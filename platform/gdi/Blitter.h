// Copies pixels between DCs: raster operations, stretching (nearest pixel), colour keys and
// per-pixel alpha, with the platform's monochrome conversions (a colour pixel becomes 1 where it
// equals the source DC's background colour; a monochrome device bitmap's 0 and 1 become the
// destination DC's text and background colours).
#pragma once

#include "gdi/DeviceContext.h"

#include <win/gdi.h>

#include <optional>

namespace platform::gdi {

class Blitter {
public:
    enum class Mode { Raster, ColourKey, Alpha };

    // Rectangles are logical coordinates of their DCs; a null source means none (pattern-only).
    Blitter(DeviceContext& destination, DeviceContext* source);

    bool raster(const RECT& to, const RECT& from, DWORD rop);
    bool colour_key(const RECT& to, const RECT& from, COLORREF key);
    bool alpha(const RECT& to, const RECT& from, BLENDFUNCTION blend);

private:
    bool run(const RECT& to, const RECT& from, Mode mode);
    uint32_t source_pixel(int x, int y) const;
    bool copy_rows_fast(const RECT& to, POINT from);

    DeviceContext& m_dst;
    DeviceContext* m_src;
    uint8_t m_code { 0xCC };
    uint32_t m_key { 0 };
    BLENDFUNCTION m_blend {};
};

}
