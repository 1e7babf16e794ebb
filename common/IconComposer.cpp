#include "common/IconComposer.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>

namespace {

// The icon-group directory as stored in the resource: a 6-byte header, then 14-byte entries.
constexpr size_t kDirectoryHeaderSize = 6;
constexpr size_t kDirectoryEntrySize = 14;

struct DirectoryEntry {
    int width { 0 };
    int height { 0 };
    int bitCount { 0 };
    uint32_t bytes { 0 };
    WORD id { 0 };
};

uint16_t ReadWord(const uint8_t* at)
{
    return static_cast<uint16_t>(at[0] | (at[1] << 8));
}

uint32_t ReadDword(const uint8_t* at)
{
    return at[0] | (at[1] << 8) | (at[2] << 16) | (static_cast<uint32_t>(at[3]) << 24);
}

struct ResourceBytes {
    const uint8_t* data { nullptr };
    size_t size { 0 };
};

ResourceBytes LoadResourceBytes(HMODULE module, LPCWSTR id, LPCWSTR type)
{
    HRSRC found = FindResourceW(module, id, type);
    if (!found)
        return {};
    HGLOBAL loaded = LoadResource(module, found);
    if (!loaded)
        return {};
    return { static_cast<const uint8_t*>(LockResource(loaded)), SizeofResource(module, found) };
}

// The 8-bit entry of the wanted size, else the 4-bit one; the first of equal bit counts.
std::optional<DirectoryEntry> ChooseEntry(const ResourceBytes& group, int width, int height, int size)
{
    if (!group.data || group.size < kDirectoryHeaderSize)
        return std::nullopt;
    size_t count = ReadWord(group.data + 4);
    std::optional<DirectoryEntry> best;
    for (size_t i = 0; i < count; ++i) {
        size_t offset = kDirectoryHeaderSize + i * kDirectoryEntrySize;
        if (offset + kDirectoryEntrySize > group.size)
            break;
        const uint8_t* at = group.data + offset;
        DirectoryEntry entry { at[0], at[1], ReadWord(at + 6), ReadDword(at + 8), ReadWord(at + 12) };
        bool fits = (entry.width == width && entry.height == height)
            || (size > 0 && entry.width == size && size <= width && entry.height <= height);
        if (!fits || (entry.bitCount != 4 && entry.bitCount != 8))
            continue;
        if (!best || entry.bitCount > best->bitCount)
            best = entry;
    }
    return best;
}

uint8_t GreyLevel(uint8_t blue, uint8_t green, uint8_t red)
{
    return static_cast<uint8_t>((red * 77 + green * 150 + blue * 29) / 256);
}

}

IconComposer::IconComposer(int width, int height)
    : m_width(width)
    , m_height(height)
    , m_colour(width, height)
    , m_mask(width, height)
{
}

bool IconComposer::DrawResourceIcon(HMODULE module, LPCWSTR id, bool overlay, int size, bool grey)
{
    if (m_width < 0 || m_height < 0 || !m_colour.Bits() || !m_mask.Bits())
        return false;
    std::optional<DirectoryEntry> entry = ChooseEntry(LoadResourceBytes(module, id, RT_GROUP_ICON), m_width,
                                                      m_height, size);
    if (!entry)
        return false;
    ResourceBytes image = LoadResourceBytes(module, MAKEINTRESOURCEW(entry->id), RT_ICON);
    size_t imageSize = std::min<size_t>(image.size, entry->bytes);
    int width = entry->width;
    int height = entry->height;
    int bits = entry->bitCount;
    size_t paletteSize = size_t { 4 } << bits;
    size_t colourStride = ((width * bits + 31) / 32) * 4;
    size_t maskStride = ((width + 31) / 32) * 4;
    size_t maskSize = height * maskStride;
    size_t pixelsAt = sizeof(BITMAPINFOHEADER) + paletteSize;
    // A damaged image is refused rather than read past its end.
    if (!image.data || imageSize < pixelsAt + height * colourStride + maskSize)
        return false;
    const uint8_t* palette = image.data + sizeof(BITMAPINFOHEADER);
    const uint8_t* mask = image.data + imageSize - maskSize;
    int columnOffset = m_width - width;
    if (!overlay) {
        std::memset(m_mask.Bits(), 0xff, static_cast<size_t>(m_mask.Stride()) * m_height);
    }
    for (int row = 0; row < height; ++row) {
        const uint8_t* colours = image.data + pixelsAt + row * colourStride;
        const uint8_t* maskRow = mask + row * maskStride;
        int y = m_height - 1 - row; // image and composer share their bottom row
        for (int column = 0; column < width; ++column) {
            bool transparent = maskRow[column / 8] & (0x80 >> (column % 8));
            int x = column + columnOffset;
            if (!overlay)
                m_mask.SetTransparent(x, y, transparent);
            if (overlay && transparent)
                continue;
            int index = bits == 8 ? colours[column] : (column % 2 ? colours[column / 2] & 0x0f : colours[column / 2] >> 4);
            const uint8_t* entryColour = palette + index * 4;
            uint8_t* pixel = m_colour.Pixel(x, y);
            if (grey) {
                uint8_t level = GreyLevel(entryColour[0], entryColour[1], entryColour[2]);
                pixel[0] = pixel[1] = pixel[2] = level;
            } else {
                pixel[0] = entryColour[0];
                pixel[1] = entryColour[1];
                pixel[2] = entryColour[2];
            }
            if (overlay)
                m_mask.SetTransparent(x, y, false);
        }
    }
    return true;
}

HICON IconComposer::CreateIcon() const
{
    ICONINFO info { TRUE, 0, 0, m_mask.Bitmap(), m_colour.Bitmap() };
    return CreateIconIndirect(&info);
}
