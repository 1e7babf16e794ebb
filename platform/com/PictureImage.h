// An image of the imaging component: decoded pixels that can be drawn into a DC, scaled into a
// thumbnail, pushed into a sink or locked for direct access.
#pragma once

#include "com/ComObject.h"
#include "gdi/PictureCodec.h"

#include <imaging.h>

namespace platform::com {

class PictureImage final : public IImage, public IBitmapImage, public ComObject<PictureImage> {
public:
    explicit PictureImage(gdi::Picture picture);

    // Null (and a failure result in `result`) when the bytes are not a picture this layer reads.
    static PictureImage* decode(const uint8_t* data, size_t size, HRESULT& result);

    STDMETHODIMP QueryInterface(REFIID iid, void** out) override;
    STDMETHODIMP_(ULONG) AddRef() override { return add_ref(); }
    STDMETHODIMP_(ULONG) Release() override { return release(); }

    STDMETHODIMP GetPhysicalDimension(SIZE* size) override;
    STDMETHODIMP GetImageInfo(ImageInfo* info) override;
    STDMETHODIMP SetImageFlags(UINT flags) override;
    STDMETHODIMP Draw(HDC dc, const RECT* destination, const RECT* source) override;
    STDMETHODIMP PushIntoSink(IImageSink* sink) override;
    STDMETHODIMP GetThumbnail(UINT width, UINT height, IImage** thumbnail) override;

    STDMETHODIMP GetSize(SIZE* size) override;
    STDMETHODIMP GetPixelFormatID(PixelFormatID* format) override;
    STDMETHODIMP LockBits(const RECT* rect, UINT flags, PixelFormatID format, BitmapData* data) override;
    STDMETHODIMP UnlockBits(const BitmapData* data) override;
    STDMETHODIMP GetPalette(ColorPalette** palette) override;
    STDMETHODIMP SetPalette(const ColorPalette* palette) override;

    const gdi::Picture& picture() const { return m_picture; }

private:
    gdi::Picture m_picture;
    UINT m_flags { 0 };
    bool m_locked { false };
};

// The layer's imaging answers only while this is true (a device profile may lack the component).
void SetImagingAvailable(bool available);
bool ImagingAvailable();

}
