// Arbitrary bytes as an encoded picture: decode through the imaging factory, then scale and draw
// whatever decodes.
#include <imaging.h>
#include <windows.h>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static IImagingFactory* factory = [] {
        IImagingFactory* f = nullptr;
        CoCreateInstance(CLSID_ImagingFactory, nullptr, CLSCTX_ALL, IID_IImagingFactory, reinterpret_cast<void**>(&f));
        return f;
    }();
    if (!factory || size > (1 << 20))
        return 0;
    IImage* image = nullptr;
    if (FAILED(factory->CreateImageFromBuffer(data, static_cast<UINT>(size), BufferDisposalFlagNone, &image)))
        return 0;
    ImageInfo info {};
    image->GetImageInfo(&info);
    IImage* thumbnail = nullptr;
    if (SUCCEEDED(image->GetThumbnail(7, 5, &thumbnail)))
        thumbnail->Release();
    // One small canvas for the run: what is drawn on it matters, not making it.
    static HDC dc = [] {
        BITMAPINFO bmi {};
        bmi.bmiHeader = BITMAPINFOHEADER { sizeof(BITMAPINFOHEADER), 9, 9, 1, 24, BI_RGB, 0, 0, 0, 0, 0 };
        void* bits = nullptr;
        HDC canvas = CreateCompatibleDC(nullptr);
        SelectObject(canvas, CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0));
        return canvas;
    }();
    RECT r { -2, 1, 8, 9 };
    image->Draw(dc, &r, nullptr);
    image->Release();
    return 0;
}
