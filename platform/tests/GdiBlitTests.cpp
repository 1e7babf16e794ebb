// Blits: raster operations, monochrome conversions, stretching, colour keys, alpha and icons over rows of any length.
#include "GdiCanvas.h"

#include "gdi/PictureCodec.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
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

// Whole rows through the wide pixel operations: raster operations, colour keys, alpha blends and
// icons take several pixels at a time and the rest one by one, so rows of every length from every
// start column must give each pixel exactly what the one-pixel rule gives it, and leave the
// pixels beside the row alone.
constexpr int kRow = 24;

// Pixels with every byte varying, alpha included.
void Vary(uint32_t* pixels, uint32_t seed)
{
    for (int i = 0; i < kRow; ++i)
        pixels[i] = (static_cast<uint32_t>(i) * 40503u + seed) * 2654435761u;
}

uint32_t* PixelsOf(GdiCanvas& canvas)
{
    return reinterpret_cast<uint32_t*>(canvas.bits());
}

uint32_t Scale(uint32_t x)
{
    return (x + 127) / 255;
}

// Every row of `width` pixels from `start` (the source from `source_start`): `draw` changes the
// destination, `expected` gives one pixel from its source and former destination pixel.
void ForEveryRow(const std::function<void(GdiCanvas& dst, int start, int width, int source_start)>& draw,
                 const std::function<uint32_t(uint32_t s, uint32_t d, int column)>& expected, uint32_t* source)
{
    GdiCanvas dst(kRow, 1, 32, false);
    uint32_t* d = PixelsOf(dst);
    for (int start = 0; start < 4; ++start) {
        for (int width = 1; start + width <= kRow - 3; ++width) {
            const int source_start = 3 - start;
            Vary(d, static_cast<uint32_t>(start * 100 + width));
            std::vector<uint32_t> before(d, d + kRow);
            draw(dst, start, width, source_start);
            for (int x = 0; x < kRow; ++x) {
                const bool inside = x >= start && x < start + width;
                const int column = x - start + source_start;
                const uint32_t want = inside ? expected(source ? source[column] : 0, before[static_cast<size_t>(x)], column - source_start)
                                             : before[static_cast<size_t>(x)];
                ASSERT_EQ(d[x], want) << "start " << start << " width " << width << " column " << x;
            }
        }
    }
}

TEST_P(RasterOps, EveryPixelOfRowsOfAnyLengthAndStart)
{
    const auto& c = GetParam();
    const uint32_t pattern = 0x006699E1;
    GdiCanvas src(kRow, 1, 32, false);
    Vary(PixelsOf(src), 7);
    ForEveryRow(
        [&](GdiCanvas& dst, int start, int width, int source_start) {
            HBRUSH brush = CreateSolidBrush(RGB(0x66, 0x99, 0xE1));
            HGDIOBJ old = SelectObject(dst.dc(), brush);
            ASSERT_TRUE(BitBlt(dst.dc(), start, 0, width, 1, src.dc(), source_start, 0, c.rop));
            SelectObject(dst.dc(), old);
            DeleteObject(brush);
        },
        // All 32 bits of a pixel go through the operation, its top byte as much as its colour.
        [&](uint32_t s, uint32_t d, int) { return c.expected(pattern, s, d); },
        PixelsOf(src));
}

// Without a source, PatBlt takes the same path.
TEST_P(RasterOps, PatternBlitsOfAnyLengthAndStart)
{
    const auto& c = GetParam();
    if (((c.rop >> 18) & 0x33) != ((c.rop >> 16) & 0x33)) {
        GdiCanvas dst(kRow, 1, 32, false);
        EXPECT_FALSE(PatBlt(dst.dc(), 0, 0, kRow, 1, c.rop)) << "an operation that reads a source has none here";
        return;
    }
    const uint32_t pattern = 0x006699E1;
    ForEveryRow(
        [&](GdiCanvas& dst, int start, int width, int) {
            HBRUSH brush = CreateSolidBrush(RGB(0x66, 0x99, 0xE1));
            HGDIOBJ old = SelectObject(dst.dc(), brush);
            ASSERT_TRUE(PatBlt(dst.dc(), start, 0, width, 1, c.rop));
            SelectObject(dst.dc(), old);
            DeleteObject(brush);
        },
        [&](uint32_t, uint32_t d, int) { return c.expected(pattern, 0, d); }, nullptr);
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
    RopCase { "WHITENESS", WHITENESS, [](uint32_t, uint32_t, uint32_t) { return ~0u; } },
    // The source chooses between pattern and destination: an operation with no name of its own.
    RopCase { "SourceChoosesPatternOrDestination", 0x00E20746, [](uint32_t p, uint32_t s, uint32_t d) { return (p & s) | (~s & d); } }),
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

// AlphaBlend reads its source rectangle whole or not at all: one reaching past the source
// bitmap on any side fails with ERROR_INVALID_PARAMETER and leaves the destination alone.
TEST(GdiBlit, AlphaBlendRefusesASourceRectangleOutsideItsBitmap)
{
    struct Case {
        const char* name;
        RECT from; // left, top, width, height
        bool blends;
    };
    const Case cases[] = {
        { "whole", { 0, 0, 4, 3 }, true },
        { "inner corner", { 3, 2, 1, 1 }, true },
        { "past the right", { 1, 0, 4, 3 }, false },
        { "past the bottom", { 0, 1, 4, 3 }, false },
        { "before the left", { -1, 0, 2, 2 }, false },
        { "above the top", { 0, -1, 2, 2 }, false },
        { "wholly outside", { 9, 9, 2, 2 }, false },
        { "stretched, past the right", { 2, 0, 4, 1 }, false },
    };
    GdiCanvas src(4, 3, 32, false);
    auto* px = reinterpret_cast<uint32_t*>(src.bits());
    for (int i = 0; i < 12; ++i)
        px[i] = 0xFF00FF00;
    const BLENDFUNCTION blend { AC_SRC_OVER, 0, 255, AC_SRC_ALPHA };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GdiCanvas dst(4, 3, 32);
        dst.clear(RGB(200, 0, 0));
        SetLastError(0);
        EXPECT_EQ(AlphaBlend(dst.dc(), 0, 0, 4, 3, src.dc(), c.from.left, c.from.top, c.from.right, c.from.bottom, blend),
                  c.blends);
        EXPECT_EQ(dst.at(0, 0), c.blends ? RGB(0, 255, 0) : RGB(200, 0, 0));
        EXPECT_EQ(dst.at(3, 2), c.blends ? RGB(0, 255, 0) : RGB(200, 0, 0));
        if (!c.blends) {
            EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
        }
    }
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

namespace {

TEST(WideBlits, ColourKeySkipsTheKeyWhateverItsAlpha)
{
    const uint32_t key = 0x00FF00FF;
    GdiCanvas src(kRow, 1, 32, false);
    uint32_t* s = PixelsOf(src);
    Vary(s, 11);
    for (int i = 0; i < kRow; i += 3)
        s[i] = key | (static_cast<uint32_t>(i) << 24);
    ForEveryRow(
        [&](GdiCanvas& dst, int start, int width, int source_start) {
            ASSERT_TRUE(TransparentImage(dst.dc(), start, 0, width, 1, src.dc(), source_start, 0, width, 1, RGB(255, 0, 255)));
        },
        [&](uint32_t sp, uint32_t d, int) { return (sp & 0xFFFFFF) == key ? d : sp & 0xFFFFFF; }, s);
}

struct BlendCase {
    const char* name;
    BYTE constant;
    bool per_pixel;
};

class WideAlphaBlend : public testing::TestWithParam<BlendCase> { };

// Each channel, alpha included: the source scaled by the constant, plus the destination scaled
// by what the source leaves, rounded, at most 255.
TEST_P(WideAlphaBlend, EveryChannelOfRowsOfAnyLengthAndStart)
{
    const auto& c = GetParam();
    GdiCanvas src(kRow, 1, 32, false);
    Vary(PixelsOf(src), 13);
    BLENDFUNCTION blend { AC_SRC_OVER, 0, c.constant, static_cast<BYTE>(c.per_pixel ? AC_SRC_ALPHA : 0) };
    ForEveryRow(
        [&](GdiCanvas& dst, int start, int width, int source_start) {
            ASSERT_TRUE(AlphaBlend(dst.dc(), start, 0, width, 1, src.dc(), source_start, 0, width, 1, blend));
        },
        [&](uint32_t s, uint32_t d, int) {
            const uint32_t left = 255 - (c.per_pixel ? Scale((s >> 24) * c.constant) : c.constant);
            uint32_t out = 0;
            for (int shift = 0; shift < 32; shift += 8) {
                uint32_t channel = Scale(((s >> shift) & 0xFF) * c.constant) + Scale(((d >> shift) & 0xFF) * left);
                out |= std::min<uint32_t>(255, channel) << shift;
            }
            return out;
        },
        PixelsOf(src));
}

INSTANTIATE_TEST_SUITE_P(Table, WideAlphaBlend, testing::Values(
    BlendCase { "ConstantOnly", 200, false },
    BlendCase { "ConstantOpaque", 255, false },
    BlendCase { "PerPixel", 255, true },
    BlendCase { "PerPixelFaded", 77, true }),
    [](const auto& info) { return std::string(info.param.name); });

// An icon of the row's width from 32-bit colour and a mask that keeps every third pixel.
HICON WideIcon(int width, const uint32_t* colour, bool alpha)
{
    GdiCanvas pixels(width, 1, 32, false);
    std::memcpy(pixels.bits(), colour, static_cast<size_t>(width) * 4);
    if (!alpha)
        for (int i = 0; i < width; ++i)
            PixelsOf(pixels)[i] &= 0xFFFFFF;
    std::vector<BYTE> mask_bits((static_cast<size_t>(width) + 15) / 16 * 2, 0);
    for (int i = 0; i < width; i += 3)
        mask_bits[static_cast<size_t>(i / 8)] |= static_cast<BYTE>(0x80 >> (i % 8));
    HBITMAP mask = CreateBitmap(width, 1, 1, 1, mask_bits.data());
    ICONINFO info { TRUE, 0, 0, mask, pixels.bitmap() };
    HICON icon = CreateIconIndirect(&info);
    DeleteObject(mask);
    return icon;
}

TEST(WideIcons, MaskedAndAlphaIconsOfAnyWidthAndStart)
{
    uint32_t colour[kRow];
    Vary(colour, 17);
    colour[0] |= 0xC0000000; // an icon of one pixel still has alpha
    colour[1] &= 0xFFFFFF;   // fully transparent in the alpha icon
    for (bool alpha : { false, true }) {
        SCOPED_TRACE(alpha ? "alpha" : "masked");
        ForEveryRow(
            [&](GdiCanvas& dst, int start, int width, int) {
                HICON icon = WideIcon(width, colour, alpha);
                ASSERT_NE(icon, nullptr);
                ASSERT_TRUE(DrawIconEx(dst.dc(), start, 0, icon, width, 1, 0, nullptr, DI_NORMAL));
                DestroyIcon(icon);
            },
            [&](uint32_t, uint32_t d, int column) {
                const uint32_t c = colour[column];
                if (!alpha)
                    return (d & (column % 3 == 0 ? 0xFFFFFFu : 0u)) ^ (c & 0xFFFFFF);
                const uint32_t a = c >> 24;
                if (a == 0)
                    return d;
                uint32_t out = 0;
                for (int shift = 0; shift < 24; shift += 8)
                    out |= Scale(((c >> shift) & 0xFF) * a + ((d >> shift) & 0xFF) * (255 - a)) << shift;
                return out;
            },
            nullptr);
    }
}

// Fills and the across gradient write whole rows; their pixels carry no alpha.
TEST(WideFills, FillsAndGradientsOfAnyLengthAndStart)
{
    ForEveryRow(
        [&](GdiCanvas& dst, int start, int width, int) {
            RECT r { start, 0, start + width, 1 };
            HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
            FillRect(dst.dc(), &r, brush);
            DeleteObject(brush);
        },
        [](uint32_t, uint32_t, int) { return 0x00010203u; }, nullptr);
    int gradient_width = 1;
    ForEveryRow(
        [&](GdiCanvas& dst, int start, int width, int) {
            TRIVERTEX vertices[2] = { { start, 0, 0x0000, 0x1000, 0xFF00, 0 }, { start + width, 1, 0xFF00, 0x1000, 0x0000, 0 } };
            GRADIENT_RECT mesh { 0, 1 };
            ASSERT_TRUE(GradientFill(dst.dc(), vertices, 2, &mesh, 1, GRADIENT_FILL_RECT_H));
            gradient_width = width;
        },
        [&](uint32_t, uint32_t, int column) {
            const uint32_t red = static_cast<uint32_t>((0xFF00LL * column / gradient_width) >> 8);
            const uint32_t blue = static_cast<uint32_t>((0xFF00 - 0xFF00LL * column / gradient_width) >> 8);
            return red << 16 | 0x10u << 8 | blue;
        },
        nullptr);
}

// Whole pictures, as a screen is drawn: where every row is whole and packed one after another in
// both bitmaps the rows run as one span, so each pixel must still get its own source pixel, rows
// outside the clip and bottom-up bitmaps must still take the row by row way, and agree with it.
struct PictureCase {
    const char* name;
    std::function<void(HDC dst, HDC src, int width, int height)> draw;
    std::function<uint32_t(uint32_t s, uint32_t d)> expected;
};

class WholePictures : public testing::TestWithParam<PictureCase> { };

TEST_P(WholePictures, EveryPixelPackedClippedOrBottomUp)
{
    constexpr int kHeight = 5;
    const auto& c = GetParam();
    auto pixel = [](GdiCanvas& canvas, bool bottom_up, int x, int y) -> uint32_t& {
        const int row = bottom_up ? kHeight - 1 - y : y;
        return PixelsOf(canvas)[row * kRow + x];
    };
    for (bool bottom_up : { false, true }) {
        for (bool clipped : { false, true }) {
            SCOPED_TRACE(std::string(bottom_up ? "bottom-up" : "top-down") + (clipped ? ", clipped" : ""));
            GdiCanvas src(kRow, kHeight, 32, bottom_up), dst(kRow, kHeight, 32, bottom_up);
            for (int y = 0; y < kHeight; ++y) {
                Vary(&pixel(src, bottom_up, 0, y), static_cast<uint32_t>(y * 7 + 1));
                Vary(&pixel(dst, bottom_up, 0, y), static_cast<uint32_t>(y * 5 + 2));
                // The colour key, with some alpha, on every third pixel.
                for (int x = y % 3; x < kRow; x += 3)
                    pixel(src, bottom_up, x, y) = 0x123456u | static_cast<uint32_t>(x) << 24;
            }
            std::vector<uint32_t> before(PixelsOf(dst), PixelsOf(dst) + kRow * kHeight);
            const RECT kept { 3, 1, kRow - 2, kHeight - 1 };
            if (clipped)
                IntersectClipRect(dst.dc(), kept.left, kept.top, kept.right, kept.bottom);
            c.draw(dst.dc(), src.dc(), kRow, kHeight);
            for (int y = 0; y < kHeight; ++y) {
                for (int x = 0; x < kRow; ++x) {
                    const int row = bottom_up ? kHeight - 1 - y : y;
                    const uint32_t d = before[static_cast<size_t>(row * kRow + x)];
                    const bool drawn = !clipped || (x >= kept.left && x < kept.right && y >= kept.top && y < kept.bottom);
                    ASSERT_EQ(pixel(dst, bottom_up, x, y), drawn ? c.expected(pixel(src, bottom_up, x, y), d) : d)
                        << "column " << x << " row " << y;
                }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Table, WholePictures, testing::Values(
    PictureCase { "SRCCOPY", [](HDC d, HDC s, int w, int h) { ASSERT_TRUE(BitBlt(d, 0, 0, w, h, s, 0, 0, SRCCOPY)); },
                  [](uint32_t s, uint32_t) { return s; } },
    PictureCase { "SRCAND", [](HDC d, HDC s, int w, int h) { ASSERT_TRUE(BitBlt(d, 0, 0, w, h, s, 0, 0, SRCAND)); },
                  [](uint32_t s, uint32_t d) { return s & d; } },
    PictureCase { "DSTINVERT", [](HDC d, HDC, int w, int h) { ASSERT_TRUE(PatBlt(d, 0, 0, w, h, DSTINVERT)); },
                  [](uint32_t, uint32_t d) { return ~d; } },
    PictureCase { "PATINVERT",
                  [](HDC d, HDC, int w, int h) {
                      HBRUSH brush = CreateSolidBrush(RGB(0x66, 0x99, 0xE1));
                      HGDIOBJ old = SelectObject(d, brush);
                      EXPECT_TRUE(PatBlt(d, 0, 0, w, h, PATINVERT));
                      SelectObject(d, old);
                      DeleteObject(brush);
                  },
                  [](uint32_t, uint32_t d) { return d ^ 0x6699E1u; } },
    PictureCase { "ColourKey",
                  [](HDC d, HDC s, int w, int h) {
                      ASSERT_TRUE(TransparentImage(d, 0, 0, w, h, s, 0, 0, w, h, RGB(0x12, 0x34, 0x56)));
                  },
                  [](uint32_t s, uint32_t d) { return (s & 0xFFFFFF) == 0x123456 ? d : s & 0xFFFFFF; } },
    PictureCase { "AlphaBlend",
                  [](HDC d, HDC s, int w, int h) {
                      ASSERT_TRUE(AlphaBlend(d, 0, 0, w, h, s, 0, 0, w, h, BLENDFUNCTION { AC_SRC_OVER, 0, 77, AC_SRC_ALPHA }));
                  },
                  [](uint32_t s, uint32_t d) {
                      const uint32_t left = 255 - Scale((s >> 24) * 77);
                      uint32_t out = 0;
                      for (int shift = 0; shift < 32; shift += 8)
                          out |= std::min<uint32_t>(255, Scale(((s >> shift) & 0xFF) * 77) + Scale(((d >> shift) & 0xFF) * left)) << shift;
                      return out;
                  } }),
    [](const auto& info) { return std::string(info.param.name); });

// Stretched rows take each destination column's source column, column * source width / width
// (mirrored from the right with a negative width), whether eight columns at a time or one.
TEST(WideBlits, StretchedRowsOfEveryWidthTakeTheirSourceColumns)
{
    GdiCanvas src(kRow, 1, 32, false);
    Vary(PixelsOf(src), 19);
    const uint32_t* s = PixelsOf(src);
    constexpr int kWidest = 3 * kRow + 5;
    GdiCanvas dst(kWidest, 1, 32, false);
    for (int source_width : { kRow, kRow - 5, 9 }) {
        for (int width = 1; width <= kWidest; ++width) {
            for (bool mirrored : { false, true }) {
                std::fill(PixelsOf(dst), PixelsOf(dst) + kWidest, 0u);
                const int x = mirrored ? width : 0;
                ASSERT_TRUE(StretchBlt(dst.dc(), x, 0, mirrored ? -width : width, 1, src.dc(), 0, 0, source_width, 1, SRCCOPY));
                for (int j = 0; j < kWidest; ++j) {
                    const int column = (mirrored ? width - 1 - j : j) * source_width / width;
                    ASSERT_EQ(PixelsOf(dst)[j], j < width ? s[column] : 0u)
                        << "source " << source_width << " width " << width << (mirrored ? " mirrored" : "") << " column " << j;
                }
            }
        }
    }
}

// Whole stretched pictures: each destination pixel inside the rectangle, the clip and the
// destination takes the source pixel under it (column * source width / width, from the far side
// when mirrored, and likewise for rows), whether rows are gathered, copied from the row above or
// clipped; the pixels around are left alone.
struct StretchCase {
    const char* name;
    RECT to;   // left, top, signed width, signed height
    RECT from; // likewise, in the source
};

class StretchedPictures : public testing::TestWithParam<StretchCase> { };

TEST_P(StretchedPictures, EveryPixelTakesTheSourcePixelUnderIt)
{
    constexpr int kSourceWidth = 17, kSourceHeight = 5, kWidth = kRow, kHeight = 17;
    const auto& c = GetParam();
    auto pixel = [](GdiCanvas& canvas, bool bottom_up, int width, int height, int x, int y) -> uint32_t& {
        return PixelsOf(canvas)[(bottom_up ? height - 1 - y : y) * width + x];
    };
    // Destination column or row j of `extent` (negative: mirrored) over `source_extent` from `start`.
    auto source_of = [](int j, int extent, int start, int source_extent) {
        const bool mirrored = (extent < 0) != (source_extent < 0);
        const int count = std::abs(extent), first = std::min(start, start + source_extent);
        return first + (mirrored ? count - 1 - j : j) * std::abs(source_extent) / count;
    };
    for (bool bottom_up : { false, true }) {
        for (bool clipped : { false, true }) {
            SCOPED_TRACE(std::string(bottom_up ? "bottom-up" : "top-down") + (clipped ? ", clipped" : ""));
            GdiCanvas src(kSourceWidth, kSourceHeight, 32, bottom_up), dst(kWidth, kHeight, 32, bottom_up);
            for (int y = 0; y < kSourceHeight; ++y)
                for (int x = 0; x < kSourceWidth; ++x)
                    pixel(src, bottom_up, kSourceWidth, kSourceHeight, x, y) = static_cast<uint32_t>(y * 16 + x + 1) * 0x010203u;
            for (int y = 0; y < kHeight; ++y)
                Vary(&pixel(dst, bottom_up, kWidth, kHeight, 0, y), static_cast<uint32_t>(y));
            std::vector<uint32_t> before(PixelsOf(dst), PixelsOf(dst) + kWidth * kHeight);
            const RECT kept { 3, 2, 20, 14 };
            if (clipped)
                IntersectClipRect(dst.dc(), kept.left, kept.top, kept.right, kept.bottom);
            ASSERT_TRUE(StretchBlt(dst.dc(), c.to.left, c.to.top, c.to.right, c.to.bottom, src.dc(), c.from.left, c.from.top, c.from.right,
                                   c.from.bottom, SRCCOPY));
            const int left = std::min(c.to.left, c.to.left + c.to.right), top = std::min(c.to.top, c.to.top + c.to.bottom);
            for (int y = 0; y < kHeight; ++y) {
                for (int x = 0; x < kWidth; ++x) {
                    const int j = x - left, k = y - top;
                    const int sx = source_of(j, c.to.right, c.from.left, c.from.right), sy = source_of(k, c.to.bottom, c.from.top, c.from.bottom);
                    const bool drawn = j >= 0 && j < std::abs(c.to.right) && k >= 0 && k < std::abs(c.to.bottom) && sx >= 0
                        && sx < kSourceWidth && sy >= 0 && sy < kSourceHeight
                        && (!clipped || (x >= kept.left && x < kept.right && y >= kept.top && y < kept.bottom));
                    const uint32_t d = before[static_cast<size_t>((bottom_up ? kHeight - 1 - y : y) * kWidth + x)];
                    ASSERT_EQ(pixel(dst, bottom_up, kWidth, kHeight, x, y), drawn ? pixel(src, bottom_up, kSourceWidth, kSourceHeight, sx, sy) : d)
                        << "column " << x << " row " << y;
                }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Table, StretchedPictures, testing::Values(
    StretchCase { "WholeFactors", { 1, 2, 14, 10 }, { 0, 0, 7, 5 } },
    StretchCase { "OddFactors", { 2, 1, 19, 13 }, { 1, 1, 5, 4 } },
    StretchCase { "WholeSourceRow", { 0, 1, 24, 9 }, { 0, 0, 17, 5 } },
    StretchCase { "TallerOnly", { 4, 0, 7, 16 }, { 0, 0, 7, 5 } },
    StretchCase { "Shrunk", { 3, 3, 4, 3 }, { 0, 0, 7, 5 } },
    StretchCase { "MirroredAcross", { 18, 1, -15, 10 }, { 0, 0, 7, 5 } },
    StretchCase { "MirroredDown", { 2, 15, 13, -12 }, { 0, 0, 7, 5 } },
    StretchCase { "PastTheDestination", { 15, 10, 14, 10 }, { 0, 0, 7, 5 } },
    StretchCase { "PastTheSource", { 0, 0, 20, 15 }, { -2, -1, 10, 7 } }),
    [](const auto& info) { return std::string(info.param.name); });

}

