#include "gdi/PixelSpans.h"

#include "gdi/PixelBuffer.h"
#include "gdi/PixelLanes.h"

#include <algorithm>
#include <cstring>

namespace platform::gdi::spans {

namespace {

uint32_t load(const uint8_t* at)
{
    return PixelBuffer::load32(at);
}

void store(uint8_t* at, uint32_t value)
{
    PixelBuffer::store32(at, value);
}

// (x + 127) / 255: a product of two channels scaled back to a channel, rounded.
uint32_t scale(uint32_t x)
{
    return (x + 127) / 255;
}

uint32_t blend_pixel(uint32_t s, uint32_t d, uint32_t constant_alpha, bool per_pixel)
{
    uint32_t left = 255 - (per_pixel ? scale((s >> 24) * constant_alpha) : constant_alpha);
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        uint32_t sc = scale(((s >> shift) & 0xFF) * constant_alpha);
        out |= std::min<uint32_t>(255, sc + scale(((d >> shift) & 0xFF) * left)) << shift;
    }
    return out;
}

uint32_t icon_alpha_pixel(uint32_t c, uint32_t d)
{
    uint32_t alpha = c >> 24;
    uint32_t out = 0;
    for (int shift = 0; shift < 24; shift += 8)
        out |= scale(((c >> shift) & 0xFF) * alpha + ((d >> shift) & 0xFF) * (255 - alpha)) << shift;
    return out;
}

#if defined(YARVO_PIXEL_AVX512)
// Where the processor has AVX-512, its loops take the whole groups of sixteen first.
bool use_avx512()
{
    static const bool available = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512dq");
    }();
    return available;
}
#endif

#if defined(YARVO_PIXEL_AVX2)
// Where the processor has AVX2, its loops take the whole groups of eight next.
bool use_avx2()
{
    static const bool available = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return available;
}
#endif

}

void raster(uint8_t code, uint32_t pattern, const uint8_t* src, uint8_t* dst, int count)
{
    if (count <= 0)
        return;
    if (code == 0xCC) {
        std::memmove(dst, src, static_cast<size_t>(count) * 4);
        return;
    }
    int i = 0;
#if defined(YARVO_PIXEL_AVX512)
    if (use_avx512())
        i = avx512::raster(code, pattern, src, dst, count);
#endif
#if defined(YARVO_PIXEL_AVX2)
    if (use_avx2())
        i += avx2::raster(code, pattern, src ? src + i * 4 : nullptr, dst + i * 4, count - i);
#endif
#if defined(__SSE2__)
    i += raster_wide<Sse2>(code, pattern, src ? src + i * 4 : nullptr, dst + i * 4, count - i);
#endif
    WithRasterOp(code, [&](auto op) {
        for (; i < count; ++i)
            store(dst + i * 4, op(pattern, src ? load(src + i * 4) : 0u, load(dst + i * 4)));
    });
}

void colour_key(const uint8_t* src, uint8_t* dst, int count, uint32_t key)
{
    int i = 0;
#if defined(YARVO_PIXEL_AVX512)
    if (use_avx512())
        i = avx512::colour_key(src, dst, count, key);
#endif
#if defined(YARVO_PIXEL_AVX2)
    if (use_avx2())
        i += avx2::colour_key(src + i * 4, dst + i * 4, count - i, key);
#endif
#if defined(__SSE2__)
    i += colour_key_wide<Sse2>(src + i * 4, dst + i * 4, count - i, key);
#endif
    for (; i < count; ++i) {
        uint32_t s = load(src + i * 4) & kColourBits;
        if (s != key)
            store(dst + i * 4, s);
    }
}

void blend(const uint8_t* src, uint8_t* dst, int count, uint8_t constant_alpha, bool per_pixel)
{
    int i = 0;
#if defined(YARVO_PIXEL_AVX512)
    if (use_avx512())
        i = avx512::blend(src, dst, count, constant_alpha, per_pixel);
#endif
#if defined(YARVO_PIXEL_AVX2)
    if (use_avx2())
        i += avx2::blend(src + i * 4, dst + i * 4, count - i, constant_alpha, per_pixel);
#endif
#if defined(__SSE2__)
    i += blend_wide<Sse2>(src + i * 4, dst + i * 4, count - i, constant_alpha, per_pixel);
#endif
    for (; i < count; ++i)
        store(dst + i * 4, blend_pixel(load(src + i * 4), load(dst + i * 4), constant_alpha, per_pixel));
}

void icon_masked(const uint32_t* colour, const uint8_t* keep, uint8_t* dst, int count, bool mask, bool image)
{
    // out = (destination & kept) ^ drawn, per pixel.
    const uint32_t kept_unmasked = image ? 0 : kColourBits;
    const uint32_t drawn_mask = image ? kColourBits : 0;
    int i = 0;
#if defined(YARVO_PIXEL_AVX512)
    if (use_avx512())
        i = avx512::icon_masked(colour, keep, dst, count, kept_unmasked, drawn_mask, mask);
#endif
#if defined(YARVO_PIXEL_AVX2)
    if (use_avx2())
        i += avx2::icon_masked(colour + i, keep + i, dst + i * 4, count - i, kept_unmasked, drawn_mask, mask);
#endif
#if defined(__SSE2__)
    i += icon_masked_wide<Sse2>(colour + i, keep + i, dst + i * 4, count - i, kept_unmasked, drawn_mask, mask);
#endif
    for (; i < count; ++i) {
        uint32_t kept = mask ? (keep[i] ? kColourBits : 0) : kept_unmasked;
        store(dst + i * 4, (load(dst + i * 4) & kept) ^ (colour[i] & drawn_mask));
    }
}

void icon_alpha(const uint32_t* colour, uint8_t* dst, int count)
{
    int i = 0;
#if defined(YARVO_PIXEL_AVX512)
    if (use_avx512())
        i = avx512::icon_alpha(colour, dst, count);
#endif
#if defined(YARVO_PIXEL_AVX2)
    if (use_avx2())
        i += avx2::icon_alpha(colour + i, dst + i * 4, count - i);
#endif
#if defined(__SSE2__)
    i += icon_alpha_wide<Sse2>(colour + i, dst + i * 4, count - i);
#endif
    for (; i < count; ++i) {
        if (colour[i] >> 24)
            store(dst + i * 4, icon_alpha_pixel(colour[i], load(dst + i * 4)));
    }
}

void fill(uint8_t* dst, int count, uint32_t value)
{
    int i = 0;
#if defined(YARVO_PIXEL_AVX512)
    if (use_avx512())
        i = avx512::fill(dst, count, value);
#endif
#if defined(YARVO_PIXEL_AVX2)
    if (use_avx2())
        i += avx2::fill(dst + i * 4, count - i, value);
#endif
#if defined(__SSE2__)
    i += fill_wide<Sse2>(dst + i * 4, count - i, value);
#endif
    for (; i < count; ++i)
        store(dst + i * 4, value);
}

void gather(const uint8_t* row, const int* columns, uint8_t* out, int count, int width)
{
    int i = 0;
#if defined(YARVO_PIXEL_AVX512)
    if (use_avx512())
        i = avx512::gather(row, columns, out, count, width);
#endif
#if defined(YARVO_PIXEL_AVX2)
    if (use_avx2())
        i += avx2::gather(row, columns + i, out + i * 4, count - i, width);
#endif
    for (; i < count; ++i)
        std::memcpy(out + i * 4, row + static_cast<std::ptrdiff_t>(columns[i]) * 4, 4);
}

}
