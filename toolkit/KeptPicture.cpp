#include "toolkit/KeptPicture.h"

#include <algorithm>

void KeptPicture::Release()
{
    m_kept = false;
    m_bitmap.Reset(nullptr);
    m_bits = nullptr;
    m_bitmapWidth = 0;
    m_bitmapHeight = 0;
}

bool KeptPicture::Make(HDC dc, int width, int height)
{
    if (m_bits && width == m_bitmapWidth && height == m_bitmapHeight)
        return true;
    Release();
    if (width <= 0 || height <= 0)
        return false;
    BITMAPINFO info {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bitmap || !bits) {
        if (bitmap)
            DeleteObject(bitmap);
        return false;
    }
    m_bitmap.Reset(bitmap);
    m_bits = static_cast<const uint32_t*>(bits);
    m_bitmapWidth = width;
    m_bitmapHeight = height;
    return true;
}

bool KeptPicture::MarginIs(COLORREF colour) const
{
    if (!m_bits)
        return false;
    GdiFlush();
    const uint32_t expected = (static_cast<uint32_t>(GetRValue(colour)) << 16) | (GetGValue(colour) << 8) | GetBValue(colour);
    auto plain = [&](const uint32_t* from, const uint32_t* to) {
        return std::all_of(from, to, [&](uint32_t pixel) { return (pixel & 0xFFFFFF) == expected; });
    };
    for (int y = 0; y < m_bitmapHeight; ++y) {
        const uint32_t* row = m_bits + static_cast<ptrdiff_t>(y) * m_bitmapWidth;
        const uint32_t* end = row + m_bitmapWidth;
        if (y < m_margin || y >= m_bitmapHeight - m_margin) {
            if (!plain(row, end))
                return false;
        } else if (!plain(row, row + m_margin) || !plain(end - m_margin, end)) {
            return false;
        }
    }
    return true;
}
