// Bitmaps, DIB sections and blits.
#include "gdi/Bitmap.h"
#include "gdi/Blitter.h"
#include "gdi/DeviceContext.h"
#include "gdi/StockObjects.h"

#include <win/errors.h>
#include <win/gdi.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

using namespace platform::gdi;

namespace {

RECT extent(int x, int y, int w, int h)
{
    return RECT { x, y, x + w, y + h };
}

// A view of caller memory laid out as the header describes; null when unsupported.
struct DibView {
    PixelBuffer pixels;
    std::vector<uint32_t> table;
    bool ok { false };
};

bool describe_dib(const BITMAPINFO& info, void* bits, int lines, DibView& view)
{
    const BITMAPINFOHEADER& h = info.bmiHeader;
    int bpp = h.biBitCount;
    if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biWidth <= 0 || h.biHeight == 0 || h.biHeight == INT_MIN)
        return false;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32)
        return false;
    if (h.biCompression != BI_RGB && !(h.biCompression == BI_BITFIELDS && bpp == 32))
        return false;
    int stride = ((h.biWidth * bpp + 31) / 32) * 4;
    view.pixels = PixelBuffer(static_cast<uint8_t*>(bits), h.biWidth, lines, bpp, stride, h.biHeight > 0);
    if (bpp <= 8) {
        int count = h.biClrUsed ? static_cast<int>(std::min<DWORD>(h.biClrUsed, 1u << bpp)) : 1 << bpp;
        for (int i = 0; i < count; ++i) {
            const RGBQUAD& q = info.bmiColors[i];
            view.table.push_back((static_cast<uint32_t>(q.rgbRed) << 16) | (static_cast<uint32_t>(q.rgbGreen) << 8)
                                 | q.rgbBlue);
        }
        if (bpp == 1)
            view.pixels.set_palette(view.table[0], count > 1 ? view.table[1] : 0xFFFFFF);
        else
            view.pixels.set_lookup(view.table.data(), count);
    }
    view.ok = true;
    return true;
}

// A header with room for the two colours of a monochrome section.
struct WithColours {
    BITMAPINFOHEADER header {};
    RGBQUAD colours[2] {};
};

const BITMAPINFO* from_core(const BITMAPCOREINFO& core, WithColours& out)
{
    const BITMAPCOREHEADER& c = core.bmciHeader;
    out.header.biSize = sizeof(BITMAPINFOHEADER);
    out.header.biWidth = c.bcWidth;
    out.header.biHeight = c.bcHeight;
    out.header.biPlanes = c.bcPlanes;
    out.header.biBitCount = c.bcBitCount;
    out.header.biCompression = BI_RGB;
    if (c.bcBitCount == 1) {
        const RGBTRIPLE* table = core.bmciColors;
        for (int i = 0; i < 2; ++i) {
            const RGBTRIPLE& t = table[i];
            out.colours[i] = RGBQUAD { t.rgbtBlue, t.rgbtGreen, t.rgbtRed, 0 };
        }
    }
    return reinterpret_cast<const BITMAPINFO*>(&out);
}

std::shared_ptr<Bitmap> find_bitmap(HBITMAP handle)
{
    return FindObject<Bitmap>(handle, ObjectKind::Bitmap);
}

}

PLATFORM_API HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bpp, const void* bits)
{
    if (planes != 1 || width < 0 || height < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // No pixels at all is the one stock 1 x 1 monochrome bitmap, whatever depth was asked.
    if (width == 0 || height == 0)
        return static_cast<HBITMAP>(static_cast<void*>(StockBitmap().get()));
    if (bpp != 1 && bpp != 16 && bpp != 24 && bpp != 32) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto bitmap = Bitmap::create_device(width, height, static_cast<int>(bpp));
    if (!bitmap) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    if (bits) {
        // The caller's rows are word aligned.
        int stride = ((width * static_cast<int>(bpp) + 15) / 16) * 2;
        const auto* src = static_cast<const uint8_t*>(bits);
        PixelBuffer& p = bitmap->pixels();
        for (int y = 0; y < height; ++y) {
            const uint8_t* row = src + static_cast<ptrdiff_t>(y) * stride;
            for (int x = 0; x < width; ++x) {
                switch (bpp) {
                case 1:
                    p.put_index(x, y, (row[x >> 3] >> (7 - (x & 7))) & 1);
                    break;
                case 16: {
                    uint32_t v = row[x * 2] | (row[x * 2 + 1] << 8);
                    uint32_t r = (v >> 11) & 0x1F, g = (v >> 5) & 0x3F, b = v & 0x1F;
                    p.put(x, y, ((r * 255 / 31) << 16) | ((g * 255 / 63) << 8) | (b * 255 / 31));
                    break;
                }
                case 24:
                    p.put(x, y, row[x * 3] | (row[x * 3 + 1] << 8) | (row[x * 3 + 2] << 16));
                    break;
                default:
                    p.put(x, y, row[x * 4] | (row[x * 4 + 1] << 8) | (row[x * 4 + 2] << 16)
                                    | (static_cast<uint32_t>(row[x * 4 + 3]) << 24));
                }
            }
        }
    }
    return AddObject<HBITMAP>(bitmap);
}

PLATFORM_API HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height)
{
    auto context = FindDC(dc);
    if (!context) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    // Compatible with what the DC draws into: a fresh memory DC holds a monochrome bitmap.
    int bpp = context->is_memory() && context->bitmap()->is_monochrome() ? 1 : 32;
    auto bitmap = Bitmap::create_device(std::max(width, 1), std::max(height, 1), bpp);
    if (!bitmap) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    return AddObject<HBITMAP>(bitmap);
}

PLATFORM_API HBITMAP CreateDIBSection(HDC, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section, DWORD)
{
    if (bits)
        *bits = nullptr;
    if (!info || usage != DIB_RGB_COLORS || section) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // A 12-byte core header is read as the header it is, colour table and all, and taken on as
    // the same section described by the usual header.
    WithColours core;
    if (info->bmiHeader.biSize == sizeof(BITMAPCOREHEADER))
        info = from_core(*reinterpret_cast<const BITMAPCOREINFO*>(info), core);
    auto bitmap = Bitmap::create_section(*info);
    if (!bitmap) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (bits)
        *bits = bitmap->pixels().bits();
    return AddObject<HBITMAP>(bitmap);
}

PLATFORM_API int GetDIBits(HDC dc, HBITMAP handle, UINT start, UINT lines, LPVOID bits, LPBITMAPINFO info, UINT usage)
{
    auto bitmap = find_bitmap(handle);
    if (!FindDC(dc) || !bitmap || !info || usage != DIB_RGB_COLORS)
        return 0;
    BITMAPINFOHEADER& h = info->bmiHeader;
    if (!bits) {
        // Describe the bitmap when no format was asked for.
        if (h.biBitCount == 0) {
            h = BITMAPINFOHEADER {};
            h.biSize = sizeof(BITMAPINFOHEADER);
            h.biWidth = bitmap->width();
            h.biHeight = bitmap->height();
            h.biPlanes = 1;
            h.biBitCount = static_cast<WORD>(bitmap->reported_bits_per_pixel());
            h.biCompression = BI_RGB;
        }
        h.biSizeImage = static_cast<DWORD>(((h.biWidth * h.biBitCount + 31) / 32) * 4 * std::abs(h.biHeight));
        return bitmap->height();
    }
    if (h.biWidth != bitmap->width() || (h.biBitCount != 1 && h.biBitCount != 24 && h.biBitCount != 32))
        return 0;
    if (h.biBitCount == 1) {
        info->bmiColors[0] = RGBQUAD { 0, 0, 0, 0 };
        reinterpret_cast<RGBQUAD*>(info->bmiColors)[1] = RGBQUAD { 255, 255, 255, 0 };
        h.biClrUsed = 0;
    }
    int height = bitmap->height();
    if (start >= static_cast<UINT>(height))
        return 0;
    int count = static_cast<int>(std::min<UINT>(lines, static_cast<UINT>(height) - start));
    DibView view;
    if (!describe_dib(*info, bits, count, view))
        return 0;
    bool bottom_up = h.biHeight > 0;
    PixelBuffer& src = bitmap->pixels();
    for (int i = 0; i < count; ++i) {
        // Scan lines are counted from the bottom for bottom-up requests.
        int src_y = bottom_up ? height - 1 - static_cast<int>(start) - i : static_cast<int>(start) + i;
        int view_y = bottom_up ? count - 1 - i : i;
        for (int x = 0; x < src.width(); ++x) {
            uint32_t v = src.get(x, src_y);
            if (view.pixels.bits_per_pixel() == 1)
                view.pixels.put_index(x, view_y, src.bits_per_pixel() == 1 ? ((v & 0xFFFFFF) == src.palette(1))
                                                                           : view.pixels.mono_index(v));
            else
                view.pixels.put(x, view_y, v);
        }
    }
    return count;
}

PLATFORM_API int SetDIBits(HDC, HBITMAP handle, UINT start, UINT lines, const void* bits, const BITMAPINFO* info,
                           UINT usage)
{
    auto bitmap = find_bitmap(handle);
    if (!bitmap || !info || !bits || usage != DIB_RGB_COLORS)
        return 0;
    int height = bitmap->height();
    if (start >= static_cast<UINT>(height) || info->bmiHeader.biWidth != bitmap->width())
        return 0;
    int count = static_cast<int>(std::min<UINT>(lines, static_cast<UINT>(height) - start));
    DibView view;
    if (!describe_dib(*info, const_cast<void*>(bits), count, view))
        return 0;
    bool bottom_up = info->bmiHeader.biHeight > 0;
    PixelBuffer& dst = bitmap->pixels();
    for (int i = 0; i < count; ++i) {
        int dst_y = bottom_up ? height - 1 - static_cast<int>(start) - i : static_cast<int>(start) + i;
        int view_y = bottom_up ? count - 1 - i : i;
        for (int x = 0; x < dst.width(); ++x)
            dst.put(x, dst_y, view.pixels.get(x, view_y));
    }
    return count;
}

PLATFORM_API int SetDIBitsToDevice(HDC dc, int x, int y, DWORD width, DWORD height, int src_x, int src_y, UINT start,
                                   UINT lines, const void* bits, const BITMAPINFO* info, UINT usage)
{
    auto context = FindDC(dc);
    if (!context || !info || !bits || usage != DIB_RGB_COLORS || start != 0)
        return 0;
    int rows = std::abs(info->bmiHeader.biHeight);
    int count = static_cast<int>(std::min<UINT>(lines, static_cast<UINT>(rows)));
    DibView view;
    if (!describe_dib(*info, const_cast<void*>(bits), count, view))
        return 0;
    for (int j = 0; j < static_cast<int>(height); ++j)
        for (int i = 0; i < static_cast<int>(width); ++i) {
            int sx = src_x + i, sy = src_y + j;
            if (sx < 0 || sy < 0 || sx >= view.pixels.width() || sy >= count)
                continue;
            POINT p = context->to_target(x + i, y + j);
            context->plot(p.x, p.y, view.pixels.get(sx, sy));
        }
    return count;
}

PLATFORM_API BOOL BitBlt(HDC dst, int x, int y, int width, int height, HDC src, int src_x, int src_y, DWORD rop)
{
    auto d = FindDC(dst);
    auto s = src ? FindDC(src) : nullptr;
    if (!d || (src && !s))
        return FALSE;
    Blitter blitter(*d, s.get());
    return blitter.raster(extent(x, y, width, height), extent(src_x, src_y, width, height), rop);
}

PLATFORM_API BOOL StretchBlt(HDC dst, int x, int y, int width, int height, HDC src, int src_x, int src_y,
                             int src_width, int src_height, DWORD rop)
{
    auto d = FindDC(dst);
    auto s = src ? FindDC(src) : nullptr;
    if (!d || (src && !s))
        return FALSE;
    Blitter blitter(*d, s.get());
    return blitter.raster(extent(x, y, width, height), extent(src_x, src_y, src_width, src_height), rop);
}

PLATFORM_API BOOL TransparentBlt(HDC dst, int x, int y, int width, int height, HDC src, int src_x, int src_y,
                                 int src_width, int src_height, UINT transparent)
{
    auto d = FindDC(dst);
    auto s = FindDC(src);
    if (!d || !s || width < 0 || height < 0 || src_width < 0 || src_height < 0)
        return FALSE;
    Blitter blitter(*d, s.get());
    return blitter.colour_key(extent(x, y, width, height), extent(src_x, src_y, src_width, src_height), transparent);
}

PLATFORM_API BOOL TransparentImage(HDC dst, int x, int y, int width, int height, HANDLE src, int src_x, int src_y,
                                   int src_width, int src_height, COLORREF transparent)
{
    if (FindDC(static_cast<HDC>(src)))
        return TransparentBlt(dst, x, y, width, height, static_cast<HDC>(src), src_x, src_y, src_width, src_height,
                              transparent);
    if (!find_bitmap(static_cast<HBITMAP>(src)))
        return FALSE;
    // A bitmap source goes through a memory DC of its own.
    HDC memory = CreateCompatibleDC(nullptr);
    HGDIOBJ previous = SelectObject(memory, src);
    BOOL ok = TransparentBlt(dst, x, y, width, height, memory, src_x, src_y, src_width, src_height, transparent);
    SelectObject(memory, previous);
    DeleteDC(memory);
    return ok;
}

PLATFORM_API BOOL AlphaBlend(HDC dst, int x, int y, int width, int height, HDC src, int src_x, int src_y,
                             int src_width, int src_height, BLENDFUNCTION blend)
{
    auto d = FindDC(dst);
    auto s = FindDC(src);
    if (!d || !s || width < 0 || height < 0 || src_width < 0 || src_height < 0)
        return FALSE;
    Blitter blitter(*d, s.get());
    return blitter.alpha(extent(x, y, width, height), extent(src_x, src_y, src_width, src_height), blend);
}

PLATFORM_API BOOL GdiFlush(void)
{
    // Drawing is synchronous: nothing is ever pending.
    return TRUE;
}
