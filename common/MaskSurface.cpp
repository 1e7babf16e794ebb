#include "common/MaskSurface.h"

#include "common/ScreenDC.h"

namespace {

// A BITMAPINFO with room for the two-entry colour table.
struct MaskInfo {
    BITMAPINFOHEADER header {};
    RGBQUAD colours[2] {};
};

}

MaskSurface::MaskSurface(int width, int height)
{
    MaskInfo info;
    info.header.biSize = sizeof(BITMAPINFOHEADER);
    info.header.biWidth = width;
    info.header.biHeight = height;
    info.header.biPlanes = 1;
    info.header.biBitCount = 1;
    info.header.biCompression = BI_RGB;
    info.header.biClrUsed = 2;
    info.colours[1] = RGBQUAD { 255, 255, 255, 0 };
    ScreenDC screen;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(screen.Handle(), reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS,
                                      &bits, nullptr, 0);
    if (!bitmap)
        return;
    m_bitmap.Reset(bitmap);
    m_bits = static_cast<uint8_t*>(bits);
    m_width = width;
    m_height = height;
}

bool MaskSurface::IsTransparent(int x, int y) const
{
    return StoredRow(m_height - 1 - y)[x / 8] & (0x80 >> (x % 8));
}

void MaskSurface::SetTransparent(int x, int y, bool transparent)
{
    uint8_t& byte = StoredRow(m_height - 1 - y)[x / 8];
    uint8_t bit = static_cast<uint8_t>(0x80 >> (x % 8));
    byte = transparent ? (byte | bit) : (byte & ~bit);
}

void MaskSurface::Release()
{
    m_bitmap.Release();
    m_bits = nullptr;
}
