#include "com/PictureEncoder.h"

#include <algorithm>
#include <cstring>

namespace platform::com {

PictureEncoder::PictureEncoder(gdi::PictureFormat format)
    : m_format(format)
{
}

PictureEncoder::~PictureEncoder()
{
    if (m_stream)
        m_stream->Release();
}

STDMETHODIMP PictureEncoder::QueryInterface(REFIID iid, void** out)
{
    return query(iid, out,
                 { { &IID_IUnknown, static_cast<IImageEncoder*>(this) },
                   { &IID_IImageEncoder, static_cast<IImageEncoder*>(this) },
                   { &IID_IImageSink, static_cast<IImageSink*>(this) } });
}

STDMETHODIMP PictureEncoder::InitEncoder(IStream* stream)
{
    if (!stream)
        return E_POINTER;
    if (m_stream)
        return E_FAIL;
    m_stream = stream;
    m_stream->AddRef();
    return S_OK;
}

STDMETHODIMP PictureEncoder::TerminateEncoder()
{
    if (!m_stream)
        return E_FAIL;
    m_stream->Release();
    m_stream = nullptr;
    return S_OK;
}

STDMETHODIMP PictureEncoder::GetEncodeSink(IImageSink** sink)
{
    if (!sink)
        return E_POINTER;
    if (!m_stream)
        return E_FAIL;
    *sink = static_cast<IImageSink*>(this);
    add_ref();
    return S_OK;
}

STDMETHODIMP PictureEncoder::GetEncoderParameterListSize(UINT* size)
{
    if (!size)
        return E_POINTER;
    *size = m_format == gdi::PictureFormat::Jpeg ? sizeof(EncoderParameters) : 0;
    return m_format == gdi::PictureFormat::Jpeg ? S_OK : E_NOTIMPL;
}

STDMETHODIMP PictureEncoder::GetEncoderParameterList(UINT size, EncoderParameters* parameters)
{
    if (m_format != gdi::PictureFormat::Jpeg)
        return E_NOTIMPL;
    if (!parameters || size < sizeof(EncoderParameters))
        return E_INVALIDARG;
    parameters->Count = 1;
    parameters->Parameter[0] = EncoderParameter { EncoderQuality, 0, EncoderParameterValueTypeLongRange, nullptr };
    return S_OK;
}

STDMETHODIMP PictureEncoder::SetEncoderParameters(const EncoderParameters* parameters)
{
    if (!parameters)
        return E_POINTER;
    for (UINT i = 0; i < parameters->Count; ++i) {
        const EncoderParameter& p = parameters->Parameter[i];
        if (!IsEqualGUID(p.Guid, EncoderQuality))
            continue;
        if (m_format != gdi::PictureFormat::Jpeg)
            return E_NOTIMPL;
        if (p.NumberOfValues != 1 || p.Type != EncoderParameterValueTypeLong || !p.Value)
            return E_INVALIDARG;
        LONG quality = *static_cast<const LONG*>(p.Value);
        if (quality < 0 || quality > 100)
            return E_INVALIDARG;
        m_quality = std::max<LONG>(1, quality);
    }
    return S_OK;
}

STDMETHODIMP PictureEncoder::BeginSink(ImageInfo* info, RECT* subarea)
{
    if (!info)
        return E_POINTER;
    if (!m_stream)
        return E_FAIL;
    if (info->Width == 0 || info->Height == 0
        || static_cast<uint64_t>(info->Width) * info->Height > static_cast<uint64_t>(gdi::max_picture_pixels))
        return E_INVALIDARG;
    m_picture = gdi::Picture {};
    m_picture.width = static_cast<int>(info->Width);
    m_picture.height = static_cast<int>(info->Height);
    m_picture.alpha = (info->Flags & ImageFlagsHasAlpha) != 0 && m_format == gdi::PictureFormat::Png;
    m_picture.argb.assign(static_cast<size_t>(m_picture.width) * static_cast<size_t>(m_picture.height), 0xFF000000u);
    // Ask for the whole picture in one pixel layout.
    info->PixelFormat = PixelFormat32bppARGB;
    if (subarea)
        *subarea = RECT { 0, 0, m_picture.width, m_picture.height };
    m_began = true;
    return S_OK;
}

HRESULT PictureEncoder::copy_in(const RECT& rect, const BitmapData& data)
{
    if (!m_began || !data.Scan0)
        return E_FAIL;
    if (rect.left < 0 || rect.top < 0 || rect.right > m_picture.width || rect.bottom > m_picture.height
        || rect.right <= rect.left || rect.bottom <= rect.top)
        return E_INVALIDARG;
    int width = rect.right - rect.left;
    bool has_alpha = data.PixelFormat == PixelFormat32bppARGB;
    if (data.PixelFormat != PixelFormat32bppARGB && data.PixelFormat != PixelFormat32bppRGB
        && data.PixelFormat != PixelFormat24bppRGB)
        return E_NOTIMPL;
    for (int y = rect.top; y < rect.bottom; ++y) {
        const auto* row = static_cast<const uint8_t*>(data.Scan0) + static_cast<ptrdiff_t>(y - rect.top) * data.Stride;
        uint32_t* out = m_picture.argb.data() + static_cast<size_t>(y) * m_picture.width + rect.left;
        for (int x = 0; x < width; ++x) {
            if (data.PixelFormat == PixelFormat24bppRGB) {
                const uint8_t* p = row + x * 3;
                out[x] = 0xFF000000u | (static_cast<uint32_t>(p[2]) << 16) | (p[1] << 8) | p[0];
            } else {
                uint32_t v;
                std::memcpy(&v, row + x * 4, 4);
                out[x] = has_alpha ? v : (v | 0xFF000000u);
            }
        }
    }
    return S_OK;
}

STDMETHODIMP PictureEncoder::GetPixelDataBuffer(const RECT* rect, PixelFormatID format, BOOL, BitmapData* data)
{
    if (!rect || !data)
        return E_POINTER;
    if (!m_began || format != PixelFormat32bppARGB)
        return E_FAIL;
    if (rect->left < 0 || rect->top < 0 || rect->right > m_picture.width || rect->bottom > m_picture.height
        || rect->right <= rect->left || rect->bottom <= rect->top)
        return E_INVALIDARG;
    m_buffer_rect = *rect;
    int width = rect->right - rect->left, height = rect->bottom - rect->top;
    m_buffer.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    data->Width = static_cast<UINT>(width);
    data->Height = static_cast<UINT>(height);
    data->Stride = width * 4;
    data->PixelFormat = PixelFormat32bppARGB;
    data->Scan0 = m_buffer.data();
    return S_OK;
}

STDMETHODIMP PictureEncoder::ReleasePixelDataBuffer(const BitmapData* data)
{
    if (!data || data->Scan0 != m_buffer.data())
        return E_INVALIDARG;
    HRESULT hr = copy_in(m_buffer_rect, *data);
    m_buffer.clear();
    return hr;
}

STDMETHODIMP PictureEncoder::PushPixelData(const RECT* rect, const BitmapData* data, BOOL)
{
    if (!rect || !data)
        return E_POINTER;
    return copy_in(*rect, *data);
}

STDMETHODIMP PictureEncoder::EndSink(HRESULT status)
{
    if (!m_began)
        return E_FAIL;
    m_began = false;
    if (FAILED(status))
        return status;
    std::vector<uint8_t> bytes;
    bool ok = false;
    switch (m_format) {
    case gdi::PictureFormat::Jpeg:
        ok = gdi::EncodeJpeg(m_picture, m_quality, bytes);
        break;
    case gdi::PictureFormat::Png:
        ok = gdi::EncodePng(m_picture, bytes);
        break;
    case gdi::PictureFormat::Bmp:
        ok = gdi::EncodeBmp(m_picture, bytes);
        break;
    default:
        break;
    }
    m_picture = gdi::Picture {};
    if (!ok)
        return E_FAIL;
    ULONG written = 0;
    HRESULT hr = m_stream->Write(bytes.data(), static_cast<ULONG>(bytes.size()), &written);
    if (FAILED(hr))
        return hr;
    return written == bytes.size() ? S_OK : E_FAIL;
}

}
