#include "gdi/Bitmap.h"

#include <climits>
#include <cstdlib>
#include <cstring>

namespace platform::gdi {

namespace {

int section_stride(int width, int bpp)
{
    return ((width * bpp + 31) / 32) * 4;
}

constexpr int max_side = 1 << 15;

}

Bitmap::Bitmap()
    : GdiObject(ObjectKind::Bitmap)
{
}

Bitmap::~Bitmap() = default;

bool Bitmap::allocate(int width, int height, int bpp, bool bottom_up)
{
    if (width <= 0 || height <= 0 || width > max_side || height > max_side)
        return false;
    int stride = section_stride(width, bpp);
    size_t size = static_cast<size_t>(stride) * static_cast<size_t>(height);
    // The pixels start on a line of the cache, as the device's sections start on a page, so the
    // wide pixel loops move whole lines of a row that starts on one.
    constexpr size_t line = 64;
    const size_t lines = (size + line - 1) / line * line;
    m_storage.reset(static_cast<uint8_t*>(std::aligned_alloc(line, lines)));
    if (!m_storage)
        return false;
    std::memset(m_storage.get(), 0, lines);
    m_pixels = PixelBuffer(m_storage.get(), width, height, bpp, stride, bottom_up);
    m_reported_bits = bpp;
    m_header.biSize = sizeof(BITMAPINFOHEADER);
    m_header.biWidth = width;
    m_header.biHeight = bottom_up ? height : -height;
    m_header.biPlanes = 1;
    m_header.biBitCount = static_cast<WORD>(bpp);
    m_header.biCompression = BI_RGB;
    m_header.biSizeImage = static_cast<DWORD>(size);
    return true;
}

std::shared_ptr<Bitmap> Bitmap::create_section(const BITMAPINFO& info)
{
    const BITMAPINFOHEADER& h = info.bmiHeader;
    if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biPlanes != 1)
        return nullptr;
    if (h.biBitCount != 1 && h.biBitCount != 24 && h.biBitCount != 32)
        return nullptr;
    if (h.biCompression != BI_RGB && !(h.biCompression == BI_BITFIELDS && h.biBitCount == 32))
        return nullptr;
    if (h.biHeight == INT_MIN)
        return nullptr;
    auto bitmap = std::make_shared<Bitmap>();
    bool bottom_up = h.biHeight > 0;
    int height = bottom_up ? h.biHeight : -h.biHeight;
    if (!bitmap->allocate(h.biWidth, height, h.biBitCount, bottom_up))
        return nullptr;
    bitmap->m_section = true;
    bitmap->m_header.biXPelsPerMeter = h.biXPelsPerMeter;
    bitmap->m_header.biYPelsPerMeter = h.biYPelsPerMeter;
    if (h.biBitCount == 1) {
        auto entry = [&](int i) {
            const RGBQUAD& q = info.bmiColors[i];
            return (static_cast<uint32_t>(q.rgbRed) << 16) | (static_cast<uint32_t>(q.rgbGreen) << 8) | q.rgbBlue;
        };
        bitmap->m_pixels.set_palette(entry(0), entry(1));
        bitmap->m_header.biClrUsed = 2;
    }
    return bitmap;
}

std::shared_ptr<Bitmap> Bitmap::create_device(int width, int height, int bpp)
{
    auto bitmap = std::make_shared<Bitmap>();
    if (!bitmap->allocate(width, height, bpp == 1 ? 1 : 32, false))
        return nullptr;
    bitmap->m_reported_bits = bpp;
    return bitmap;
}

void Bitmap::describe(BITMAP& out) const
{
    out = {};
    out.bmWidth = width();
    out.bmHeight = height();
    out.bmPlanes = 1;
    out.bmBitsPixel = static_cast<WORD>(m_reported_bits);
    if (m_section) {
        out.bmWidthBytes = m_pixels.stride();
        out.bmBits = m_pixels.bits();
    } else {
        // Device bitmaps report word-aligned rows and no bits pointer, as the platform does.
        out.bmWidthBytes = ((width() * m_reported_bits + 15) / 16) * 2;
    }
}

void Bitmap::describe(DIBSECTION& out) const
{
    out = {};
    describe(out.dsBm);
    out.dsBmih = m_header;
    if (m_header.biCompression == BI_BITFIELDS) {
        out.dsBitfields[0] = 0xFF0000;
        out.dsBitfields[1] = 0x00FF00;
        out.dsBitfields[2] = 0x0000FF;
    }
}

}
