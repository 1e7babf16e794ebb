// Blits: raster operations, monochrome conversions, stretching, colour keys and alpha.
#include "GdiCanvas.h"

#include "gdi/PictureCodec.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

struct RopCase {
    const char* name;
    DWORD rop;
    uint32_t (*expected)(uint32_t p, uint32_t s, uint32_t d);
};

class RasterOps : public testing::TestWithParam<RopCase> { };

TEST_P(RasterOps, CombinePatternSourceAndDestination)
{
    const auto& c = GetParam();
    const COLORREF s = RGB(0xF0, 0xCC, 0xAA), d = RGB(0x3C, 0x5A, 0x0F), p = RGB(0x66, 0x99, 0xE1);
    for (int bpp : { 24, 32 }) {
        GdiCanvas src(2, 1, bpp), dst(2, 1, bpp);
        src.clear(s);
        dst.clear(d);
        HBRUSH brush = CreateSolidBrush(p);
        HGDIOBJ old = SelectObject(dst.dc(), brush);
        ASSERT_TRUE(BitBlt(dst.dc(), 0, 0, 2, 1, src.dc(), 0, 0, c.rop));
        SelectObject(dst.dc(), old);
        DeleteObject(brush);
        EXPECT_EQ(dst.at(1, 0), c.expected(p, s, d) & 0xFFFFFF) << bpp;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, RasterOps, testing::Values(
    RopCase { "SRCCOPY", SRCCOPY, [](uint32_t, uint32_t s, uint32_t) { return s; } },
    RopCase { "SRCPAINT", SRCPAINT, [](uint32_t, uint32_t s, uint32_t d) { return s | d; } },
    RopCase { "SRCAND", SRCAND, [](uint32_t, uint32_t s, uint32_t d) { return s & d; } },
    RopCase { "SRCINVERT", SRCINVERT, [](uint32_t, uint32_t s, uint32_t d) { return s ^ d; } },
    RopCase { "SRCERASE", SRCERASE, [](uint32_t, uint32_t s, uint32_t d) { return s & ~d; } },
    RopCase { "NOTSRCCOPY", NOTSRCCOPY, [](uint32_t, uint32_t s, uint32_t) { return ~s; } },
    RopCase { "NOTSRCERASE", NOTSRCERASE, [](uint32_t, uint32_t s, uint32_t d) { return ~(s | d); } },
    RopCase { "MERGECOPY", MERGECOPY, [](uint32_t p, uint32_t s, uint32_t) { return p & s; } },
    RopCase { "MERGEPAINT", MERGEPAINT, [](uint32_t, uint32_t s, uint32_t d) { return ~s | d; } },
    RopCase { "PATCOPY", PATCOPY, [](uint32_t p, uint32_t, uint32_t) { return p; } },
    RopCase { "PATPAINT", PATPAINT, [](uint32_t p, uint32_t s, uint32_t d) { return p | ~s | d; } },
    RopCase { "PATINVERT", PATINVERT, [](uint32_t p, uint32_t, uint32_t d) { return p ^ d; } },
    RopCase { "DSTINVERT", DSTINVERT, [](uint32_t, uint32_t, uint32_t d) { return ~d; } },
    RopCase { "BLACKNESS", BLACKNESS, [](uint32_t, uint32_t, uint32_t) { return 0u; } },
    RopCase { "WHITENESS", WHITENESS, [](uint32_t, uint32_t, uint32_t) { return ~0u; } }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(GdiBlit, PatBltUsesTheSelectedBrush)
{
    GdiCanvas canvas(4, 2);
    HBRUSH brush = CreateSolidBrush(RGB(9, 8, 7));
    HGDIOBJ old = SelectObject(canvas.dc(), brush);
    ASSERT_TRUE(PatBlt(canvas.dc(), 1, 0, 2, 1, PATCOPY));
    EXPECT_EQ(canvas.art({ { RGB(9, 8, 7), 'o' }, { RGB(255, 255, 255), '.' } }), Picture({ ".oo.", "...." }));
    ASSERT_TRUE(PatBlt(canvas.dc(), 0, 1, 4, 1, BLACKNESS));
    EXPECT_EQ(canvas.at(3, 1), RGB(0, 0, 0));
    EXPECT_FALSE(PatBlt(canvas.dc(), 0, 0, 1, 1, SRCCOPY));
    SelectObject(canvas.dc(), old);
    DeleteObject(brush);
}

TEST(GdiBlit, ColourToMonochromeMapsTheBackgroundColourToWhite)
{
    GdiCanvas src(4, 1, 32);
    src.clear(RGB(255, 0, 255));
    SetPixel(src.dc(), 1, 0, RGB(10, 10, 10));
    SetPixel(src.dc(), 2, 0, RGB(250, 250, 250));
    GdiCanvas mask(4, 1, 1);
    SetBkColor(src.dc(), RGB(255, 0, 255));
    ASSERT_TRUE(BitBlt(mask.dc(), 0, 0, 4, 1, src.dc(), 0, 0, SRCCOPY));
    EXPECT_EQ(mask.art({ { RGB(255, 255, 255), '1' }, { RGB(0, 0, 0), '0' } }), Picture({ "1001" }));
}

TEST(GdiBlit, MonochromeDeviceBitmapTakesTextAndBackgroundColours)
{
    const BYTE bits[] = { 0xA0, 0x00 }; // 1 0 1 0, word-aligned row
    HBITMAP mono = CreateBitmap(4, 1, 1, 1, bits);
    HDC src = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(src, mono);
    GdiCanvas dst(4, 1);
    SetTextColor(dst.dc(), RGB(255, 0, 0));
    SetBkColor(dst.dc(), RGB(0, 0, 255));
    ASSERT_TRUE(BitBlt(dst.dc(), 0, 0, 4, 1, src, 0, 0, SRCCOPY));
    EXPECT_EQ(dst.art({ { RGB(255, 0, 0), 't' }, { RGB(0, 0, 255), 'b' } }), Picture({ "btbt" }));
    SelectObject(src, old);
    DeleteDC(src);
    DeleteObject(mono);
}

TEST(GdiBlit, OverlappingCopyWithinOneBitmap)
{
    GdiCanvas canvas(6, 1);
    for (int x = 0; x < 6; ++x)
        SetPixel(canvas.dc(), x, 0, RGB(x, 0, 0));
    ASSERT_TRUE(BitBlt(canvas.dc(), 2, 0, 4, 1, canvas.dc(), 0, 0, SRCCOPY));
    for (int x = 0; x < 6; ++x)
        EXPECT_EQ(GetRValue(canvas.at(x, 0)), x < 2 ? x : x - 2) << x;
}

TEST(GdiBlit, StretchByWholeFactorsAndByHalf)
{
    GdiCanvas src(2, 2);
    SetPixel(src.dc(), 0, 0, RGB(255, 0, 0));
    SetPixel(src.dc(), 1, 1, RGB(0, 0, 255));
    GdiCanvas big(4, 4);
    ASSERT_TRUE(StretchBlt(big.dc(), 0, 0, 4, 4, src.dc(), 0, 0, 2, 2, SRCCOPY));
    const std::map<COLORREF, char> legend { { RGB(255, 0, 0), 'r' }, { RGB(0, 0, 255), 'b' }, { RGB(255, 255, 255), '.' } };
    EXPECT_EQ(big.art(legend), Picture({ "rr..", "rr..", "..bb", "..bb" }));
    GdiCanvas small(1, 1);
    ASSERT_TRUE(StretchBlt(small.dc(), 0, 0, 1, 1, big.dc(), 0, 0, 4, 4, SRCCOPY));
    EXPECT_EQ(small.art(legend), Picture({ "r" }));
}

TEST(GdiBlit, TransparentBlitSkipsExactlyTheKeyColour)
{
    GdiCanvas src(3, 1);
    SetPixel(src.dc(), 0, 0, RGB(255, 0, 255));
    SetPixel(src.dc(), 1, 0, RGB(254, 0, 255));
    SetPixel(src.dc(), 2, 0, RGB(0, 255, 0));
    GdiCanvas dst(3, 1);
    dst.clear(RGB(0, 0, 0));
    ASSERT_TRUE(TransparentImage(dst.dc(), 0, 0, 3, 1, src.dc(), 0, 0, 3, 1, RGB(255, 0, 255)));
    EXPECT_EQ(dst.at(0, 0), RGB(0, 0, 0));
    EXPECT_EQ(dst.at(1, 0), RGB(254, 0, 255));
    EXPECT_EQ(dst.at(2, 0), RGB(0, 255, 0));
    // A bitmap works as the source too.
    dst.clear(RGB(0, 0, 0));
    ASSERT_TRUE(TransparentImage(dst.dc(), 0, 0, 3, 1, src.bitmap(), 0, 0, 3, 1, RGB(0, 255, 0)));
    EXPECT_EQ(dst.at(0, 0), RGB(255, 0, 255));
    EXPECT_EQ(dst.at(2, 0), RGB(0, 0, 0));
}

TEST(GdiBlit, AlphaBlendUsesPremultipliedPerPixelAlpha)
{
    GdiCanvas src(3, 1, 32, false);
    auto* px = reinterpret_cast<uint32_t*>(src.bits());
    px[0] = 0xFF00FF00; // opaque green
    px[1] = 0x80008000; // half-covered green, premultiplied
    px[2] = 0x00000000; // fully transparent
    GdiCanvas dst(3, 1, 24);
    dst.clear(RGB(200, 0, 0));
    BLENDFUNCTION blend { AC_SRC_OVER, 0, 255, AC_SRC_ALPHA };
    ASSERT_TRUE(AlphaBlend(dst.dc(), 0, 0, 3, 1, src.dc(), 0, 0, 3, 1, blend));
    EXPECT_EQ(dst.at(0, 0), RGB(0, 255, 0));
    EXPECT_EQ(dst.at(1, 0), RGB(100, 128, 0));
    EXPECT_EQ(dst.at(2, 0), RGB(200, 0, 0));
    BLENDFUNCTION constant { AC_SRC_OVER, 0, 128, 0 };
    dst.clear(RGB(200, 0, 0));
    ASSERT_TRUE(AlphaBlend(dst.dc(), 0, 0, 1, 1, src.dc(), 0, 0, 1, 1, constant));
    EXPECT_EQ(dst.at(0, 0), RGB(100, 128, 0));
}

TEST(GdiBlit, DIBitsRoundTripBetweenFormats)
{
    GdiCanvas canvas(5, 3, 32);
    SetPixel(canvas.dc(), 0, 0, RGB(1, 2, 3));
    SetPixel(canvas.dc(), 4, 2, RGB(4, 5, 6));
    BITMAPINFO info {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    ASSERT_EQ(GetDIBits(canvas.dc(), canvas.bitmap(), 0, 3, nullptr, &info, DIB_RGB_COLORS), 3);
    EXPECT_EQ(info.bmiHeader.biWidth, 5);
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    std::vector<BYTE> bits(16 * 3);
    ASSERT_EQ(GetDIBits(canvas.dc(), canvas.bitmap(), 0, 3, bits.data(), &info, DIB_RGB_COLORS), 3);
    // Bottom-up: the last stored row is the top one.
    EXPECT_EQ(bits[2 * 16 + 0], 3);
    EXPECT_EQ(bits[2 * 16 + 2], 1);
    EXPECT_EQ(bits[4 * 3 + 0], 6);
    bits[2 * 16 + 0] = 9;
    HBITMAP other = CreateBitmap(5, 3, 1, 32, nullptr);
    ASSERT_EQ(SetDIBits(canvas.dc(), other, 0, 3, bits.data(), &info, DIB_RGB_COLORS), 3);
    HDC dc = CreateCompatibleDC(nullptr);
    SelectObject(dc, other);
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(1, 2, 9));
    EXPECT_EQ(GetPixel(dc, 4, 2), RGB(4, 5, 6));
    DeleteDC(dc);
    DeleteObject(other);
}

}

namespace {

// Only the part of a blit that the source covers is copied.
TEST(GdiBlit, SourceOutsideItsBitmapLeavesTheDestinationAlone)
{
    GdiCanvas src(4, 4), dst(6, 6);
    src.clear(RGB(255, 0, 0));
    dst.clear(RGB(0, 0, 255));
    for (DWORD rop : { SRCCOPY, SRCAND }) {
        ASSERT_TRUE(BitBlt(dst.dc(), 0, 0, 6, 6, src.dc(), -1, 2, rop));
        const std::map<COLORREF, char> legend { { RGB(255, 0, 0), 'r' }, { RGB(0, 0, 255), 'b' }, { RGB(0, 0, 0), 'k' } };
        std::string expected = rop == SRCCOPY ? Picture({ "brrrrb", "brrrrb", "bbbbbb", "bbbbbb", "bbbbbb", "bbbbbb" })
                                              : Picture({ "bkkkkb", "bkkkkb", "bbbbbb", "bbbbbb", "bbbbbb", "bbbbbb" });
        EXPECT_EQ(dst.art(legend), expected);
        dst.clear(RGB(0, 0, 255));
    }
}

}

namespace {

// 32-bit pixels need not sit at an aligned address: a picture file's pixels start wherever its
// offset says, and a caller's packed DIB is wherever the caller keeps it.
TEST(GdiBlit, ThirtyTwoBitPixelsAtAnyAddress)
{
    const uint8_t pixels[8] = { 0x33, 0x22, 0x11, 0, 0x66, 0x55, 0x44, 0 }; // 2x1, blue first
    for (size_t shift : { 1, 2, 3 }) {
        SCOPED_TRACE(shift);
        std::vector<uint8_t> file(54 + shift + sizeof pixels);
        BITMAPFILEHEADER fh { 0x4D42, static_cast<DWORD>(file.size()), 0, 0, static_cast<DWORD>(54 + shift) };
        BITMAPINFOHEADER ih { 40, 2, -1, 1, 32, BI_RGB, 8, 0, 0, 0, 0 };
        std::memcpy(file.data(), &fh, 14);
        std::memcpy(file.data() + 14, &ih, 40);
        std::memcpy(file.data() + 54 + shift, pixels, sizeof pixels);
        auto picture = platform::gdi::DecodePicture(file.data(), file.size());
        ASSERT_TRUE(picture);
        EXPECT_EQ(picture->argb, (std::vector<uint32_t> { 0xFF112233, 0xFF445566 }));

        std::vector<uint8_t> memory(16 + shift);
        uint8_t* bits = memory.data() + 8 + shift;
        std::memcpy(bits, pixels, sizeof pixels);
        BITMAPINFO info {};
        info.bmiHeader = ih;
        GdiCanvas canvas(3, 1, 32);
        ASSERT_EQ(SetDIBitsToDevice(canvas.dc(), 1, 0, 2, 1, 0, 0, 0, 1, bits, &info, DIB_RGB_COLORS), 1);
        EXPECT_EQ(canvas.at(1, 0), RGB(0x11, 0x22, 0x33));
        EXPECT_EQ(canvas.at(2, 0), RGB(0x44, 0x55, 0x66));

        std::fill(bits, bits + sizeof pixels, 0);
        info.bmiHeader.biWidth = 3;
        std::vector<uint8_t> wide(12 + shift + 8);
        uint8_t* out = wide.data() + 8 + shift;
        ASSERT_EQ(GetDIBits(canvas.dc(), canvas.bitmap(), 0, 1, out, &info, DIB_RGB_COLORS), 1);
        EXPECT_EQ(std::vector<uint8_t>(out + 4, out + 12), std::vector<uint8_t>(pixels, pixels + 8));
        ASSERT_EQ(SetDIBits(canvas.dc(), canvas.bitmap(), 0, 1, out, &info, DIB_RGB_COLORS), 1);
        EXPECT_EQ(canvas.at(2, 0), RGB(0x44, 0x55, 0x66));
    }
}

}
