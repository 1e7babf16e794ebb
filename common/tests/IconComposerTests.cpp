#include <common/BitmapDC.h>
#include <common/DibSurface.h>
#include <common/GdiObject.h>
#include <common/IconComposer.h>
#include <common/MaskSurface.h>
#include <common/ScreenDC.h>

#include <ResourceBlock.h>
#include <platform/ModuleRegistration.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

extern "C" void* __dso_handle;

namespace {

using Bytes = std::vector<uint8_t>;

struct Colour {
    uint8_t blue, green, red;
    bool operator==(const Colour&) const = default;
};

constexpr Colour kRed { 0, 0, 255 };
constexpr Colour kGreen { 0, 255, 0 };
constexpr Colour kBlue { 255, 0, 0 };
constexpr Colour kWhite { 255, 255, 255 };

void PutWord(Bytes& out, uint16_t value)
{
    out.push_back(value & 0xff);
    out.push_back(value >> 8);
}

void PutDword(Bytes& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back((value >> (8 * i)) & 0xff);
}

// An icon image as stored in a module: header, palette, colour rows and mask rows, bottom row
// first. `pixel(x, y)` gives the palette index (top-down), `clear(x, y)` the transparency.
template <typename Index, typename Clear>
Bytes IconImage(int size, int bits, const std::vector<Colour>& palette, Index pixel, Clear clear)
{
    Bytes out;
    PutDword(out, 40);
    PutDword(out, size);
    PutDword(out, size * 2);
    PutWord(out, 1);
    PutWord(out, bits);
    for (int i = 0; i < 6; ++i)
        PutDword(out, 0);
    for (int i = 0; bits <= 8 && i < (1 << bits); ++i) {
        Colour c = i < static_cast<int>(palette.size()) ? palette[i] : Colour { 0, 0, 0 };
        out.insert(out.end(), { c.blue, c.green, c.red, 0 });
    }
    int stride = ((size * bits + 31) / 32) * 4;
    for (int row = 0; row < size; ++row) {
        Bytes line(stride);
        int y = size - 1 - row;
        for (int x = 0; x < size; ++x) {
            uint8_t index = static_cast<uint8_t>(pixel(x, y));
            if (bits == 8)
                line[x] = index;
            else if (bits == 4)
                line[x / 2] |= x % 2 ? index : index << 4;
            else // 32-bit images only need to exist
                line[x * 4] = index;
        }
        out.insert(out.end(), line.begin(), line.end());
    }
    int maskStride = ((size + 31) / 32) * 4;
    for (int row = 0; row < size; ++row) {
        Bytes line(maskStride);
        int y = size - 1 - row;
        for (int x = 0; x < size; ++x) {
            if (clear(x, y))
                line[x / 8] |= 0x80 >> (x % 8);
        }
        out.insert(out.end(), line.begin(), line.end());
    }
    return out;
}

struct GroupEntry {
    int size;
    int bits;
    uint16_t id;
    size_t bytes;
};

Bytes IconGroup(const std::vector<GroupEntry>& entries)
{
    Bytes out;
    PutWord(out, 0);
    PutWord(out, 1);
    PutWord(out, static_cast<uint16_t>(entries.size()));
    for (const GroupEntry& e : entries) {
        out.push_back(static_cast<uint8_t>(e.size));
        out.push_back(static_cast<uint8_t>(e.size));
        out.push_back(0);
        out.push_back(0);
        PutWord(out, 1);
        PutWord(out, e.bits);
        PutDword(out, static_cast<uint32_t>(e.bytes));
        PutWord(out, e.id);
    }
    return out;
}

// Icon groups registered as resources of the test program itself.
class IconResources : public ::testing::Test {
protected:
    void TearDown() override { PlatformUnregisterResources(&__dso_handle); }

    void AddImage(uint16_t id, Bytes bytes) { Add(3, nullptr, id, std::move(bytes)); }
    void AddGroup(const char16_t* name, Bytes bytes) { Add(14, name, 0, std::move(bytes)); }
    void Register() { m_resources.Register(&__dso_handle); }

    static HMODULE Module() { return GetModuleHandleW(nullptr); }

private:
    void Add(uint16_t type, const char16_t* name, uint16_t id, Bytes bytes)
    {
        m_resources.Add(type, nullptr, id, name, bytes.data(), bytes.size());
    }
    testdevice::ResourceBlock m_resources;
};

Colour PixelAt(DibSurface& surface, int x, int y)
{
    const uint8_t* p = surface.Pixel(x, y);
    return { p[0], p[1], p[2] };
}

TEST(DibSurfaceTest, RowsArePaddedToFourBytes)
{
    EXPECT_EQ(DibSurface::StrideFor(5), 16);
    EXPECT_EQ(DibSurface::StrideFor(4), 12);
    EXPECT_EQ(MaskSurface::StrideFor(16), 4);
    EXPECT_EQ(MaskSurface::StrideFor(33), 8);
    DibSurface surface(5, 3);
    ASSERT_NE(surface.Bits(), nullptr);
    EXPECT_EQ(surface.Stride(), 16);
    // The first stored row is the bottom row of the picture.
    EXPECT_EQ(surface.Pixel(0, 2), surface.Bits());
}

TEST(GdiObjectTest, ReleaseOfAnEmptyHolderDoesNothing)
{
    GdiObject empty;
    empty.Release();
    EXPECT_FALSE(empty);
    GdiObject pen;
    pen.CreatePen(RGB(1, 2, 3), 2);
    ASSERT_TRUE(pen);
    LOGPEN described {};
    EXPECT_EQ(GetObjectW(pen.Get(), sizeof(described), &described), static_cast<int>(sizeof(described)));
    EXPECT_EQ(described.lopnColor, RGB(1, 2, 3));
    pen.Release();
    EXPECT_FALSE(pen);
}

TEST_F(IconResources, PrefersTheEightBitImageOfTheComposersSize)
{
    auto red = [](int, int) { return 1; };
    auto green = [](int, int) { return 2; };
    auto opaque = [](int, int) { return false; };
    Bytes four = IconImage(16, 4, { kWhite, kRed, kGreen }, red, opaque);
    Bytes eight = IconImage(16, 8, { kWhite, kRed, kGreen }, green, opaque);
    Bytes other = IconImage(32, 8, { kWhite, kRed, kBlue }, red, opaque);
    AddImage(1, four);
    AddImage(2, eight);
    AddImage(3, other);
    AddGroup(u"BASE", IconGroup({ { 16, 4, 1, four.size() }, { 16, 8, 2, eight.size() }, { 32, 8, 3, other.size() } }));
    Register();

    IconComposer composer(16, 16);
    ASSERT_TRUE(composer.DrawResourceIcon(Module(), u"BASE", false));
    EXPECT_EQ(PixelAt(composer.Colour(), 0, 0), kGreen);
    EXPECT_EQ(PixelAt(composer.Colour(), 15, 15), kGreen);
    EXPECT_FALSE(composer.Mask().IsTransparent(3, 3));
}

TEST_F(IconResources, RefusesGroupsWithoutAPaletteImageOfTheSize)
{
    auto zero = [](int, int) { return 0; };
    auto opaque = [](int, int) { return false; };
    Bytes deep = IconImage(16, 32, {}, zero, opaque);
    Bytes large = IconImage(32, 8, { kRed }, zero, opaque);
    AddImage(1, deep);
    AddImage(2, large);
    AddGroup(u"DEEP", IconGroup({ { 16, 32, 1, deep.size() } }));
    AddGroup(u"LARGE", IconGroup({ { 32, 8, 2, large.size() } }));
    AddGroup(u"EMPTY", IconGroup({}));
    // A directory naming an image shorter than its rows and mask.
    AddImage(4, Bytes(large.begin(), large.begin() + 100));
    AddGroup(u"SHORT", IconGroup({ { 32, 8, 4, 100 } }));
    Register();

    IconComposer composer(16, 16);
    std::memset(composer.Colour().Bits(), 0x5a, composer.Colour().Stride() * 16);
    EXPECT_FALSE(composer.DrawResourceIcon(Module(), u"DEEP", false));
    EXPECT_FALSE(composer.DrawResourceIcon(Module(), u"LARGE", false));
    EXPECT_FALSE(composer.DrawResourceIcon(Module(), u"EMPTY", false));
    EXPECT_FALSE(composer.DrawResourceIcon(Module(), u"MISSING", false));
    IconComposer big(32, 32);
    EXPECT_FALSE(big.DrawResourceIcon(Module(), u"SHORT", false));
    EXPECT_EQ(composer.Colour().Bits()[0], 0x5a);
}

// A base icon, then an overlay whose left half is transparent: the overlay's opaque pixels replace
// the base's and become opaque, its transparent ones leave colour and mask as they were.
TEST_F(IconResources, OverlayPaintsOnlyItsOpaquePixels)
{
    auto baseIndex = [](int x, int) { return x < 8 ? 1 : 2; };
    auto baseClear = [](int, int y) { return y < 4; }; // top rows transparent
    auto overlayIndex = [](int, int) { return 3; };
    auto overlayClear = [](int x, int) { return x < 8; };
    Bytes base = IconImage(16, 8, { kWhite, kRed, kGreen, kBlue }, baseIndex, baseClear);
    Bytes overlay = IconImage(16, 4, { kWhite, kRed, kGreen, kBlue }, overlayIndex, overlayClear);
    AddImage(1, base);
    AddImage(2, overlay);
    AddGroup(u"BASE", IconGroup({ { 16, 8, 1, base.size() } }));
    AddGroup(u"OVERLAY", IconGroup({ { 16, 4, 2, overlay.size() } }));
    Register();

    IconComposer composer(16, 16);
    ASSERT_TRUE(composer.DrawResourceIcon(Module(), u"BASE", false));
    ASSERT_TRUE(composer.DrawResourceIcon(Module(), u"OVERLAY", true));
    struct Expected {
        int x, y;
        Colour colour;
        bool transparent;
    };
    const Expected table[] = {
        { 2, 10, kRed, false },   // base only
        { 2, 1, kRed, true },     // base's transparent top, overlay transparent: unchanged
        { 12, 10, kBlue, false }, // overlay over the base
        { 12, 1, kBlue, false },  // overlay makes the base's transparent pixel opaque
    };
    for (const Expected& e : table) {
        EXPECT_EQ(PixelAt(composer.Colour(), e.x, e.y), e.colour) << e.x << "," << e.y;
        EXPECT_EQ(composer.Mask().IsTransparent(e.x, e.y), e.transparent) << e.x << "," << e.y;
    }
}

// A smaller overlay asked for by size sits in the bottom-right corner, greyed when asked.
TEST_F(IconResources, SizedOverlayGoesToTheBottomRightCorner)
{
    auto base = IconImage(32, 8, { kWhite }, [](int, int) { return 0; }, [](int, int) { return false; });
    auto small = IconImage(16, 8, { kRed }, [](int, int) { return 0; }, [](int, int) { return false; });
    AddImage(1, base);
    AddImage(2, small);
    AddGroup(u"BASE", IconGroup({ { 32, 8, 1, base.size() } }));
    AddGroup(u"SMALL", IconGroup({ { 16, 8, 2, small.size() } }));
    Register();

    IconComposer composer(32, 32);
    ASSERT_TRUE(composer.DrawResourceIcon(Module(), u"BASE", false));
    EXPECT_FALSE(composer.DrawResourceIcon(Module(), u"SMALL", true));
    ASSERT_TRUE(composer.DrawResourceIcon(Module(), u"SMALL", true, 16, true));
    uint8_t grey = (255 * 77) / 256;
    EXPECT_EQ(PixelAt(composer.Colour(), 31, 31), (Colour { grey, grey, grey }));
    EXPECT_EQ(PixelAt(composer.Colour(), 16, 16), (Colour { grey, grey, grey }));
    EXPECT_EQ(PixelAt(composer.Colour(), 15, 31), kWhite);
    EXPECT_EQ(PixelAt(composer.Colour(), 31, 15), kWhite);
}

// The composed icon draws as its surfaces say: opaque pixels in colour, transparent ones leave
// the background.
TEST_F(IconResources, CreatedIconDrawsItsOpaquePixels)
{
    // As in every icon, the transparent pixels are black, so the colour leaves the background.
    auto image = IconImage(16, 8, { Colour { 0, 0, 0 }, kRed }, [](int x, int) { return x < 8 ? 1 : 0; },
                           [](int x, int) { return x >= 8; });
    AddImage(1, image);
    AddGroup(u"HALF", IconGroup({ { 16, 8, 1, image.size() } }));
    Register();

    IconComposer composer(16, 16);
    ASSERT_TRUE(composer.DrawResourceIcon(Module(), u"HALF", false));
    HICON icon = composer.CreateIcon();
    ASSERT_NE(icon, nullptr);
    DibSurface target(16, 16);
    std::memset(target.Bits(), 0x40, target.Stride() * 16);
    {
        ScreenDC screen;
        BitmapDC dc(screen.Handle(), target.Bitmap());
        ASSERT_TRUE(DrawIconEx(dc.Handle(), 0, 0, icon, 16, 16, 0, nullptr, DI_NORMAL));
    }
    EXPECT_EQ(PixelAt(target, 3, 5), kRed);
    EXPECT_EQ(PixelAt(target, 12, 5), (Colour { 0x40, 0x40, 0x40 }));
    DestroyIcon(icon);
    // The surfaces stay usable after the icon is made.
    EXPECT_EQ(PixelAt(composer.Colour(), 3, 5), kRed);
}

}
