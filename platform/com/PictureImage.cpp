#include "com/PictureImage.h"

#include "gdi/DeviceContext.h"

#include <algorithm>
#include <atomic>

namespace platform::com {

namespace {

std::atomic<bool> imaging_available { true };

const GUID& format_guid(gdi::PictureFormat f)
{
    switch (f) {
    case gdi::PictureFormat::Jpeg:
        return ImageFormatJPEG;
    case gdi::PictureFormat::Png:
        return ImageFormatPNG;
    case gdi::PictureFormat::Gif:
        return ImageFormatGIF;
    case gdi::PictureFormat::Bmp:
        return ImageFormatBMP;
    default:
        return ImageFormatMemoryBMP;
    }
}

// Pictures are measured at the screen's customary 96 pixels per inch.
constexpr int himetric_per_inch = 2540;
constexpr int dpi = 96;

}

void SetImagingAvailable(bool available)
{
    imaging_available = available;
}

bool ImagingAvailable()
{
    return imaging_available;
}

PictureImage::PictureImage(gdi::Picture picture)
    : m_picture(std::move(picture))
{
}

PictureImage* PictureImage::decode(const uint8_t* data, size_t size, HRESULT& result)
{
    if (!data || size == 0) {
        result = E_INVALIDARG;
        return nullptr;
    }
    if (gdi::SniffPicture(data, size) == gdi::PictureFormat::Unknown) {
        result = E_FAIL;
        return nullptr;
    }
    auto picture = gdi::DecodePicture(data, size);
    if (!picture) {
        result = E_FAIL;
        return nullptr;
    }
    result = S_OK;
    return new PictureImage(std::move(*picture));
}

STDMETHODIMP PictureImage::QueryInterface(REFIID iid, void** out)
{
    return query(iid, out,
                 { { &IID_IUnknown, static_cast<IImage*>(this) },
                   { &IID_IImage, static_cast<IImage*>(this) },
                   { &IID_IBitmapImage, static_cast<IBitmapImage*>(this) } });
}

STDMETHODIMP PictureImage::GetPhysicalDimension(SIZE* size)
{
    if (!size)
        return E_POINTER;
    size->cx = m_picture.width * himetric_per_inch / dpi;
    size->cy = m_picture.height * himetric_per_inch / dpi;
    return S_OK;
}

STDMETHODIMP PictureImage::GetImageInfo(ImageInfo* info)
{
    if (!info)
        return E_POINTER;
    *info = ImageInfo {};
    info->RawDataFormat = format_guid(m_picture.format);
    info->PixelFormat = m_picture.alpha ? PixelFormat32bppARGB : PixelFormat24bppRGB;
    info->Width = static_cast<UINT>(m_picture.width);
    info->Height = static_cast<UINT>(m_picture.height);
    info->TileWidth = info->Width;
    info->TileHeight = 1;
    info->Xdpi = dpi;
    info->Ydpi = dpi;
    info->Flags = ImageFlagsColorSpaceRGB | ImageFlagsHasRealPixelSize | ImageFlagsReadOnly | m_flags
        | (m_picture.alpha ? ImageFlagsHasAlpha : 0);
    return S_OK;
}

STDMETHODIMP PictureImage::SetImageFlags(UINT flags)
{
    // Decoded pixels are always kept; the flag is remembered and reported.
    m_flags = flags & ImageFlagsCaching;
    return S_OK;
}

STDMETHODIMP PictureImage::Draw(HDC dc, const RECT* destination, const RECT* source)
{
    auto context = gdi::FindDC(dc);
    if (!context || !destination)
        return E_INVALIDARG;
    const gdi::Picture* from = &m_picture;
    gdi::Picture cropped;
    if (source) {
        // The source rectangle is in 0.01 mm of the picture.
        int l = std::clamp<int>(source->left * dpi / himetric_per_inch, 0, m_picture.width);
        int t = std::clamp<int>(source->top * dpi / himetric_per_inch, 0, m_picture.height);
        int r = std::clamp<int>(source->right * dpi / himetric_per_inch, l, m_picture.width);
        int b = std::clamp<int>(source->bottom * dpi / himetric_per_inch, t, m_picture.height);
        if (r <= l || b <= t)
            return E_INVALIDARG;
        cropped.width = r - l;
        cropped.height = b - t;
        cropped.alpha = m_picture.alpha;
        for (int y = t; y < b; ++y)
            cropped.argb.insert(cropped.argb.end(), m_picture.argb.begin() + static_cast<ptrdiff_t>(y) * m_picture.width + l,
                                m_picture.argb.begin() + static_cast<ptrdiff_t>(y) * m_picture.width + r);
        from = &cropped;
    }
    RECT to = context->to_target(*destination);
    int width = to.right - to.left, height = to.bottom - to.top;
    if (width <= 0 || height <= 0)
        return E_INVALIDARG;
    if (static_cast<int64_t>(width) * height > gdi::max_picture_pixels)
        return E_OUTOFMEMORY;
    gdi::Picture scaled = (width == from->width && height == from->height) ? *from : gdi::ScalePicture(*from, width, height);
    gdi::PixelBuffer& target = context->target();
    for (int row = 0; row < height; ++row)
        context->for_each_clipped(to.top + row, to.left, to.right, [&](int y, int a, int b) {
            for (int x = a; x < b; ++x) {
                uint32_t p = scaled.argb[static_cast<size_t>(row) * width + (x - to.left)];
                uint32_t alpha = scaled.alpha ? p >> 24 : 255;
                if (alpha == 255) {
                    target.put(x, y, p & 0xFFFFFF);
                    continue;
                }
                if (alpha == 0)
                    continue;
                uint32_t d = target.get(x, y), out = 0;
                for (int shift = 0; shift < 24; shift += 8)
                    out |= ((((p >> shift) & 0xFF) * alpha + ((d >> shift) & 0xFF) * (255 - alpha) + 127) / 255) << shift;
                target.put(x, y, out);
            }
        });
    return S_OK;
}

STDMETHODIMP PictureImage::PushIntoSink(IImageSink* sink)
{
    if (!sink)
        return E_POINTER;
    ImageInfo info;
    GetImageInfo(&info);
    info.PixelFormat = PixelFormat32bppARGB;
    HRESULT hr = sink->BeginSink(&info, nullptr);
    if (FAILED(hr))
        return hr;
    RECT all { 0, 0, m_picture.width, m_picture.height };
    BitmapData data {};
    data.Width = static_cast<UINT>(m_picture.width);
    data.Height = static_cast<UINT>(m_picture.height);
    data.Stride = m_picture.width * 4;
    data.PixelFormat = PixelFormat32bppARGB;
    data.Scan0 = m_picture.argb.data();
    hr = sink->PushPixelData(&all, &data, TRUE);
    HRESULT end = sink->EndSink(hr);
    return FAILED(hr) ? hr : end;
}

STDMETHODIMP PictureImage::GetThumbnail(UINT width, UINT height, IImage** thumbnail)
{
    if (!thumbnail)
        return E_POINTER;
    *thumbnail = nullptr;
    if (width == 0 || height == 0)
        return E_INVALIDARG;
    if (static_cast<uint64_t>(width) * height > static_cast<uint64_t>(gdi::max_picture_pixels))
        return E_OUTOFMEMORY;
    auto* image = new PictureImage(gdi::ScalePicture(m_picture, static_cast<int>(width), static_cast<int>(height)));
    image->m_picture.format = gdi::PictureFormat::Unknown;
    *thumbnail = image;
    return S_OK;
}

STDMETHODIMP PictureImage::GetSize(SIZE* size)
{
    if (!size)
        return E_POINTER;
    *size = SIZE { m_picture.width, m_picture.height };
    return S_OK;
}

STDMETHODIMP PictureImage::GetPixelFormatID(PixelFormatID* format)
{
    if (!format)
        return E_POINTER;
    *format = PixelFormat32bppARGB;
    return S_OK;
}

STDMETHODIMP PictureImage::LockBits(const RECT* rect, UINT, PixelFormatID format, BitmapData* data)
{
    if (!data)
        return E_POINTER;
    if (format != PixelFormat32bppARGB && format != PixelFormatDontCare)
        return E_NOTIMPL;
    if (m_locked)
        return E_FAIL;
    RECT r = rect ? *rect : RECT { 0, 0, m_picture.width, m_picture.height };
    if (r.left < 0 || r.top < 0 || r.right > m_picture.width || r.bottom > m_picture.height || r.right <= r.left
        || r.bottom <= r.top)
        return E_INVALIDARG;
    data->Width = static_cast<UINT>(r.right - r.left);
    data->Height = static_cast<UINT>(r.bottom - r.top);
    data->Stride = m_picture.width * 4;
    data->PixelFormat = PixelFormat32bppARGB;
    data->Scan0 = m_picture.argb.data() + static_cast<size_t>(r.top) * m_picture.width + r.left;
    m_locked = true;
    return S_OK;
}

STDMETHODIMP PictureImage::UnlockBits(const BitmapData*)
{
    if (!m_locked)
        return E_FAIL;
    m_locked = false;
    return S_OK;
}

STDMETHODIMP PictureImage::GetPalette(ColorPalette**)
{
    return E_NOTIMPL;
}

STDMETHODIMP PictureImage::SetPalette(const ColorPalette*)
{
    return E_NOTIMPL;
}

}
