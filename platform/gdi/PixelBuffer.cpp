#include "gdi/PixelBuffer.h"

#include "gdi/PixelSpans.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <type_traits>

namespace platform::gdi {

namespace {

int luminance(uint32_t rgb)
{
    return static_cast<int>(((rgb >> 16) & 0xFF) * 30 + ((rgb >> 8) & 0xFF) * 59 + (rgb & 0xFF) * 11);
}

int distance(uint32_t a, uint32_t b)
{
    int dr = static_cast<int>((a >> 16) & 0xFF) - static_cast<int>((b >> 16) & 0xFF);
    int dg = static_cast<int>((a >> 8) & 0xFF) - static_cast<int>((b >> 8) & 0xFF);
    int db = static_cast<int>(a & 0xFF) - static_cast<int>(b & 0xFF);
    return dr * dr + dg * dg + db * db;
}

}

PixelBuffer::PixelBuffer(uint8_t* bits, int width, int height, int bits_per_pixel, int stride_bytes, bool bottom_up)
    : m_bits(bits)
    , m_width(width)
    , m_height(height)
    , m_bpp(bits_per_pixel)
    , m_stride(stride_bytes)
    , m_bottom_up(bottom_up)
{
}

PixelBuffer PixelBuffer::of(const Surface& surface)
{
    return PixelBuffer(reinterpret_cast<uint8_t*>(surface.pixels), surface.width, surface.height, 32,
                       surface.stride * 4, false);
}

void PixelBuffer::set_palette(uint32_t zero, uint32_t one)
{
    m_palette[0] = zero & 0xFFFFFF;
    m_palette[1] = one & 0xFFFFFF;
}

void PixelBuffer::set_lookup(const uint32_t* table, int count)
{
    m_lookup = table;
    m_lookup_count = count;
}

void PixelBuffer::put_index(int x, int y, int index)
{
    uint8_t* r = row(y);
    uint8_t bit = static_cast<uint8_t>(0x80 >> (x & 7));
    if (index & 1)
        r[x >> 3] |= bit;
    else
        r[x >> 3] &= static_cast<uint8_t>(~bit);
}

int PixelBuffer::mono_index(uint32_t rgb) const
{
    rgb &= 0xFFFFFF;
    if (rgb == m_palette[0])
        return 0;
    if (rgb == m_palette[1])
        return 1;
    int d0 = distance(rgb, m_palette[0]);
    int d1 = distance(rgb, m_palette[1]);
    if (d0 != d1)
        return d1 < d0 ? 1 : 0;
    return luminance(rgb) >= luminance(m_palette[1]) ? 1 : 0;
}

template <int Bits>
uint32_t PixelBuffer::read_at(const uint8_t* r, int x) const
{
    if constexpr (Bits == 32) {
        return load32(r + static_cast<std::ptrdiff_t>(x) * 4);
    } else if constexpr (Bits == 24) {
        const uint8_t* p = r + x * 3;
        return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16);
    } else if constexpr (Bits == 8) {
        return r[x] < m_lookup_count ? m_lookup[r[x]] & 0xFFFFFF : 0;
    } else if constexpr (Bits == 4) {
        int index = (x & 1) ? (r[x >> 1] & 0x0F) : (r[x >> 1] >> 4);
        return index < m_lookup_count ? m_lookup[index] & 0xFFFFFF : 0;
    } else {
        return m_palette[(r[x >> 3] >> (7 - (x & 7))) & 1];
    }
}

uint32_t PixelBuffer::get(int x, int y) const
{
    const uint8_t* r = row(y);
    switch (m_bpp) {
    case 32:
        return read_at<32>(r, x);
    case 24:
        return read_at<24>(r, x);
    case 8:
        return read_at<8>(r, x);
    case 4:
        return read_at<4>(r, x);
    default:
        return read_at<1>(r, x);
    }
}

void PixelBuffer::put(int x, int y, uint32_t rgb)
{
    uint8_t* r = row(y);
    switch (m_bpp) {
    case 32:
        store32(r + static_cast<std::ptrdiff_t>(x) * 4, rgb);
        break;
    case 24: {
        uint8_t* p = r + x * 3;
        p[0] = static_cast<uint8_t>(rgb);
        p[1] = static_cast<uint8_t>(rgb >> 8);
        p[2] = static_cast<uint8_t>(rgb >> 16);
        break;
    }
    case 8:
    case 4: {
        int best = 0, best_distance = INT32_MAX;
        for (int i = 0; i < m_lookup_count; ++i) {
            int d = distance(rgb & 0xFFFFFF, m_lookup[i] & 0xFFFFFF);
            if (d < best_distance) {
                best = i;
                best_distance = d;
            }
        }
        if (m_bpp == 8)
            r[x] = static_cast<uint8_t>(best);
        else if (x & 1)
            r[x >> 1] = static_cast<uint8_t>((r[x >> 1] & 0xF0) | best);
        else
            r[x >> 1] = static_cast<uint8_t>((r[x >> 1] & 0x0F) | (best << 4));
        break;
    }
    default:
        put_index(x, y, mono_index(rgb));
    }
}

void PixelBuffer::fill_span(int y, int x0, int x1, uint32_t rgb)
{
    if (x1 <= x0)
        return;
    if (m_bpp == 32) {
        spans::fill(row(y) + static_cast<std::ptrdiff_t>(x0) * 4, x1 - x0, rgb);
        return;
    }
    if (m_bpp == 1) {
        bool one = mono_index(rgb) != 0;
        uint8_t* r = row(y);
        int x = x0;
        for (; x < x1 && (x & 7); ++x)
            put(x, y, rgb);
        for (; x + 8 <= x1; x += 8)
            r[x >> 3] = one ? 0xFF : 0x00;
        for (; x < x1; ++x)
            put(x, y, rgb);
        return;
    }
    for (int x = x0; x < x1; ++x)
        put(x, y, rgb);
}

void PixelBuffer::read_span(int y, int x, int count, uint32_t* out) const
{
    const uint8_t* r = row(y);
    // The format is chosen once for the row, not for each pixel.
    auto read = [&](auto bits) {
        for (int i = 0; i < count; ++i)
            out[i] = read_at<decltype(bits)::value>(r, x + i);
    };
    switch (m_bpp) {
    case 32:
        std::memcpy(out, r + static_cast<std::ptrdiff_t>(x) * 4, static_cast<size_t>(count) * 4);
        return;
    case 24:
        return read(std::integral_constant<int, 24>());
    case 8:
        return read(std::integral_constant<int, 8>());
    case 4:
        return read(std::integral_constant<int, 4>());
    default:
        return read(std::integral_constant<int, 1>());
    }
}

void PixelBuffer::write_span(int y, int x, int count, const uint32_t* in)
{
    if (m_bpp == 32) {
        std::memcpy(row(y) + static_cast<std::ptrdiff_t>(x) * 4, in, static_cast<size_t>(count) * 4);
        return;
    }
    for (int i = 0; i < count; ++i)
        put(x + i, y, in[i]);
}

}
