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
    // The directory reader takes no length: it reads the entries the count claims, so the copy
    // holds them, those past the input zeroed. A few zero entries show how the reader takes them;
    // the tens of thousands a count can claim cost a hundred times any input, so the claim is
    // cut to a few past what the input holds.
    constexpr size_t kHeader = 6, kEntry = 14, kZeroEntries = 4;
    std::vector<uint8_t> directory(data + 1, data + split);
    directory.resize(std::max(directory.size(), kHeader), 0);
    const size_t present = (directory.size() - kHeader) / kEntry;
    size_t claimed = directory[4] | size_t(directory[5]) << 8;
    if (claimed > present + kZeroEntries) {
        claimed = present + kZeroEntries;
        directory[4] = static_cast<uint8_t>(claimed);
        directory[5] = static_cast<uint8_t>(claimed >> 8);
    }
    directory.resize(std::max(directory.size(), kHeader + claimed * kEntry), 0);
    LookupIconIdFromDirectoryEx(directory.data(), TRUE, 16, 16, 0);
    LookupIconIdFromDirectoryEx(directory.data(), TRUE, 44, 44, 0);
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
