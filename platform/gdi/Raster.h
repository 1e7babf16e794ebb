// Ternary raster operations: the result of any of the 256 combinations of pattern, source and
// destination bits, taken from the operation code's index byte.
#pragma once

#include <cstdint>

namespace platform::gdi {

inline uint32_t RasterOp(uint8_t code, uint32_t p, uint32_t s, uint32_t d)
{
    // The operations the system uses, directly; any other through the general form.
    switch (code) {
    case 0xCC:
        return s;
    case 0x88:
        return s & d;
    case 0xEE:
        return s | d;
    case 0x66:
        return s ^ d;
    case 0x44:
        return s & ~d;
    case 0x33:
        return ~s;
    case 0xF0:
        return p;
    case 0x5A:
        return p ^ d;
    case 0x55:
        return ~d;
    case 0x00:
        return 0;
    case 0xFF:
        return ~0u;
    default:
        break;
    }
    uint32_t out = 0;
    for (int i = 0; i < 8; ++i) {
        if (!((code >> i) & 1))
            continue;
        uint32_t term = ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
        out |= term;
    }
    return out;
}

inline uint8_t RasterCode(uint32_t rop)
{
    return static_cast<uint8_t>(rop >> 16);
}

// Whether the operation reads the source, the pattern or the destination at all.
inline bool RasterUsesSource(uint8_t code)
{
    return ((code >> 2) & 0x33) != (code & 0x33);
}
inline bool RasterUsesPattern(uint8_t code)
{
    return ((code >> 4) & 0x0F) != (code & 0x0F);
}

}
