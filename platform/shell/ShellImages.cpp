// Pictures kept as "GIF" resources (the bytes may be any picture the codecs read) loaded as bitmaps.
#include "gdi/PictureCodec.h"

#include <aygshell.h>

#include <cstring>

PLATFORM_API HBITMAP SHLoadImageResource(HINSTANCE module, UINT id)
{
    HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(id), u"GIF");
    if (!found)
        return nullptr;
    const auto* bytes = static_cast<const uint8_t*>(LockResource(LoadResource(module, found)));
    std::optional<platform::gdi::Picture> picture = platform::gdi::DecodePicture(bytes, SizeofResource(module, found));
    if (!bytes || !picture)
        return nullptr;
    BITMAPINFO info {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = picture->width;
    info.bmiHeader.biHeight = picture->height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bitmap)
        return nullptr;
    // Rows are stored from the bottom up; each pixel keeps its alpha in the fourth byte.
    auto* rows = static_cast<uint32_t*>(bits);
    for (int y = 0; y < picture->height; ++y) {
        const uint32_t* source = picture->argb.data() + static_cast<size_t>(y) * picture->width;
        std::memcpy(rows + static_cast<size_t>(picture->height - 1 - y) * picture->width, source,
                    static_cast<size_t>(picture->width) * sizeof(uint32_t));
    }
    return bitmap;
}
