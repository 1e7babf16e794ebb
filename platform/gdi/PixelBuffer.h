// A view onto the pixels of a bitmap or the screen in the bitmap's own layout (1, 4, 8, 24 or 32
// bits per pixel, top-down or bottom-up), so drawing lands in DIB memory exactly as the program reads it.
// Colours crossing this interface are 0x00RRGGBB; 32-bit pixels also carry their alpha byte.
#pragma once

#include "gdi/Surface.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace platform::gdi {

class PixelBuffer {
public:
    PixelBuffer() = default;
    PixelBuffer(uint8_t* bits, int width, int height, int bits_per_pixel, int stride_bytes, bool bottom_up);
    static PixelBuffer of(const Surface& surface);

    bool valid() const { return m_bits != nullptr && m_width > 0 && m_height > 0; }
    int width() const { return m_width; }
    int height() const { return m_height; }
    int bits_per_pixel() const { return m_bpp; }
    int stride() const { return m_stride; }
    bool bottom_up() const { return m_bottom_up; }
    uint8_t* bits() const { return m_bits; }

    // Entries 0 and 1 of a 1-bit buffer's colour table.
    void set_palette(uint32_t zero, uint32_t one);
    // The colour table of a 4- or 8-bit buffer; the table stays the caller's.
    void set_lookup(const uint32_t* table, int count);
    // Writes a raw 1-bit index.
    void put_index(int x, int y, int index);
    uint32_t palette(int index) const { return m_palette[index & 1]; }
    // The index a colour is stored as in a 1-bit buffer: the nearer palette entry.
    int mono_index(uint32_t rgb) const;

    // Row y counted from the top of the picture.
    uint8_t* row(int y) const
    {
        const int stored = m_bottom_up ? m_height - 1 - y : y;
        return m_bits + static_cast<intptr_t>(stored) * m_stride;
    }
    // A 32-bit pixel at any address: a picture file's pixel offset or a caller's packed DIB need
    // not be aligned, so pixels are moved as bytes.
    static uint32_t load32(const uint8_t* at)
    {
        uint32_t value;
        std::memcpy(&value, at, sizeof value);
        return value;
    }
    static void store32(uint8_t* at, uint32_t value) { std::memcpy(at, &value, sizeof value); }

    // Whether whole top-down rows from y on follow one another with no gap, so count pixels from
    // column x of several rows are one run of memory.
    bool packed_rows(int x, int count) const
    {
        return x == 0 && count == m_width && !m_bottom_up && static_cast<int64_t>(m_stride) * 8 == static_cast<int64_t>(m_width) * m_bpp;
    }

    uint32_t get(int x, int y) const;
    void put(int x, int y, uint32_t rgb);
    void fill_span(int y, int x0, int x1, uint32_t rgb);
    // Whole-row transfers in 0xAARRGGBB (alpha 0 for formats without one).
    void read_span(int y, int x, int count, uint32_t* out) const;
    void write_span(int y, int x, int count, const uint32_t* in);
    // Lets `change` rewrite a span as 32-bit pixels in place: this buffer's own at 32 bits per
    // pixel, else a copy whose changed pixels are stored back in this buffer's format.
    template<typename Change>
    void change_span(int y, int x, int count, Change&& change)
    {
        if (m_bpp == 32) {
            change(row(y) + static_cast<std::ptrdiff_t>(x) * 4);
            return;
        }
        std::vector<uint32_t> before(static_cast<size_t>(count));
        read_span(y, x, count, before.data());
        std::vector<uint32_t> after = before;
        change(reinterpret_cast<uint8_t*>(after.data()));
        for (int i = 0; i < count; ++i)
            if (after[static_cast<size_t>(i)] != before[static_cast<size_t>(i)])
                put(x + i, y, after[static_cast<size_t>(i)]);
    }

private:
    // The pixel at x of row r in the buffer's format of `Bits` bits per pixel.
    template <int Bits>
    uint32_t read_at(const uint8_t* r, int x) const;

    uint8_t* m_bits { nullptr };
    int m_width { 0 };
    int m_height { 0 };
    int m_bpp { 32 };
    int m_stride { 0 };
    bool m_bottom_up { false };
    uint32_t m_palette[2] { 0x000000, 0xFFFFFF };
    const uint32_t* m_lookup { nullptr };
    int m_lookup_count { 0 };
};

}
