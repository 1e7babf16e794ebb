// Icons: AND and XOR masks, alpha, scaling, icon images and the choice of an image for a size.
#include "GdiCanvas.h"

#include "gdi/Icon.h"
#include "gdi/IconGroup.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

const COLORREF background = RGB(0, 0, 255);
const std::map<COLORREF, char> legend { { background, 'b' }, { RGB(255, 0, 0), 'r' }, { RGB(0, 0, 0), 'k' },
                                        { RGB(255, 255, 0), 'y' }, { RGB(255, 255, 255), 'w' } };

// A 4 x 2 icon: opaque red, opaque black, transparent (black colour), inverting (white colour).
HICON make_masked_icon(GdiCanvas& colour, GdiCanvas& mask)
{
    colour.clear(RGB(0, 0, 0));
    mask.clear(RGB(0, 0, 0));
    // Row 0: opaque red, opaque black, transparent (black colour), inverting (white colour).
    SetPixel(colour.dc(), 0, 0, RGB(255, 0, 0));
    SetPixel(colour.dc(), 3, 0, RGB(255, 255, 255));
    SetPixel(mask.dc(), 2, 0, RGB(255, 255, 255));
    SetPixel(mask.dc(), 3, 0, RGB(255, 255, 255));
    // Row 1: all transparent in the mask; red and white colour pixels.
    SetPixel(colour.dc(), 0, 1, RGB(255, 0, 0));
    SetPixel(colour.dc(), 3, 1, RGB(255, 255, 255));
    RECT row { 0, 1, 4, 2 };
    FillRect(mask.dc(), &row, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    ICONINFO info { TRUE, 0, 0, mask.bitmap(), colour.bitmap() };
    return CreateIconIndirect(&info);
}

TEST(GdiIcon, AndMaskThenXorColour)
{
    GdiCanvas colour(4, 2, 24), mask(4, 2, 1);
    HICON icon = make_masked_icon(colour, mask);
    ASSERT_NE(icon, nullptr);
    // The surfaces stay the caller's and changing them does not change the icon.
    colour.clear(RGB(255, 255, 0));
    GdiCanvas screen(4, 2);
    screen.clear(background);
    ASSERT_TRUE(DrawIconEx(screen.dc(), 0, 0, icon, 4, 2, 0, nullptr, DI_NORMAL));
    // Where the mask keeps the destination, the colour is XORed onto it.
    EXPECT_EQ(screen.art(legend), Picture({ "rkby", "?bby" }));
    EXPECT_EQ(screen.at(0, 1), RGB(255, 0, 255));
    EXPECT_TRUE(DestroyIcon(icon));
    EXPECT_FALSE(DestroyIcon(icon));
}

TEST(GdiIcon, MaskOnlyAndImageOnly)
{
    GdiCanvas colour(4, 2, 24), mask(4, 2, 1);
    HICON icon = make_masked_icon(colour, mask);
    GdiCanvas screen(4, 2);
    screen.clear(background);
    DrawIconEx(screen.dc(), 0, 0, icon, 0, 0, 0, nullptr, DI_MASK);
    EXPECT_EQ(screen.art(legend), Picture({ "kkbb", "bbbb" }));
    DrawIconEx(screen.dc(), 0, 0, icon, 0, 0, 0, nullptr, DI_IMAGE);
    EXPECT_EQ(screen.art(legend), Picture({ "rkkw", "rkkw" }));
    DestroyIcon(icon);
}

TEST(GdiIcon, AlphaIconsBlendAndScale)
{
    std::vector<uint32_t> argb { 0xFFFF0000, 0x80FFFFFF, 0x00FFFFFF, 0xFF000000 };
    GdiCanvas colour(2, 2, 32, false);
    auto* px = reinterpret_cast<uint32_t*>(colour.bits());
    std::copy(argb.begin(), argb.end(), px);
    GdiCanvas mask(2, 2, 1);
    ICONINFO info { TRUE, 0, 0, mask.bitmap(), colour.bitmap() };
    HICON alpha = CreateIconIndirect(&info);
    ASSERT_NE(alpha, nullptr);
    GdiCanvas screen(4, 4);
    screen.clear(background);
    ASSERT_TRUE(DrawIconEx(screen.dc(), 0, 0, alpha, 4, 4, 0, nullptr, DI_NORMAL));
    EXPECT_EQ(screen.at(0, 0), RGB(255, 0, 0));
    EXPECT_EQ(screen.at(1, 1), RGB(255, 0, 0));
    EXPECT_EQ(screen.at(2, 0), RGB(128, 128, 255)); // half white over blue
    EXPECT_EQ(screen.at(0, 2), background);          // fully transparent
    EXPECT_EQ(screen.at(3, 3), RGB(0, 0, 0));
    ICONINFO back {};
    ASSERT_TRUE(GetIconInfo(alpha, &back));
    BITMAP bm {};
    GetObjectW(back.hbmColor, sizeof(bm), &bm);
    EXPECT_EQ(bm.bmWidth, 2);
    DeleteObject(back.hbmColor);
    DeleteObject(back.hbmMask);
    DestroyIcon(alpha);
}

// An icon image resource: a 2 x 2, 4-bit DIB of doubled height, then the AND mask.
std::vector<uint8_t> four_bit_image()
{
    std::vector<uint8_t> bytes(40 + 16 * 4 + 2 * 4 + 2 * 4, 0);
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            bytes[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
    };
    put32(0, 40);
    put32(4, 2);
    put32(8, 4);
    bytes[12] = 1;
    bytes[14] = 4;
    // Palette: 1 red, 2 green, 3 blue (B, G, R, 0).
    bytes[40 + 4 + 2] = 255;
    bytes[40 + 8 + 1] = 255;
    bytes[40 + 12 + 0] = 255;
    size_t xor_rows = 40 + 64;
    bytes[xor_rows + 0] = 0x12; // bottom row: red, green
    bytes[xor_rows + 4] = 0x30; // top row: blue, index 0
    size_t and_rows = xor_rows + 8;
    bytes[and_rows + 4] = 0x40; // top row: second pixel transparent
    return bytes;
}

TEST(GdiIcon, IconImageResourceDecodes)
{
    auto bytes = four_bit_image();
    auto icon = platform::gdi::Icon::from_image(bytes.data(), bytes.size());
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->width(), 2);
    EXPECT_EQ(icon->height(), 2);
    EXPECT_EQ(icon->colour_at(0, 0), 0x0000FFu);
    EXPECT_TRUE(icon->transparent_at(1, 0));
    EXPECT_EQ(icon->colour_at(0, 1), 0xFF0000u);
    EXPECT_EQ(icon->colour_at(1, 1), 0x00FF00u);
    EXPECT_FALSE(icon->transparent_at(0, 1));
    // Truncated or lying headers are refused.
    for (size_t cut : { size_t { 0 }, size_t { 39 }, bytes.size() - 1 })
        EXPECT_EQ(platform::gdi::Icon::from_image(bytes.data(), cut), nullptr) << cut;
    bytes[4] = 0xFF;
    bytes[7] = 0x7F;
    EXPECT_EQ(platform::gdi::Icon::from_image(bytes.data(), bytes.size()), nullptr);
}

// Icon images of every depth, 9 pixels wide so that rows of 1-bit and 4-bit pixels and of the
// mask end inside a byte: each pixel decodes to its colour and its mask bit.
constexpr int kImageWidth = 9, kImageHeight = 3;
const uint32_t kPalette[] = { 0xFF0000, 0x00FF00, 0x0000FF };

uint32_t indexed_colour_at(int bits, int x, int y)
{
    const int colours = bits == 1 ? 2 : 3;
    return kPalette[(x + 2 * y) % colours];
}

uint32_t direct_colour_at(int x, int y)
{
    return static_cast<uint32_t>((x * 20) << 16 | (y * 40) << 8 | 200);
}

bool transparent_pixel(int x, int y)
{
    return (x * 3 + y) % 4 == 0;
}

std::vector<uint8_t> image_of_depth(int bits)
{
    const size_t colours = bits <= 8 ? size_t { 1 } << bits : 0;
    const size_t xor_stride = static_cast<size_t>((kImageWidth * bits + 31) / 32) * 4;
    const size_t and_stride = static_cast<size_t>((kImageWidth + 31) / 32) * 4;
    std::vector<uint8_t> bytes(40 + colours * 4 + (xor_stride + and_stride) * kImageHeight, 0);
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            bytes[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
    };
    put32(0, 40);
    put32(4, kImageWidth);
    put32(8, 2 * kImageHeight);
    bytes[12] = 1;
    bytes[14] = static_cast<uint8_t>(bits);
    for (size_t i = 0; i < std::size(kPalette) && i < colours; ++i)
        put32(40 + i * 4, kPalette[i]);
    const size_t xor_rows = 40 + colours * 4;
    const size_t and_rows = xor_rows + xor_stride * kImageHeight;
    for (int y = 0; y < kImageHeight; ++y) {
        // Rows are stored from the bottom up.
        uint8_t* row = bytes.data() + xor_rows + xor_stride * static_cast<size_t>(kImageHeight - 1 - y);
        uint8_t* mask = bytes.data() + and_rows + and_stride * static_cast<size_t>(kImageHeight - 1 - y);
        for (int x = 0; x < kImageWidth; ++x) {
            if (transparent_pixel(x, y))
                mask[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
            if (bits <= 8) {
                const int colours_used = bits == 1 ? 2 : 3;
                const int index = (x + 2 * y) % colours_used;
                const int at = x * bits;
                row[at / 8] |= static_cast<uint8_t>(index << (8 - bits - at % 8));
            } else {
                const uint32_t colour = direct_colour_at(x, y) | (bits == 32 ? 0xFF000000u : 0u);
                for (int i = 0; i < bits / 8; ++i)
                    row[x * (bits / 8) + i] = static_cast<uint8_t>(colour >> (8 * i));
            }
        }
    }
    return bytes;
}

class IconImageDepth : public testing::TestWithParam<int> { };

TEST_P(IconImageDepth, EveryPixelDecodesWithItsMaskBit)
{
    const int bits = GetParam();
    auto bytes = image_of_depth(bits);
    auto icon = platform::gdi::Icon::from_image(bytes.data(), bytes.size());
    ASSERT_NE(icon, nullptr);
    ASSERT_EQ(icon->width(), kImageWidth);
    ASSERT_EQ(icon->height(), kImageHeight);
    EXPECT_EQ(icon->has_alpha(), bits == 32);
    for (int y = 0; y < kImageHeight; ++y)
        for (int x = 0; x < kImageWidth; ++x) {
            const uint32_t expected = bits <= 8 ? indexed_colour_at(bits, x, y)
                                                : direct_colour_at(x, y) | (bits == 32 ? 0xFF000000u : 0u);
            EXPECT_EQ(icon->colour_at(x, y), expected) << x << ", " << y;
            EXPECT_EQ(icon->transparent_at(x, y), transparent_pixel(x, y)) << x << ", " << y;
        }
}

INSTANTIATE_TEST_SUITE_P(Depths, IconImageDepth, testing::Values(1, 4, 8, 24, 32),
                         [](const auto& info) { return std::to_string(info.param) + "bit"; });

std::vector<uint8_t> directory(std::initializer_list<std::array<int, 4>> entries) // w, h, bits, id
{
    std::vector<uint8_t> d { 0, 0, 1, 0, static_cast<uint8_t>(entries.size()), 0 };
    for (const auto& e : entries) {
        uint8_t entry[14] = { static_cast<uint8_t>(e[0]), static_cast<uint8_t>(e[1]), 0, 0, 1, 0,
                              static_cast<uint8_t>(e[2]), 0, 100, 0, 0, 0, static_cast<uint8_t>(e[3]), 0 };
        d.insert(d.end(), entry, entry + 14);
    }
    return d;
}

struct ChoiceCase {
    const char* name;
    std::vector<uint8_t> group;
    int size;
    int chosen_id;
};

class IconChoice : public testing::TestWithParam<ChoiceCase> { };

TEST_P(IconChoice, PicksTheBestImage)
{
    const auto& c = GetParam();
    auto group = platform::gdi::IconGroup::parse(c.group.data(), c.group.size());
    ASSERT_TRUE(group);
    const auto* entry = group->best(c.size, c.size);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(static_cast<int>(entry->id_or_offset), c.chosen_id);
}

INSTANTIATE_TEST_SUITE_P(Table, IconChoice, testing::Values(
    ChoiceCase { "exact_size", directory({ { 16, 16, 8, 1 }, { 32, 32, 8, 2 }, { 22, 22, 8, 3 } }), 22, 3 },
    ChoiceCase { "deeper_colour_of_equal_size", directory({ { 16, 16, 4, 1 }, { 16, 16, 32, 2 }, { 16, 16, 8, 3 } }), 16, 2 },
    ChoiceCase { "larger_before_smaller", directory({ { 16, 16, 8, 1 }, { 32, 32, 8, 2 } }), 24, 2 },
    ChoiceCase { "nearest_when_none_fits", directory({ { 16, 16, 8, 1 }, { 48, 48, 8, 2 } }), 20, 1 },
    ChoiceCase { "zero_means_256", directory({ { 0, 0, 32, 7 }, { 48, 48, 32, 8 } }), 200, 7 }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(GdiIcon, BrokenDirectoriesAreRefused)
{
    auto good = directory({ { 16, 16, 8, 1 } });
    EXPECT_TRUE(platform::gdi::IconGroup::parse(good.data(), good.size()));
    EXPECT_FALSE(platform::gdi::IconGroup::parse(good.data(), good.size() - 1));
    auto none = directory({});
    EXPECT_FALSE(platform::gdi::IconGroup::parse(none.data(), none.size()));
    good[2] = 3;
    EXPECT_FALSE(platform::gdi::IconGroup::parse(good.data(), good.size()));
}

TEST(GdiIcon, CursorChangesAreRecorded)
{
    HCURSOR wait = LoadCursorW(nullptr, IDC_WAIT);
    HCURSOR arrow = LoadCursorW(nullptr, IDC_ARROW);
    ASSERT_NE(wait, nullptr);
    ASSERT_NE(arrow, nullptr);
    EXPECT_EQ(LoadCursorW(nullptr, IDC_WAIT), wait);
    size_t before = platform::gdi::CursorChanges().size();
    SetCursor(wait);
    EXPECT_EQ(SetCursor(arrow), wait);
    EXPECT_EQ(GetCursor(), arrow);
    auto changes = platform::gdi::CursorChanges();
    ASSERT_EQ(changes.size(), before + 2);
    EXPECT_EQ(changes[before], wait);
    // Shared cursors survive DestroyCursor.
    DestroyCursor(wait);
    EXPECT_EQ(LoadCursorW(nullptr, IDC_WAIT), wait);
}

}
