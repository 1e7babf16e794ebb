// The span loops against the one-pixel rules for every operand: rows hold every channel value with
// every alpha, and go through the loops in pieces of one, four, eight and sixteen pixels, so the
// scalar loop and each width of the wide loops the processor has meet all of them.
#include "gdi/PixelSpans.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <vector>

namespace {

namespace spans = platform::gdi::spans;

constexpr int kPieces[] = { 1, 4, 8, 16 };

uint32_t Scale(uint32_t x)
{
    return (x + 127) / 255;
}

uint32_t Channel(uint32_t pixel, int shift)
{
    return (pixel >> shift) & 0xFF;
}

uint32_t BlendPixel(uint32_t s, uint32_t d, uint32_t constant, bool per_pixel)
{
    const uint32_t left = 255 - (per_pixel ? Scale((s >> 24) * constant) : constant);
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8)
        out |= std::min<uint32_t>(255, Scale(Channel(s, shift) * constant) + Scale(Channel(d, shift) * left)) << shift;
    return out;
}

uint32_t IconPixel(uint32_t c, uint32_t d)
{
    const uint32_t a = c >> 24;
    if (a == 0)
        return d;
    uint32_t out = 0;
    for (int shift = 0; shift < 24; shift += 8)
        out |= Scale(Channel(c, shift) * a + Channel(d, shift) * (255 - a)) << shift;
    return out;
}

uint8_t* Bytes(std::vector<uint32_t>& pixels)
{
    return reinterpret_cast<uint8_t*>(pixels.data());
}

// Pixel k of a row of 65536 pairs alpha k / 256 with channel value k % 256.
uint32_t AlphaOf(size_t k)
{
    return static_cast<uint32_t>(k >> 8);
}
uint32_t ValueOf(size_t k)
{
    return static_cast<uint32_t>(k & 0xFF);
}

// `draw(first, count)` over the row in pieces of `piece` pixels.
template<typename Draw>
void InPieces(size_t size, int piece, Draw&& draw)
{
    for (size_t first = 0; first < size; first += static_cast<size_t>(piece))
        draw(first, static_cast<int>(std::min(size - first, static_cast<size_t>(piece))));
}

// Each side of the blend alone (the other side black and, with per-pixel alpha, transparent):
// every channel value scaled by every constant alpha and by what every constant leaves.
TEST(PixelSpans, BlendScalesEveryChannelValueByEveryConstant)
{
    std::vector<uint32_t> values(256), none(256, 0), src, dst;
    for (uint32_t v = 0; v < 256; ++v)
        values[v] = v * 0x01010101u;
    for (bool per_pixel : { false, true }) {
        for (int constant = 0; constant < 256; ++constant) {
            for (int piece : kPieces) {
                for (bool source_side : { true, false }) {
                    src = source_side ? values : none;
                    dst = source_side ? none : values;
                    InPieces(src.size(), piece, [&](size_t first, int count) {
                        spans::blend(Bytes(src) + first * 4, Bytes(dst) + first * 4, count, static_cast<uint8_t>(constant), per_pixel);
                    });
                    for (size_t v = 0; v < 256; ++v) {
                        const uint32_t want = BlendPixel(source_side ? values[v] : 0, source_side ? 0 : values[v], static_cast<uint32_t>(constant), per_pixel);
                        ASSERT_EQ(dst[v], want) << (per_pixel ? "per-pixel" : "constant") << " alpha " << constant << " in pieces of "
                                                << piece << (source_side ? ", source " : ", destination ") << v;
                    }
                }
            }
        }
    }
}

// Every source alpha over every destination value. The source's colour is 255 less its alpha, so
// where it exceeds the alpha (not premultiplied) the sum saturates at 255.
TEST(PixelSpans, PerPixelAlphaLeavesEveryDestinationValueItsShare)
{
    std::vector<uint32_t> src(65536), dst(65536), before(65536);
    for (size_t k = 0; k < src.size(); ++k) {
        src[k] = AlphaOf(k) << 24 | (255 - AlphaOf(k)) * 0x010101u;
        before[k] = ValueOf(k) * 0x01010101u;
    }
    for (int constant : { 255, 200, 1 }) {
        for (int piece : kPieces) {
            dst = before;
            InPieces(src.size(), piece, [&](size_t first, int count) {
                spans::blend(Bytes(src) + first * 4, Bytes(dst) + first * 4, count, static_cast<uint8_t>(constant), true);
            });
            for (size_t k = 0; k < src.size(); ++k)
                ASSERT_EQ(dst[k], BlendPixel(src[k], before[k], static_cast<uint32_t>(constant), true))
                    << "alpha " << constant << " in pieces of " << piece << ", source alpha " << AlphaOf(k) << ", destination " << ValueOf(k);
        }
    }
}

// Pixels `offset` pixels past a line of the cache (64 bytes), with room for `count` and a guard
// pixel either side.
class RowAt {
public:
    RowAt(int offset, int count)
        : m_storage(static_cast<size_t>(count) + 2 + 32)
    {
        const auto address = reinterpret_cast<uintptr_t>(m_storage.data() + 1);
        m_first = m_storage.data() + 1 + (64 - address % 64) % 64 / 4 + static_cast<size_t>(offset);
    }
    uint32_t* pixels() const { return m_first; }
    uint8_t* bytes() const { return reinterpret_cast<uint8_t*>(m_first); }

private:
    std::vector<uint32_t> m_storage;
    uint32_t* m_first;
};

// Spans of every length up to a few groups, their destination at every place within a line of
// the cache and their source at another: the wide loops may start with part of a group to store
// whole lines after it, and every pixel still blends as one pixel does, with nothing written
// either side of the span.
TEST(PixelSpans, BlendSpansAtEveryAlignment)
{
    constexpr int kLongest = 70;
    auto source = [](int k) { return static_cast<uint32_t>(k) * 2654435761u; };
    auto destination = [](int k) { return static_cast<uint32_t>(k) * 40503u * 977u ^ 0x5A5A5A5Au; };
    for (bool per_pixel : { false, true }) {
        for (int constant : { 255, 200, 1 }) {
            for (int offset = 0; offset < 16; ++offset) {
                for (int count = 1; count <= kLongest; ++count) {
                    RowAt src((offset * 7 + 3) % 16, count), dst(offset, count);
                    for (int k = -1; k <= count; ++k) {
                        src.pixels()[k] = source(k + 1);
                        dst.pixels()[k] = destination(k + 1);
                    }
                    spans::blend(src.bytes(), dst.bytes(), count, static_cast<uint8_t>(constant), per_pixel);
                    for (int k = -1; k <= count; ++k) {
                        const bool inside = k >= 0 && k < count;
                        const uint32_t want = inside ? BlendPixel(source(k + 1), destination(k + 1), static_cast<uint32_t>(constant), per_pixel)
                                                     : destination(k + 1);
                        ASSERT_EQ(dst.pixels()[k], want) << (per_pixel ? "per-pixel" : "constant") << " alpha " << constant << ", "
                                                         << count << " pixels " << offset << " past a line, pixel " << k;
                    }
                }
            }
        }
    }
}

// Every icon alpha over every destination value: a transparent pixel keeps the destination whole,
// alpha byte included; any other is rounded once and loses its alpha byte.
TEST(PixelSpans, IconAlphaOverEveryDestinationValue)
{
    std::vector<uint32_t> colour(65536), dst(65536), before(65536);
    for (size_t k = 0; k < colour.size(); ++k) {
        const uint32_t a = AlphaOf(k), v = ValueOf(k);
        colour[k] = a << 24 | (v ^ 0xFF) << 16 | a << 8 | (a ^ v);
        before[k] = (v ^ 0x5A) << 24 | v << 16 | (255 - v) << 8 | v;
    }
    for (int piece : kPieces) {
        dst = before;
        InPieces(colour.size(), piece, [&](size_t first, int count) { spans::icon_alpha(colour.data() + first, Bytes(dst) + first * 4, count); });
        for (size_t k = 0; k < colour.size(); ++k)
            ASSERT_EQ(dst[k], IconPixel(colour[k], before[k])) << "in pieces of " << piece << ", alpha " << AlphaOf(k) << ", value " << ValueOf(k);
    }
}

}

// A span's byte offsets are ints: a rectangle goes as one span only while the offset of its end
// fits, so a 32768 x 16385 bitmap (which a compatible bitmap may be) goes row by row.
TEST(PixelSpans, OnlyRectanglesWhoseByteOffsetsFitAnIntAreOneSpan)
{
    struct Case {
        int width, height;
        bool one_span;
    };
    const Case cases[] = {
        { 240, 320, true },
        { 32768, 16383, true },
        { 32768, 16384, false }, // 2^29 pixels: the end lies 2^31 bytes in
        { 32768, 16385, false },
        { 1, INT_MAX / 4, true },
        { 1, INT_MAX / 4 + 1, false },
        { INT_MAX, 1, false },
        { 0, 10, false },
        { 10, 0, false },
        { -1, -1, false },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(spans::fits(c.width, c.height), c.one_span) << c.width << " x " << c.height;
        if (c.one_span) {
            EXPECT_LE(static_cast<long long>(c.width) * c.height * 4, INT_MAX) << c.width << " x " << c.height;
        }
    }
}
