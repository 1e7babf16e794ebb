// The imaging component's factory: images from buffers, files and streams, and encoders.
#pragma once

#include "com/ComObject.h"

#include <imaging.h>

namespace platform::com {

class ImagingFactory final : public IImagingFactory, public ComObject<ImagingFactory> {
public:
    STDMETHODIMP QueryInterface(REFIID iid, void** out) override;
    STDMETHODIMP_(ULONG) AddRef() override { return add_ref(); }
    STDMETHODIMP_(ULONG) Release() override { return release(); }

    STDMETHODIMP CreateImageFromStream(IStream* stream, IImage** image) override;
    STDMETHODIMP CreateImageFromFile(const WCHAR* path, IImage** image) override;
    STDMETHODIMP CreateImageFromBuffer(const void* buffer, UINT size, BufferDisposalFlag disposal, IImage** image) override;
    STDMETHODIMP CreateNewBitmap(UINT width, UINT height, PixelFormatID format, IBitmapImage** bitmap) override;
    STDMETHODIMP CreateBitmapFromImage(IImage* image, UINT width, UINT height, PixelFormatID format,
                                       InterpolationHint hint, IBitmapImage** bitmap) override;
    STDMETHODIMP CreateBitmapFromBuffer(BitmapData* data, IBitmapImage** bitmap) override;
    STDMETHODIMP CreateImageDecoder(IStream* stream, DecoderInitFlag flags, IImageDecoder** decoder) override;
    STDMETHODIMP CreateImageEncoderToStream(const CLSID* clsid, IStream* stream, IImageEncoder** encoder) override;
    STDMETHODIMP CreateImageEncoderToFile(const CLSID* clsid, const WCHAR* path, IImageEncoder** encoder) override;
    STDMETHODIMP GetInstalledDecoders(UINT* count, ImageCodecInfo** decoders) override;
    STDMETHODIMP GetInstalledEncoders(UINT* count, ImageCodecInfo** encoders) override;
    STDMETHODIMP InstallImageCodec(const ImageCodecInfo*) override { return E_NOTIMPL; }
    STDMETHODIMP UninstallImageCodec(const WCHAR*, UINT) override { return E_NOTIMPL; }
};

}
