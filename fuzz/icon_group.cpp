// Arbitrary bytes as an icon-group directory followed by an icon image, the two resource layouts
// that programs also parse themselves.
#include <windows.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2 || size > (1 << 18))
        return 0;
    // The first byte says where the directory ends and the image begins.
    size_t split = 2 + (data[0] * 14) % (size - 1);
    if (split > size)
        split = size;
    // The directory reader takes no length: give it its claimed entries, zero-padded. The room
    // for the most a count can claim is zeroed once; each input clears only what it wrote.
    static std::vector<uint8_t> directory(6 + 65535 * 14, 0);
    std::copy(data + 1, data + split, directory.begin());
    LookupIconIdFromDirectoryEx(directory.data(), TRUE, 16, 16, 0);
    LookupIconIdFromDirectoryEx(directory.data(), TRUE, 44, 44, 0);
    std::fill(directory.begin(), directory.begin() + static_cast<std::ptrdiff_t>(split - 1), 0);
    std::vector<uint8_t> image(data + split, data + size);
    for (int s : { 0, 16 }) {
        HICON icon = CreateIconFromResourceEx(image.data(), static_cast<DWORD>(image.size()), TRUE, 0x30000, s, s, 0);
        if (!icon)
            continue;
        BITMAPINFO bmi {};
        bmi.bmiHeader = BITMAPINFOHEADER { sizeof(BITMAPINFOHEADER), 20, 20, 1, 32, BI_RGB, 0, 0, 0, 0, 0 };
        void* bits = nullptr;
        HBITMAP section = CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(dc, section);
        DrawIconEx(dc, 1, 1, icon, 18, 18, 0, nullptr, DI_NORMAL);
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(section);
        DestroyIcon(icon);
    }
    return 0;
}
