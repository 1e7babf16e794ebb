// A 24-bit device-independent bitmap whose pixels the program writes directly. Rows run from the
// bottom of the picture up, blue, green, red per pixel, each padded to four bytes.
#pragma once

#include "common/GdiObject.h"

#include <windows.h>

#include <cstdint>

class DibSurface {
public:
    DibSurface(int width, int height);

    static int StrideFor(int width) { return ((width * 24 + 31) / 32) * 4; }

    HBITMAP Bitmap() const { return m_bitmap.Bitmap(); }
    uint8_t* Bits() const { return m_bits; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    int Stride() const { return StrideFor(m_width); }
    // Stored row `row` counts from the bottom of the picture.
    uint8_t* StoredRow(int row) const { return m_bits + static_cast<ptrdiff_t>(row) * Stride(); }
    uint8_t* Pixel(int x, int y) const { return StoredRow(m_height - 1 - y) + x * 3; }
    void Release();

private:
    GdiObject m_bitmap;
    int m_height { 0 };
    int m_width { 0 };
    uint8_t* m_bits { nullptr };
};
