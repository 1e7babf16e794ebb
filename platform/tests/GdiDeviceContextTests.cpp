// Device contexts: selection, deletion, the screen contract, DIB memory and clipping.
#include "GdiCanvas.h"

#include "display/Screen.h"
#include "gdi/SurfaceDC.h"

#include <DeviceTest.h>
#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(GdiDeviceContext, SelectObjectReturnsThePreviousObject)
{
    HDC dc = CreateCompatibleDC(nullptr);
    HPEN a = CreatePen(PS_SOLID, 1, RGB(1, 2, 3));
    HPEN b = CreatePen(PS_SOLID, 2, RGB(4, 5, 6));
    HGDIOBJ original = SelectObject(dc, a);
    EXPECT_EQ(original, GetStockObject(BLACK_PEN));
    EXPECT_EQ(SelectObject(dc, b), a);
    EXPECT_EQ(SelectObject(dc, original), b);
    HBITMAP bitmap = CreateBitmap(4, 4, 1, 32, nullptr);
    HGDIOBJ stock_bitmap = SelectObject(dc, bitmap);
    ASSERT_NE(stock_bitmap, nullptr);
    EXPECT_EQ(SelectObject(dc, stock_bitmap), bitmap);
    EXPECT_EQ(SelectObject(dc, reinterpret_cast<HGDIOBJ>(0x1234)), nullptr);
    DeleteDC(dc);
    EXPECT_TRUE(DeleteObject(a));
    EXPECT_TRUE(DeleteObject(b));
    EXPECT_TRUE(DeleteObject(bitmap));
    EXPECT_FALSE(DeleteObject(bitmap));
}

TEST(GdiDeviceContext, DeleteDCWithABitmapSelectedLeavesTheBitmapUsable)
{
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateBitmap(3, 2, 1, 32, nullptr);
    SelectObject(dc, bitmap);
    SetPixel(dc, 1, 1, RGB(10, 20, 30));
    EXPECT_TRUE(DeleteDC(dc));
    BITMAP info {};
    ASSERT_EQ(GetObjectW(bitmap, sizeof(info), &info), static_cast<int>(sizeof(info)));
    EXPECT_EQ(info.bmWidth, 3);
    EXPECT_EQ(info.bmHeight, 2);
    HDC again = CreateCompatibleDC(nullptr);
    SelectObject(again, bitmap);
    EXPECT_EQ(GetPixel(again, 1, 1), RGB(10, 20, 30));
    DeleteDC(again);
    EXPECT_TRUE(DeleteObject(bitmap));
}

// CreateBitmap keeps the depth it is asked for; no pixels at all is the stock 1 x 1 monochrome
// bitmap, the one a new memory DC holds.
TEST(GdiDeviceContext, CreateBitmapKeepsItsDepthAndNoPixelsIsTheStockBitmap)
{
    HDC fresh = CreateCompatibleDC(nullptr);
    const HGDIOBJ stock = GetCurrentObject(fresh, OBJ_BITMAP);
    ASSERT_NE(stock, nullptr);
    struct Case {
        int width, height;
        UINT planes, bpp;
        bool made;
        bool is_stock;
        LONG width_bytes;
        WORD bits;
    };
    const Case cases[] = {
        { 4, 3, 1, 16, true, false, 8, 16 },
        { 5, 2, 1, 24, true, false, 16, 24 },
        { 3, 1, 1, 32, true, false, 12, 32 },
        { 9, 1, 1, 1, true, false, 2, 1 },
        { 0, 0, 1, 32, true, true, 2, 1 },
        { 0, 7, 1, 24, true, true, 2, 1 },
        { 6, 0, 1, 1, true, true, 2, 1 },
        { -1, 2, 1, 32, false, false, 0, 0 },
        { 2, 2, 2, 32, false, false, 0, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " x " << c.bpp << ", planes " << c.planes);
        SetLastError(0);
        HBITMAP bitmap = CreateBitmap(c.width, c.height, c.planes, c.bpp, nullptr);
        if (!c.made) {
            EXPECT_EQ(bitmap, nullptr);
            EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
            continue;
        }
        ASSERT_NE(bitmap, nullptr);
        EXPECT_EQ(bitmap == stock, c.is_stock);
        BITMAP info {};
        ASSERT_EQ(GetObjectW(bitmap, sizeof info, &info), int(sizeof info));
        EXPECT_EQ(info.bmBitsPixel, c.bits);
        EXPECT_EQ(info.bmWidthBytes, c.width_bytes);
        if (c.is_stock) {
            EXPECT_EQ(info.bmWidth, 1);
            EXPECT_EQ(info.bmHeight, 1);
        }
        // Selected into a new memory DC, it hands back the stock bitmap that DC held.
        HDC dc = CreateCompatibleDC(nullptr);
        EXPECT_EQ(SelectObject(dc, bitmap), stock);
        DeleteDC(dc);
        EXPECT_TRUE(DeleteObject(bitmap));
    }
    BITMAP still {};
    EXPECT_EQ(GetObjectW(stock, sizeof still, &still), int(sizeof still)) << "the stock bitmap is never deleted";
    DeleteDC(fresh);
}

// SetTextColor and SetBkColor keep the value given, palette flags and all; drawing takes its colour.
TEST(GdiDeviceContext, TextAndBackgroundColoursKeepTheValueGiven)
{
    const COLORREF values[] = { RGB(1, 2, 3), 0x01000005, 0x02102030, 0x00FFFFFF };
    GdiCanvas canvas(4, 1);
    for (COLORREF v : values) {
        SCOPED_TRACE(v);
        const COLORREF text_before = GetTextColor(canvas.dc());
        const COLORREF bk_before = GetBkColor(canvas.dc());
        EXPECT_EQ(SetTextColor(canvas.dc(), v), text_before);
        EXPECT_EQ(SetBkColor(canvas.dc(), v), bk_before);
        EXPECT_EQ(GetTextColor(canvas.dc()), v);
        EXPECT_EQ(GetBkColor(canvas.dc()), v);
    }
    SetBkColor(canvas.dc(), 0x02102030);
    RECT all { 0, 0, 4, 1 };
    ASSERT_TRUE(ExtTextOutW(canvas.dc(), 0, 0, ETO_OPAQUE, &all, u"", 0, nullptr));
    EXPECT_EQ(canvas.at(2, 0), RGB(0x30, 0x20, 0x10));
}

// A section described by the 12-byte core header, three-byte colour table and all.
TEST(GdiDeviceContext, DibSectionFromACoreHeader)
{
    struct Case {
        WORD width, height, bpp;
        COLORREF zero, one; // what a 0 and a 1 bit show, for one bit per pixel
    };
    const Case cases[] = {
        { 3, 2, 32, 0, 0 },
        { 5, 4, 24, 0, 0 },
        { 9, 2, 1, RGB(200, 0, 0), RGB(0, 0, 150) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bpp);
        struct {
            BITMAPCOREHEADER header;
            RGBTRIPLE colours[2];
        } core {};
        core.header.bcSize = sizeof(BITMAPCOREHEADER);
        core.header.bcWidth = c.width;
        core.header.bcHeight = c.height;
        core.header.bcPlanes = 1;
        core.header.bcBitCount = c.bpp;
        auto triple = [](COLORREF v) { return RGBTRIPLE { BYTE(v >> 16), BYTE(v >> 8), BYTE(v) }; };
        core.colours[0] = triple(c.zero);
        core.colours[1] = triple(c.one);
        void* bits = nullptr;
        HBITMAP section = CreateDIBSection(nullptr, reinterpret_cast<const BITMAPINFO*>(&core), DIB_RGB_COLORS, &bits, nullptr, 0);
        ASSERT_NE(section, nullptr);
        ASSERT_NE(bits, nullptr);
        DIBSECTION info {};
        ASSERT_EQ(GetObjectW(section, sizeof info, &info), int(sizeof info));
        EXPECT_EQ(info.dsBm.bmWidth, c.width);
        EXPECT_EQ(info.dsBm.bmHeight, c.height);
        EXPECT_EQ(info.dsBm.bmBitsPixel, c.bpp);
        EXPECT_EQ(info.dsBmih.biHeight, LONG(c.height)) << "bottom-up, as a core header always is";
        if (c.bpp == 1) {
            // The bottom row in memory is the picture's last: its first pixel set, the next clear.
            static_cast<BYTE*>(bits)[0] = 0x80;
            HDC dc = CreateCompatibleDC(nullptr);
            HGDIOBJ old = SelectObject(dc, section);
            GdiCanvas canvas(2, 1);
            ASSERT_TRUE(BitBlt(canvas.dc(), 0, 0, 2, 1, dc, 0, c.height - 1, SRCCOPY));
            EXPECT_EQ(canvas.at(0, 0), c.one);
            EXPECT_EQ(canvas.at(1, 0), c.zero);
            SelectObject(dc, old);
            DeleteDC(dc);
        }
        EXPECT_TRUE(DeleteObject(section));
    }
}

TEST(GdiDeviceContext, ObjectDeletedWhileSelectedStaysDrawableUntilDeselected)
{
    GdiCanvas canvas(4, 4);
    HBRUSH brush = CreateSolidBrush(RGB(0, 255, 0));
    HGDIOBJ old = SelectObject(canvas.dc(), brush);
    EXPECT_TRUE(DeleteObject(brush));
    SelectObject(canvas.dc(), GetStockObject(NULL_PEN));
    Rectangle(canvas.dc(), 0, 0, 3, 3);
    EXPECT_EQ(canvas.at(0, 0), RGB(0, 255, 0));
    SelectObject(canvas.dc(), old);
}

TEST(GdiDeviceContext, DibSectionDescribesItsLayout)
{
    GdiCanvas canvas(5, 3, 24);
    DIBSECTION ds {};
    ASSERT_EQ(GetObjectW(canvas.bitmap(), sizeof(ds), &ds), static_cast<int>(sizeof(ds)));
    EXPECT_EQ(ds.dsBm.bmWidthBytes, 16); // 5 * 3 bytes padded to 4
    EXPECT_EQ(ds.dsBm.bmBitsPixel, 24);
    EXPECT_EQ(ds.dsBm.bmBits, canvas.bits());
    EXPECT_EQ(ds.dsBmih.biHeight, 3);
    BITMAP bm {};
    ASSERT_EQ(GetObjectW(canvas.bitmap(), sizeof(bm), &bm), static_cast<int>(sizeof(bm)));
    EXPECT_EQ(bm.bmWidth, 5);
}

// A section's pixels start on a line of the cache, as the device's start on a page, whatever its
// size and depth.
TEST(GdiDeviceContext, DibSectionBitsStartOnACacheLine)
{
    struct Case {
        int width, height, bpp;
    };
    for (Case c : { Case { 1, 1, 1 }, Case { 5, 3, 24 }, Case { 17, 9, 32 }, Case { 240, 320, 32 } }) {
        GdiCanvas canvas(c.width, c.height, c.bpp);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(canvas.bits()) % 64, 0u) << c.width << " x " << c.height << " x " << c.bpp;
    }
}

// Drawing lands in the section's own bytes at once: bottom-up rows, B G R order, 1-bit rows MSB first.
TEST(GdiDeviceContext, DrawingIsVisibleInTheBitsAtOnce)
{
    GdiCanvas colour(5, 3, 24);
    RECT r { 1, 0, 2, 1 };
    HBRUSH brush = CreateSolidBrush(RGB(0x11, 0x22, 0x33));
    FillRect(colour.dc(), &r, brush);
    const unsigned char* top_row = colour.bits() + 2 * colour.stride();
    EXPECT_EQ(top_row[3], 0x33);
    EXPECT_EQ(top_row[4], 0x22);
    EXPECT_EQ(top_row[5], 0x11);
    EXPECT_EQ(top_row[0], 0xFF);
    // The padding bytes are untouched.
    EXPECT_EQ(top_row[15], 0);
    // The program's own writes are seen by GDI.
    colour.bits()[0] = 0x44;
    colour.bits()[1] = 0x55;
    colour.bits()[2] = 0x66;
    EXPECT_EQ(GetPixel(colour.dc(), 0, 2), RGB(0x66, 0x55, 0x44));
    DeleteObject(brush);

    GdiCanvas mono(10, 2, 1);
    EXPECT_EQ(mono.bits()[0], 0xFF);
    HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    RECT m { 0, 0, 3, 1 };
    FillRect(mono.dc(), &m, black);
    EXPECT_EQ(mono.bits()[mono.stride()], 0x1F);
    EXPECT_EQ(mono.bits()[0], 0xFF);
    // Colours are stored as the nearer table entry.
    SetPixel(mono.dc(), 9, 1, RGB(200, 200, 200));
    SetPixel(mono.dc(), 8, 1, RGB(40, 40, 40));
    EXPECT_EQ(mono.at(9, 1), RGB(255, 255, 255));
    EXPECT_EQ(mono.at(8, 1), RGB(0, 0, 0));
}

TEST(GdiDeviceContext, DeviceCapsFollowTheScreen)
{
    testdevice::ScreenScope screen(480, 640, 192, u"PocketPC");
    HDC dc = CreateCompatibleDC(nullptr);
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), 192);
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 192);
    EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 480);
    EXPECT_EQ(GetDeviceCaps(dc, VERTRES), 640);
    EXPECT_EQ(GetDeviceCaps(dc, BITSPIXEL), 32);
    DeleteDC(dc);
}

TEST(GdiDeviceContext, SurfaceDCDrawsAtItsOriginInsideItsVisibleRegion)
{
    std::vector<uint32_t> pixels(20 * 10, 0);
    platform::gdi::Surface surface { pixels.data(), 20, 10, 20 };
    platform::gdi::Region visible(RECT { 5, 2, 15, 8 });
    visible.subtract(RECT { 8, 2, 10, 8 }); // a sibling window covers columns 8 and 9
    HDC dc = platform::gdi::CreateSurfaceDC(surface, POINT { 5, 2 }, visible);
    HBRUSH brush = CreateSolidBrush(RGB(255, 0, 0));
    RECT all { -100, -100, 100, 100 };
    FillRect(dc, &all, brush);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x) {
            bool inside = x >= 5 && x < 15 && y >= 2 && y < 8 && !(x == 8 || x == 9);
            ASSERT_EQ(pixels[static_cast<size_t>(y * 20 + x)], inside ? 0xFF0000u : 0u) << x << "," << y;
        }
    // Logical (0, 0) is the origin.
    SetPixel(dc, 0, 0, RGB(0, 0, 255));
    EXPECT_EQ(pixels[2 * 20 + 5], 0x0000FFu);
    RECT hidden { 3, 0, 5, 6 };
    RECT shown { 0, 0, 1, 1 };
    EXPECT_FALSE(RectVisible(dc, &hidden));
    EXPECT_TRUE(RectVisible(dc, &shown));
    RECT box {};
    EXPECT_EQ(GetClipBox(dc, &box), COMPLEXREGION);
    EXPECT_EQ(box.left, 0);
    EXPECT_EQ(box.right, 10);
    DeleteObject(brush);
    platform::gdi::DestroySurfaceDC(dc);
}

TEST(GdiDeviceContext, SaveAndRestoreBringBackStateAndClip)
{
    GdiCanvas canvas(8, 4);
    int level = SaveDC(canvas.dc());
    EXPECT_EQ(level, 1);
    SetTextColor(canvas.dc(), RGB(1, 1, 1));
    IntersectClipRect(canvas.dc(), 0, 0, 2, 2);
    RECT outside { 4, 0, 6, 2 };
    EXPECT_FALSE(RectVisible(canvas.dc(), &outside));
    EXPECT_TRUE(RestoreDC(canvas.dc(), -1));
    EXPECT_EQ(GetTextColor(canvas.dc()), RGB(0, 0, 0));
    EXPECT_TRUE(RectVisible(canvas.dc(), &outside));
    EXPECT_FALSE(RestoreDC(canvas.dc(), 1));
}

TEST(GdiDeviceContext, ClipRegionsCombine)
{
    GdiCanvas canvas(8, 2);
    HRGN a = CreateRectRgn(0, 0, 4, 2);
    HRGN b = CreateRectRgn(2, 0, 8, 2);
    HRGN x = CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(CombineRgn(x, a, b, RGN_XOR), COMPLEXREGION);
    EXPECT_EQ(SelectClipRgn(canvas.dc(), x), COMPLEXREGION);
    DeleteObject(x);
    canvas.clear(RGB(0, 0, 0));
    EXPECT_EQ(canvas.art({ { RGB(0, 0, 0), '#' }, { RGB(255, 255, 255), '.' } }), Picture({ "##..####", "##..####" }));
    EXPECT_EQ(SelectClipRgn(canvas.dc(), nullptr), SIMPLEREGION);
    DeleteObject(a);
    DeleteObject(b);
}

TEST(GdiDeviceContext, CompatibleBitmapOfAFreshMemoryDCIsMonochrome)
{
    HDC screen = CreateCompatibleDC(nullptr);
    HBITMAP mono = CreateCompatibleBitmap(screen, 4, 4);
    BITMAP bm {};
    GetObjectW(mono, sizeof(bm), &bm);
    EXPECT_EQ(bm.bmBitsPixel, 1);
    HBITMAP colour = CreateBitmap(4, 4, 1, 32, nullptr);
    SelectObject(screen, colour);
    HBITMAP compatible = CreateCompatibleBitmap(screen, 4, 4);
    GetObjectW(compatible, sizeof(bm), &bm);
    EXPECT_EQ(bm.bmBitsPixel, 32);
    DeleteDC(screen);
    DeleteObject(mono);
    DeleteObject(colour);
    DeleteObject(compatible);
}

TEST(GdiDeviceContext, GradientRunsFromTheFirstColourToJustShortOfTheSecond)
{
    GdiCanvas canvas(2, 4);
    TRIVERTEX v[2] = { { 0, 0, 0x0000, 0x0000, 0xFF00, 0 }, { 2, 4, 0xFF00, 0x0000, 0x0000, 0 } };
    GRADIENT_RECT g { 0, 1 };
    ASSERT_TRUE(GradientFill(canvas.dc(), v, 2, &g, 1, GRADIENT_FILL_RECT_V));
    EXPECT_EQ(canvas.at(0, 0), RGB(0, 0, 255));
    EXPECT_EQ(canvas.at(1, 1), RGB(63, 0, 191));
    EXPECT_EQ(canvas.at(0, 2), RGB(127, 0, 127));
    EXPECT_EQ(canvas.at(0, 3), RGB(191, 0, 63));
    ASSERT_TRUE(GradientFill(canvas.dc(), v, 2, &g, 1, GRADIENT_FILL_RECT_H));
    EXPECT_EQ(canvas.at(0, 3), RGB(0, 0, 255));
    EXPECT_EQ(canvas.at(1, 0), RGB(127, 0, 127));
}

}
