// Arbitrary bytes as a picture file in a folder the file browser lists: the row's thumbnail is
// made, or the row ends at the shell's icon. A header claiming a huge or strip-shaped picture
// must never turn into a huge thumbnail.
#include <toolkit/FileItem.h>

#include <objbase.h>
#include <platform_test.h>
#include <win/shellimages.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <stdlib.h>

namespace {

constexpr int kEdge = 32;
constexpr const char16_t* kPicture = u"\\picture.jpg";

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The device root is a folder of its own, removed at exit; a plain array outlives every
    // exit handler.
    static char root[] = "/tmp/fuzz-thumbnail-XXXXXX";
    static const bool ready = [] {
        if (!mkdtemp(root))
            return false;
        PlatformTest_SetDeviceRoot(root);
        CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        std::atexit([] { std::filesystem::remove_all(root); });
        return true;
    }();
    if (!ready)
        return 0;
    if (size > 1 << 20)
        return 0;
    FILE* file = std::fopen((std::string(root) + "/picture.jpg").c_str(), "wb");
    if (!file)
        return 0;
    std::fwrite(data, 1, size, file);
    std::fclose(file);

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
