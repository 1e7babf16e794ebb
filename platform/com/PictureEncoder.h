// An encoder of the imaging component and the sink it collects pixels through: the pixels pushed
// into the sink are encoded (JPEG at the quality set, PNG or BMP) and written to the stream when
// the sink ends.
#pragma once

#include "com/ComObject.h"
#include "gdi/PictureCodec.h"

#include <imaging.h>

namespace platform::com {

class PictureEncoder final : public IImageEncoder, public IImageSink, public ComObject<PictureEncoder> {
public:
    explicit PictureEncoder(gdi::PictureFormat format);
    ~PictureEncoder() override;

    STDMETHODIMP QueryInterface(REFIID iid, void** out) override;
    STDMETHODIMP_(ULONG) AddRef() override { return add_ref(); }
    STDMETHODIMP_(ULONG) Release() override { return release(); }

    STDMETHODIMP InitEncoder(IStream* stream) override;
    STDMETHODIMP TerminateEncoder() override;
    STDMETHODIMP GetEncodeSink(IImageSink** sink) override;
    STDMETHODIMP SetFrameDimension(const GUID*) override { return S_OK; }
    STDMETHODIMP GetEncoderParameterListSize(UINT* size) override;
    STDMETHODIMP GetEncoderParameterList(UINT size, EncoderParameters* parameters) override;
    STDMETHODIMP SetEncoderParameters(const EncoderParameters* parameters) override;

    STDMETHODIMP BeginSink(ImageInfo* info, RECT* subarea) override;
    STDMETHODIMP EndSink(HRESULT status) override;
    STDMETHODIMP SetPalette(const ColorPalette*) override { return S_OK; }
    STDMETHODIMP GetPixelDataBuffer(const RECT* rect, PixelFormatID format, BOOL last_pass, BitmapData* data) override;
    STDMETHODIMP ReleasePixelDataBuffer(const BitmapData* data) override;
    STDMETHODIMP PushPixelData(const RECT* rect, const BitmapData* data, BOOL last_pass) override;
    STDMETHODIMP PushRawData(const void*, UINT) override { return E_NOTIMPL; }
    STDMETHODIMP GetPropertyBuffer(UINT, PropertyItem**) override { return E_NOTIMPL; }
    STDMETHODIMP PushPropertyItems(UINT, UINT, PropertyItem*) override { return S_OK; }

private:
    HRESULT copy_in(const RECT& rect, const BitmapData& data);

    gdi::PictureFormat m_format;
    IStream* m_stream { nullptr };
    int m_quality { 75 };
    bool m_began { false };
    gdi::Picture m_picture;
    RECT m_buffer_rect {};
    std::vector<uint32_t> m_buffer;
};

}
