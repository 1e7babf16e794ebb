// A 1-bit device-independent bitmap (entry 0 black, entry 1 white) for icon masks: bit 1 marks a
// transparent pixel. Rows run from the bottom up, bits most significant first.
#pragma once

#include "common/GdiObject.h"

#include <windows.h>

#include <cstdint>

class MaskSurface {
public:
    MaskSurface(int width, int height);

    static int StrideFor(int width) { return ((width + 31) / 32) * 4; }

    HBITMAP Bitmap() const { return m_bitmap.Bitmap(); }
    uint8_t* Bits() const { return m_bits; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    int Stride() const { return StrideFor(m_width); }
    uint8_t* StoredRow(int row) const { return m_bits + static_cast<ptrdiff_t>(row) * Stride(); }
    bool IsTransparent(int x, int y) const;
    void SetTransparent(int x, int y, bool transparent);
    void Release();

private:
    GdiObject m_bitmap;
    int m_height { 0 };
    int m_width { 0 };
    uint8_t* m_bits { nullptr };
};
