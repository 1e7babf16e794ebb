// Ternary raster operations: the result of any of the 256 combinations of pattern, source and
// destination bits, taken from the operation code's index byte.
#pragma once

#include <cstdint>

namespace platform::gdi {

// The general form: each set bit of the code adds its term of pattern, source and destination.
template<typename V>
V RasterTerms(uint8_t code, V p, V s, V d)
{
    V out {};
    for (int i = 0; i < 8; ++i) {
        if (!((code >> i) & 1))
            continue;
        V term = ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
        out = out | term;
    }
    return out;
}

// Calls `run` with the operation of the code as a function of (pattern, source, destination)
// that takes one pixel or a vector of them alike, so a span chooses its operation once rather
// than per pixel. The operations the system uses come directly; any other through the general form.
template<typename Run>
decltype(auto) WithRasterOp(uint8_t code, Run&& run)
{
    switch (code) {
    case 0xCC:
        return run([](auto, auto s, auto) { return s; });
    case 0x88:
        return run([](auto, auto s, auto d) { return s & d; });
    case 0xEE:
        return run([](auto, auto s, auto d) { return s | d; });
    case 0x66:
        return run([](auto, auto s, auto d) { return s ^ d; });
    case 0x44:
        return run([](auto, auto s, auto d) { return s & ~d; });
    case 0x33:
        return run([](auto, auto s, auto) { return ~s; });
    case 0x11:
        return run([](auto, auto s, auto d) { return ~(s | d); });
    case 0xC0:
        return run([](auto p, auto s, auto) { return p & s; });
    case 0xBB:
        return run([](auto, auto s, auto d) { return ~s | d; });
    case 0xFB:
        return run([](auto p, auto s, auto d) { return p | ~s | d; });
    case 0xF0:
        return run([](auto p, auto, auto) { return p; });
    case 0x5A:
        return run([](auto p, auto, auto d) { return p ^ d; });
    case 0x55:
        return run([](auto, auto, auto d) { return ~d; });
    case 0x00:
        return run([](auto p, auto, auto) { return decltype(p) {}; });
    case 0xFF:
        return run([](auto p, auto, auto) { return ~decltype(p) {}; });
    default:
        return run([code](auto p, auto s, auto d) { return RasterTerms(code, p, s, d); });
    }
}

inline uint32_t RasterOp(uint8_t code, uint32_t p, uint32_t s, uint32_t d)
{
    return WithRasterOp(code, [&](auto op) -> uint32_t { return op(p, s, d); });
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
