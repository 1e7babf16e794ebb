// Icons and pictures from module resources, and the shell's file icons.
#include "GdiCanvas.h"

#include <ResourceBlock.h>
#include <platform/ModuleRegistration.h>
#include <win/modules.h>
#include <aygshell.h>
#include <win/shellimages.h>

#include <gtest/gtest.h>

#include <deque>
#include <vector>

extern "C" void* __dso_handle;

namespace {

using Bytes = std::vector<uint8_t>;

void put16(Bytes& b, unsigned v)
{
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}

void put32(Bytes& b, uint32_t v)
{
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}

// An 8-bit icon image of one colour (palette entry 1), opaque everywhere.
Bytes solid_image(int size, uint8_t red, uint8_t green, uint8_t blue)
{
    Bytes b;
    put32(b, 40);
    put32(b, static_cast<uint32_t>(size));
    put32(b, static_cast<uint32_t>(size * 2));
    put16(b, 1);
    put16(b, 8);
    for (int i = 0; i < 6; ++i)
        put32(b, 0);
    for (int i = 0; i < 256; ++i)
        put32(b, i == 1 ? (static_cast<uint32_t>(red) << 16) | (green << 8) | blue : 0);
    int stride = ((size * 8 + 31) / 32) * 4;
    for (int i = 0; i < stride * size; ++i)
        b.push_back(1);
    int mask_stride = ((size + 31) / 32) * 4;
    b.insert(b.end(), static_cast<size_t>(mask_stride * size), 0);
    return b;
}

Bytes group(std::initializer_list<std::pair<int, uint16_t>> entries, const std::deque<Bytes>& images)
{
    Bytes b;
    put16(b, 0);
    put16(b, 1);
    put16(b, static_cast<unsigned>(entries.size()));
    size_t i = 0;
    for (auto [size, id] : entries) {
        b.push_back(static_cast<uint8_t>(size));
        b.push_back(static_cast<uint8_t>(size));
        b.push_back(0);
        b.push_back(0);
        put16(b, 1);
        put16(b, 8);
        put32(b, static_cast<uint32_t>(images[i++].size()));
        put16(b, id);
    }
    return b;
}

const Bytes two_by_two_png { 0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48, 0x44,
    0x52, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x02, 0x08, 0x06, 0x00, 0x00, 0x00, 0x72, 0xB6, 0x0D, 0x24, 0x00,
    0x00, 0x00, 0x12, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9C, 0x63, 0xF8, 0xCF, 0xC0, 0xF0, 0x1F, 0x08, 0x1B, 0x18, 0x60,
    0x0C, 0x00, 0x40, 0x57, 0x06, 0xFB, 0xAC, 0x0E, 0x17, 0x5A, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE,
    0x42, 0x60, 0x82 };

// Resources registered for the test program itself: a named group of a red 16 and a green 32
// pixel image, the same under a number, and a picture in a "GIF" resource holding PNG bytes.
class ResourceImages : public testing::Test {
protected:
    void SetUp() override
    {
        m_data.push_back(solid_image(16, 255, 0, 0));
        m_data.push_back(solid_image(32, 0, 255, 0));
        m_resources.Add(3, nullptr, 1, nullptr, m_data[0].data(), m_data[0].size());
        m_resources.Add(3, nullptr, 2, nullptr, m_data[1].data(), m_data[1].size());
        m_data.push_back(group({ { 16, 1 }, { 32, 2 } }, m_data));
        m_resources.Add(14, nullptr, 0, u"CONTACT", m_data[2].data(), m_data[2].size());
        m_resources.Add(14, nullptr, 103, nullptr, m_data[2].data(), m_data[2].size());
        m_resources.Add(0, u"GIF", 104, nullptr, two_by_two_png.data(), two_by_two_png.size());
        m_resources.Register(&__dso_handle);
    }
    void TearDown() override { PlatformUnregisterResources(&__dso_handle); }

    static HMODULE module() { return GetModuleHandleW(nullptr); }

    static COLORREF centre_after_drawing(HICON icon, int size)
    {
        GdiCanvas canvas(size, size);
        DrawIconEx(canvas.dc(), 0, 0, icon, size, size, 0, nullptr, DI_NORMAL);
        return canvas.at(size / 2, size / 2);
    }

private:
    std::deque<Bytes> m_data;
    testdevice::ResourceBlock m_resources;
};

TEST_F(ResourceImages, LoadImagePicksTheImageForTheSize)
{
    struct Case {
        LPCWSTR name;
        int size;
        COLORREF colour;
    };
    for (const Case& c : { Case { u"CONTACT", 16, RGB(255, 0, 0) }, Case { u"contact", 32, RGB(0, 255, 0) },
                            Case { MAKEINTRESOURCEW(103), 22, RGB(255, 0, 0) }, Case { u"#103", 16, RGB(255, 0, 0) } }) {
        HICON icon = static_cast<HICON>(LoadImageW(module(), c.name, IMAGE_ICON, c.size, c.size, 0));
        ASSERT_NE(icon, nullptr) << c.size;
        ICONINFO info {};
        ASSERT_TRUE(GetIconInfo(icon, &info));
        BITMAP bm {};
        GetObjectW(info.hbmColor, sizeof(bm), &bm);
        EXPECT_EQ(bm.bmWidth, c.size);
        DeleteObject(info.hbmColor);
        DeleteObject(info.hbmMask);
        EXPECT_EQ(centre_after_drawing(icon, c.size), c.colour) << c.size;
        DestroyIcon(icon);
    }
    EXPECT_EQ(LoadImageW(module(), u"MISSING", IMAGE_ICON, 16, 16, 0), nullptr);
    EXPECT_EQ(LoadImageW(module(), MAKEINTRESOURCEW(104), IMAGE_ICON, 16, 16, 0), nullptr);
}

TEST_F(ResourceImages, LoadIconUsesTheStandardSize)
{
    HICON icon = LoadIconW(module(), u"CONTACT");
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(centre_after_drawing(icon, 32), RGB(0, 255, 0));
    DestroyIcon(icon);
    EXPECT_NE(LoadIconW(nullptr, IDI_APPLICATION), nullptr);
}

TEST_F(ResourceImages, PictureResourceBecomesABitmap)
{
    HBITMAP bitmap = SHLoadImageResource(module(), 104);
    ASSERT_NE(bitmap, nullptr);
    DIBSECTION ds {};
    ASSERT_EQ(GetObjectW(bitmap, sizeof(ds), &ds), static_cast<int>(sizeof(ds)));
    EXPECT_EQ(ds.dsBm.bmWidth, 2);
    EXPECT_EQ(ds.dsBm.bmHeight, 2);
    EXPECT_EQ(ds.dsBm.bmBitsPixel, 32);
    // Both rows: opaque red, then green with half alpha.
    const auto* px = static_cast<const uint32_t*>(ds.dsBm.bmBits);
    EXPECT_EQ(px[0] & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(px[0] >> 24, 0xFFu);
    EXPECT_EQ(px[1] >> 24, 0x80u);
    EXPECT_NE(px[1] & 0x00FF00, 0u);
    DeleteObject(bitmap);
    EXPECT_EQ(SHLoadImageResource(module(), 999), nullptr);
}

TEST(ShellImages, FilesAndFoldersHaveSmallIcons)
{
    SHFILEINFOW folder {}, file {}, picture {};
    ASSERT_TRUE(SHGetFileInfoW(u"\\My Documents", FILE_ATTRIBUTE_DIRECTORY, &folder, sizeof(folder),
                               SHGFI_ICON | SHGFI_SMALLICON | SHGFI_USEFILEATTRIBUTES));
    ASSERT_TRUE(SHGetFileInfoW(u"\\My Documents\\notes.txt", 0, &file, sizeof(file),
                               SHGFI_ICON | SHGFI_SMALLICON | SHGFI_USEFILEATTRIBUTES | SHGFI_DISPLAYNAME));
    ASSERT_TRUE(SHGetFileInfoW(u"\\My Documents\\photo.JPG", 0, &picture, sizeof(picture),
                               SHGFI_ICON | SHGFI_SMALLICON | SHGFI_USEFILEATTRIBUTES));
    EXPECT_EQ(std::u16string(file.szDisplayName), u"notes.txt");
    for (HICON icon : { folder.hIcon, file.hIcon, picture.hIcon }) {
        ICONINFO info {};
        ASSERT_TRUE(GetIconInfo(icon, &info));
        BITMAP bm {};
        GetObjectW(info.hbmColor, sizeof(bm), &bm);
        EXPECT_EQ(bm.bmWidth, 16);
        DeleteObject(info.hbmColor);
        DeleteObject(info.hbmMask);
    }
    auto render = [](HICON icon) {
        GdiCanvas canvas(16, 16);
        DrawIconEx(canvas.dc(), 0, 0, icon, 16, 16, 0, nullptr, DI_NORMAL);
        return std::string(reinterpret_cast<char*>(canvas.bits()), 16 * 16 * 4);
    };
    EXPECT_NE(render(folder.hIcon), render(file.hIcon));
    EXPECT_NE(render(picture.hIcon), render(file.hIcon));
    EXPECT_TRUE(DestroyIcon(folder.hIcon));
    EXPECT_TRUE(DestroyIcon(file.hIcon));
    EXPECT_TRUE(DestroyIcon(picture.hIcon));
}

}
