// Arbitrary bytes as a picture file in a folder the file browser lists: the row's thumbnail is
// made, or the row ends at the shell's icon. A header claiming a huge or strip-shaped picture
// must never turn into a huge thumbnail.
#include "FuzzDeviceRoot.h"

#include <toolkit/FileItem.h>

#include <objbase.h>
#include <win/shellimages.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int kEdge = 32;
constexpr const char16_t* kPicture = u"\\picture.jpg";

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = [] {
        if (FuzzDeviceRoot("thumbnail").empty())
            return false;
        CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        return true;
    }();
    if (!ready)
        return 0;
    if (size > 1 << 20)
        return 0;
    // Written without a stream: its buffer cost more than the bytes.
    static const std::string path = FuzzDeviceRoot("thumbnail") + "/picture.jpg";
    const int file = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (file < 0)
        return 0;
    const bool written = write(file, data, size) == static_cast<ssize_t>(size);
    close(file);
    if (!written)
        return 0;

    if (HICON icon = MakeThumbnailIcon(kPicture, kEdge)) {
        ICONINFO info {};
        BITMAP colour {};
        if (!GetIconInfo(icon, &info) || !GetObjectW(info.hbmColor, sizeof(colour), &colour) || colour.bmWidth != kEdge
            || colour.bmHeight != kEdge)
            std::abort();
        DeleteObject(info.hbmColor);
        DeleteObject(info.hbmMask);
        DestroyIcon(icon);
        return 0;
    }
    SHFILEINFOW shell {};
    if (!SHGetFileInfoW(kPicture, 0, &shell, sizeof(shell), SHGFI_ICON | SHGFI_SMALLICON) || !shell.hIcon)
        std::abort();
    DestroyIcon(shell.hIcon);
    return 0;
}
