// Arbitrary bytes as a received picture: decoded, measured, drawn into a bitmap and re-encoded.
#include <common/Image.h>

#include <objbase.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = [] {
        CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        return IsImagingAvailable();
    }();
    if (!ready || size > 1 << 20)
        return 0;
    Image image(data, size);
    UINT width = 0;
    UINT height = 0;
    // Keep what a hostile header may ask for within reason: the program shows these pictures.
    if (image.Size(width, height) && static_cast<uint64_t>(width) * height <= 1 << 22) {
        if (HBITMAP bitmap = DecodeImageToBitmap(data, size))
            DeleteObject(bitmap);
        uint8_t* out = nullptr;
        uint32_t length = 0;
        if (image.Encode(&out, &length, 65535, u"image/jpeg", 64))
            std::free(out);
    }
    return 0;
}
