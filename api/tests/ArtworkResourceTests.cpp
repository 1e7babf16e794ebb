// The pictures the library and the program carry: the strips in the library, the contact and
// presence icons in the program (here the test program, which stands in for it).
#include <api/Api.h>

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

struct Bytes {
    const uint8_t* data { nullptr };
    DWORD size { 0 };
};

Bytes Resource(HMODULE module, LPCWSTR name, LPCWSTR type)
{
    HRSRC found = FindResourceW(module, name, type);
    if (!found)
        return {};
    return { static_cast<const uint8_t*>(LockResource(LoadResource(module, found))), SizeofResource(module, found) };
}

uint32_t BigEndian(const uint8_t* at)
{
    return (uint32_t { at[0] } << 24) | (at[1] << 16) | (at[2] << 8) | at[3];
}

TEST(ArtworkResources, StripsArePngsOfTheirCellRows)
{
    HMODULE api = GetModuleHandleW(u"api.dll");
    ASSERT_NE(api, nullptr);
    struct Case {
        int id;
        uint32_t width, height;
        uint8_t colourType; // 6 RGBA, 2 RGB
    };
    for (const Case& c : { Case { 103, 3856, 11, 6 }, Case { 104, 810, 16, 2 } }) {
        Bytes png = Resource(api, MAKEINTRESOURCEW(c.id), u"GIF");
        ASSERT_GT(png.size, 33u) << c.id;
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(png.data) + 1, 3), "PNG");
        EXPECT_EQ(BigEndian(png.data + 16), c.width);
        EXPECT_EQ(BigEndian(png.data + 20), c.height);
        EXPECT_EQ(png.data[24], 8); // bits per sample
        EXPECT_EQ(png.data[25], c.colourType);
    }
}

TEST(ArtworkResources, IconGroupsHoldEightBitImagesOfEachSize)
{
    const char16_t* names[] = { u"CONTACT_ONLINE", u"CONTACT_BOT", u"CONTACT_PC", u"CONTACT_MOBILE",
                                u"CONTACT_MAC", u"CONTACT_IPHONE", u"GROUP", u"OVERLAY_AWAY",
                                u"OVERLAY_INVISIBLE", u"OVERLAY_BUSY" };
    HMODULE program = GetModuleHandleW(nullptr);
    for (const char16_t* name : names) {
        std::u16string label(name);
        SCOPED_TRACE(std::string(label.begin(), label.end()));
        Bytes group = Resource(program, name, RT_GROUP_ICON);
        ASSERT_GE(group.size, 6u);
        int count = group.data[4] | (group.data[5] << 8);
        ASSERT_EQ(group.size, 6u + 14u * count);
        std::vector<int> eightBit;
        int deep = 0;
        for (int i = 0; i < count; ++i) {
            const uint8_t* entry = group.data + 6 + 14 * i;
            int bits = entry[6] | (entry[7] << 8);
            int id = entry[12] | (entry[13] << 8);
            Bytes image = Resource(program, MAKEINTRESOURCEW(id), RT_ICON);
            EXPECT_EQ(image.size, static_cast<DWORD>(entry[8] | (entry[9] << 8) | (entry[10] << 16)));
            if (bits == 8)
                eightBit.push_back(entry[0]);
            if (bits == 32)
                ++deep;
        }
        EXPECT_EQ(eightBit, (std::vector<int> { 44, 32, 22, 16 }));
        EXPECT_EQ(deep, label.rfind(u"OVERLAY_", 0) == 0 ? 4 : 0);
    }
}

TEST(ArtworkResources, StripBitmapsLoadFromTheLibrary)
{
    struct Case {
        HBITMAP (*load)();
        LONG width, height;
    };
    for (const Case& c : { Case { QV_GetFlagStripBitmap, 3856, 11 }, Case { QV_GetSmileyStripBitmap, 810, 16 } }) {
        HBITMAP strip = c.load();
        ASSERT_NE(strip, nullptr);
        BITMAP described {};
        ASSERT_TRUE(GetObjectW(strip, sizeof(described), &described));
        EXPECT_EQ(described.bmWidth, c.width);
        EXPECT_EQ(described.bmHeight, c.height);
        DeleteObject(strip);
    }
}

}
