#include "com/ImagingFactory.h"

#include "com/MemoryStream.h"
#include "com/PictureEncoder.h"
#include "com/PictureImage.h"

#include <win/kernel.h>

#include <cstdio>
#include <string>
#include <vector>

namespace platform::com {

namespace {

DEFINE_GUID(clsid_jpeg_codec, 0x5F1A2C01, 0x6B0E, 0x4E7D, 0x9A, 0x11, 0x4C, 0x0D, 0x7E, 0x21, 0x30, 0x01);
DEFINE_GUID(clsid_png_codec, 0x5F1A2C02, 0x6B0E, 0x4E7D, 0x9A, 0x11, 0x4C, 0x0D, 0x7E, 0x21, 0x30, 0x02);
DEFINE_GUID(clsid_gif_codec, 0x5F1A2C03, 0x6B0E, 0x4E7D, 0x9A, 0x11, 0x4C, 0x0D, 0x7E, 0x21, 0x30, 0x03);
DEFINE_GUID(clsid_bmp_codec, 0x5F1A2C04, 0x6B0E, 0x4E7D, 0x9A, 0x11, 0x4C, 0x0D, 0x7E, 0x21, 0x30, 0x04);

struct Codec {
    const GUID* clsid;
    const GUID* format;
    const char16_t* name;
    const char16_t* extensions;
    const char16_t* mime;
    gdi::PictureFormat kind;
    bool encodes;
};

// Only what this layer really writes is offered as an encoder.
const Codec codecs[] = {
    { &clsid_jpeg_codec, &ImageFormatJPEG, u"JPEG", u"*.JPG;*.JPEG;*.JPE;*.JFIF", u"image/jpeg", gdi::PictureFormat::Jpeg, true },
    { &clsid_png_codec, &ImageFormatPNG, u"PNG", u"*.PNG", u"image/png", gdi::PictureFormat::Png, true },
    { &clsid_bmp_codec, &ImageFormatBMP, u"BMP", u"*.BMP;*.DIB", u"image/bmp", gdi::PictureFormat::Bmp, true },
    { &clsid_gif_codec, &ImageFormatGIF, u"GIF", u"*.GIF", u"image/gif", gdi::PictureFormat::Gif, false },
};

size_t text_size(const char16_t* s)
{
    return (std::char_traits<char16_t>::length(s) + 1) * sizeof(char16_t);
}

// One task-memory block: the array, then the texts it points to; the caller frees the block.
HRESULT codec_list(bool encoders, UINT* count, ImageCodecInfo** out)
{
    if (!count || !out)
        return E_POINTER;
    std::vector<const Codec*> chosen;
    for (const Codec& c : codecs)
        if (!encoders || c.encodes)
            chosen.push_back(&c);
    size_t size = chosen.size() * sizeof(ImageCodecInfo);
    for (const Codec* c : chosen)
        size += text_size(c->name) + text_size(c->extensions) + text_size(c->mime);
    auto* block = static_cast<uint8_t*>(CoTaskMemAlloc(size));
    if (!block)
        return E_OUTOFMEMORY;
    auto* infos = reinterpret_cast<ImageCodecInfo*>(block);
    auto* text = reinterpret_cast<char16_t*>(block + chosen.size() * sizeof(ImageCodecInfo));
    auto place = [&](const char16_t* s) {
        size_t n = std::char_traits<char16_t>::length(s) + 1;
        std::char_traits<char16_t>::copy(text, s, n);
        const char16_t* at = text;
        text += n;
        return at;
    };
    for (size_t i = 0; i < chosen.size(); ++i) {
        const Codec& c = *chosen[i];
        ImageCodecInfo& info = infos[i];
        info = ImageCodecInfo {};
        info.Clsid = *c.clsid;
        info.FormatID = *c.format;
        info.CodecName = place(c.name);
        info.FilenameExtension = place(c.extensions);
        info.MimeType = place(c.mime);
        info.Flags = ImageCodecFlagsBuiltin | ImageCodecFlagsDecoder | (c.encodes ? ImageCodecFlagsEncoder : 0);
        info.Version = 1;
    }
    *count = static_cast<UINT>(chosen.size());
    *out = infos;
    return S_OK;
}

HRESULT image_from_bytes(const std::vector<uint8_t>& bytes, IImage** image)
{
    HRESULT result = S_OK;
    PictureImage* decoded = PictureImage::decode(bytes.data(), bytes.size(), result);
    if (!decoded)
        return result;
    *image = decoded;
    return S_OK;
}

}

STDMETHODIMP ImagingFactory::QueryInterface(REFIID iid, void** out)
{
    return query(iid, out,
                 { { &IID_IUnknown, static_cast<IUnknown*>(this) }, { &IID_IImagingFactory, static_cast<IImagingFactory*>(this) } });
}

STDMETHODIMP ImagingFactory::CreateImageFromStream(IStream* stream, IImage** image)
{
    if (!stream || !image)
        return E_POINTER;
    *image = nullptr;
    std::vector<uint8_t> bytes;
    if (!ReadAll(stream, bytes))
        return E_FAIL;
    return image_from_bytes(bytes, image);
}

STDMETHODIMP ImagingFactory::CreateImageFromFile(const WCHAR* path, IImage** image)
{
    if (!path || !image)
        return E_POINTER;
    *image = nullptr;
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return E_FAIL;
    std::vector<uint8_t> bytes;
    uint8_t chunk[65536];
    DWORD n = 0;
    while (ReadFile(file, chunk, sizeof(chunk), &n, nullptr) && n > 0) {
        bytes.insert(bytes.end(), chunk, chunk + n);
        if (bytes.size() > (1u << 30)) {
            CloseHandle(file);
            return E_OUTOFMEMORY;
        }
    }
    CloseHandle(file);
    return image_from_bytes(bytes, image);
}

STDMETHODIMP ImagingFactory::CreateImageFromBuffer(const void* buffer, UINT size, BufferDisposalFlag disposal,
                                                   IImage** image)
{
    if (!buffer || !image)
        return E_POINTER;
    *image = nullptr;
    HRESULT result = S_OK;
    PictureImage* decoded = PictureImage::decode(static_cast<const uint8_t*>(buffer), size, result);
    if (!decoded)
        return result;
    // The pixels are decoded at once, so a buffer handed over can be let go now.
    if (disposal == BufferDisposalFlagGlobalFree)
        GlobalFree(const_cast<void*>(buffer));
    else if (disposal == BufferDisposalFlagCoTaskMemFree)
        CoTaskMemFree(const_cast<void*>(buffer));
    *image = decoded;
    return S_OK;
}

STDMETHODIMP ImagingFactory::CreateNewBitmap(UINT width, UINT height, PixelFormatID, IBitmapImage** bitmap)
{
    if (!bitmap)
        return E_POINTER;
    *bitmap = nullptr;
    if (width == 0 || height == 0 || static_cast<uint64_t>(width) * height > static_cast<uint64_t>(gdi::max_picture_pixels))
        return E_INVALIDARG;
    gdi::Picture picture;
    picture.width = static_cast<int>(width);
    picture.height = static_cast<int>(height);
    picture.alpha = true;
    picture.argb.assign(static_cast<size_t>(width) * height, 0);
    *bitmap = new PictureImage(std::move(picture));
    return S_OK;
}

STDMETHODIMP ImagingFactory::CreateBitmapFromImage(IImage* image, UINT width, UINT height, PixelFormatID,
                                                   InterpolationHint, IBitmapImage** bitmap)
{
    if (!image || !bitmap)
        return E_POINTER;
    *bitmap = nullptr;
    ImageInfo info {};
    HRESULT hr = image->GetImageInfo(&info);
    if (FAILED(hr))
        return hr;
    IImage* thumbnail = nullptr;
    hr = image->GetThumbnail(width ? width : info.Width, height ? height : info.Height, &thumbnail);
    if (FAILED(hr))
        return hr;
    hr = thumbnail->QueryInterface(IID_IBitmapImage, reinterpret_cast<void**>(bitmap));
    thumbnail->Release();
    return hr;
}

STDMETHODIMP ImagingFactory::CreateBitmapFromBuffer(BitmapData* data, IBitmapImage** bitmap)
{
    if (!data || !bitmap || !data->Scan0)
        return E_POINTER;
    *bitmap = nullptr;
    if (data->PixelFormat != PixelFormat32bppARGB && data->PixelFormat != PixelFormat32bppRGB
        && data->PixelFormat != PixelFormat24bppRGB)
        return E_NOTIMPL;
    if (data->Width == 0 || data->Height == 0
        || static_cast<uint64_t>(data->Width) * data->Height > static_cast<uint64_t>(gdi::max_picture_pixels))
        return E_INVALIDARG;
    gdi::Picture picture;
    picture.width = static_cast<int>(data->Width);
    picture.height = static_cast<int>(data->Height);
    picture.alpha = data->PixelFormat == PixelFormat32bppARGB;
    for (UINT y = 0; y < data->Height; ++y) {
        const auto* row = static_cast<const uint8_t*>(data->Scan0) + static_cast<ptrdiff_t>(y) * data->Stride;
        for (UINT x = 0; x < data->Width; ++x) {
            uint32_t v;
            if (data->PixelFormat == PixelFormat24bppRGB)
                v = 0xFF000000u | (static_cast<uint32_t>(row[x * 3 + 2]) << 16) | (row[x * 3 + 1] << 8) | row[x * 3];
            else {
                std::memcpy(&v, row + x * 4, 4);
                if (!picture.alpha)
                    v |= 0xFF000000u;
            }
            picture.argb.push_back(v);
        }
    }
    *bitmap = new PictureImage(std::move(picture));
    return S_OK;
}

STDMETHODIMP ImagingFactory::CreateImageDecoder(IStream*, DecoderInitFlag, IImageDecoder** decoder)
{
    if (decoder)
        *decoder = nullptr;
    return E_NOTIMPL;
}

STDMETHODIMP ImagingFactory::CreateImageEncoderToStream(const CLSID* clsid, IStream* stream, IImageEncoder** encoder)
{
    if (!clsid || !stream || !encoder)
        return E_POINTER;
    *encoder = nullptr;
    for (const Codec& c : codecs)
        if (c.encodes && IsEqualGUID(*clsid, *c.clsid)) {
            auto* created = new PictureEncoder(c.kind);
            HRESULT hr = created->InitEncoder(stream);
            if (FAILED(hr)) {
                created->Release();
                return hr;
            }
            *encoder = created;
            return S_OK;
        }
    return REGDB_E_CLASSNOTREG;
}

STDMETHODIMP ImagingFactory::CreateImageEncoderToFile(const CLSID*, const WCHAR*, IImageEncoder** encoder)
{
    if (encoder)
        *encoder = nullptr;
    return E_NOTIMPL;
}

STDMETHODIMP ImagingFactory::GetInstalledDecoders(UINT* count, ImageCodecInfo** decoders)
{
    return codec_list(false, count, decoders);
}

STDMETHODIMP ImagingFactory::GetInstalledEncoders(UINT* count, ImageCodecInfo** encoders)
{
    return codec_list(true, count, encoders);
}

}
