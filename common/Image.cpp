#include "common/Image.h"

#include "common/BitmapDC.h"
#include "common/ScreenDC.h"

#include <imaging.h>
#include <objbase.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <utility>

namespace {

enum class Imaging { NotTried, Available, Missing };
Imaging g_imaging = Imaging::NotTried;

constexpr UINT kImageFlagsCaching = 0x20000;
constexpr LONG kFirstQuality = 85;
constexpr LONG kQualityStep = 20;
constexpr LONG kLowestQuality = 20;
constexpr size_t kBmpFileHeaderSize = 14;
constexpr LONG kPixelsPerMetre = 3780;

const CLSID kImagingFactoryClass = { 0x327abda8, 0x072b, 0x11d3, { 0x9d, 0x7b, 0x00, 0x00, 0xf8, 0x1e, 0xf3, 0x2e } };
const IID kImagingFactoryInterface = { 0x327abda7, 0x072b, 0x11d3, { 0x9d, 0x7b, 0x00, 0x00, 0xf8, 0x1e, 0xf3, 0x2e } };
const GUID kEncoderQuality = { 0x1d5be4b5, 0xfa4a, 0x452d, { 0x9c, 0xdd, 0x5d, 0xb3, 0x51, 0x05, 0xe7, 0xeb } };

bool CreateFactory(ComPointer<IImagingFactory>& factory)
{
    return SUCCEEDED(CoCreateInstance(kImagingFactoryClass, nullptr, CLSCTX_ALL, kImagingFactoryInterface,
                                      factory.ReceiveVoid()))
        && factory;
}

IImage* DecodeBuffer(const std::vector<uint8_t>& bytes)
{
    ComPointer<IImagingFactory> factory;
    if (bytes.empty() || !CreateFactory(factory))
        return nullptr;
    ComPointer<IImage> image;
    if (FAILED(factory->CreateImageFromBuffer(bytes.data(), static_cast<UINT>(bytes.size()), BufferDisposalFlagNone,
                                              image.Receive())))
        return nullptr;
    if (image)
        image->SetImageFlags(kImageFlagsCaching);
    return image.Release();
}

// The class of the installed encoder of exactly this MIME type.
bool FindEncoder(IImagingFactory* factory, LPCWSTR mimeType, CLSID& found)
{
    UINT count = 0;
    ImageCodecInfo* encoders = nullptr;
    if (FAILED(factory->GetInstalledEncoders(&count, &encoders)) || !encoders)
        return false;
    bool matched = false;
    for (UINT i = 0; i < count && !matched; ++i) {
        if (encoders[i].MimeType && mimeType && std::u16string_view(encoders[i].MimeType) == mimeType) {
            found = encoders[i].Clsid;
            matched = true;
        }
    }
    CoTaskMemFree(encoders);
    return matched;
}

// One encoding attempt into a new memory stream; the stream, or none on failure.
bool EncodeOnce(IImagingFactory* factory, const CLSID& encoderClass, IImage* picture, uint32_t byteLimit,
                LONG quality, ComPointer<IStream>& stream, bool& fatal)
{
    if (FAILED(CreateStreamOnHGlobal(nullptr, TRUE, stream.Receive())) || !stream)
        return false;
    ComPointer<IImageEncoder> encoder;
    if (FAILED(factory->CreateImageEncoderToStream(&encoderClass, stream.Get(), encoder.Receive())) || !encoder)
        return false;
    fatal = true;
    if (byteLimit != 0) {
        auto* parameters = static_cast<EncoderParameters*>(CoTaskMemAlloc(sizeof(EncoderParameters)));
        if (!parameters)
            return false;
        parameters->Count = 1;
        parameters->Parameter[0].Guid = kEncoderQuality;
        parameters->Parameter[0].NumberOfValues = 1;
        parameters->Parameter[0].Type = EncoderParameterValueTypeLong;
        parameters->Parameter[0].Value = &quality;
        HRESULT set = encoder->SetEncoderParameters(parameters);
        CoTaskMemFree(parameters);
        if (FAILED(set))
            return false;
    }
    ComPointer<IImageSink> sink;
    if (FAILED(encoder->GetEncodeSink(sink.Receive())) || !sink)
        return false;
    HRESULT pushed = picture->PushIntoSink(sink.Get());
    sink.Reset();
    if (FAILED(pushed) || FAILED(encoder->TerminateEncoder()))
        return false;
    fatal = false;
    return true;
}

}

bool IsImagingAvailable()
{
    if (g_imaging == Imaging::NotTried) {
        ComPointer<IImagingFactory> factory;
        g_imaging = CreateFactory(factory) ? Imaging::Available : Imaging::Missing;
    }
    return g_imaging == Imaging::Available;
}

int MimeTypeToExtension(LPCWSTR mimeType, LPWSTR out)
{
    static constexpr std::pair<std::u16string_view, std::u16string_view> kExtensions[] = {
        { u"image/jpeg", u".jpg" }, { u"image/png", u".png" }, { u"image/bmp", u".bmp" },
        { u"image/gif", u".gif" },  { u"image/tiff", u".tif" },
    };
    if (!mimeType)
        return 0;
    for (const auto& [type, extension] : kExtensions) {
        if (type == mimeType) {
            std::memcpy(out, extension.data(), extension.size() * sizeof(WCHAR));
            out[extension.size()] = 0;
            return 1;
        }
    }
    return 0;
}

bool HasImageEncoder(LPCWSTR mimeType)
{
    ComPointer<IImagingFactory> factory;
    CLSID encoder {};
    return CreateFactory(factory) && FindEncoder(factory.Get(), mimeType, encoder);
}

Image::Image(const uint8_t* bytes, size_t length)
    : m_bytes(bytes, bytes + length)
{
    m_image.Reset(DecodeBuffer(m_bytes));
}

Image::~Image() = default;

bool Image::Size(UINT& width, UINT& height) const
{
    ImageInfo info {};
    if (!m_image || FAILED(m_image->GetImageInfo(&info)))
        return false;
    width = info.Width;
    height = info.Height;
    return true;
}

int Image::Encode(uint8_t** out, uint32_t* outLength, uint32_t byteLimit, LPCWSTR mimeType,
                  uint32_t dimensionLimit) const
{
    if (!IsImagingAvailable() || !m_image)
        return 0;
    ComPointer<IImagingFactory> factory;
    CLSID encoderClass {};
    if (!CreateFactory(factory) || !FindEncoder(factory.Get(), mimeType, encoderClass))
        return 0;
    UINT width = 0;
    UINT height = 0;
    if (!Size(width, height))
        return 0;
    IImage* picture = m_image.Get();
    ComPointer<IImage> thumbnail;
    if (byteLimit != 0 && (dimensionLimit < width || dimensionLimit < height)) {
        double scale = static_cast<double>(dimensionLimit) / std::max(width, height);
        if (FAILED(m_image->GetThumbnail(static_cast<UINT>(width * scale), static_cast<UINT>(height * scale),
                                         thumbnail.Receive()))
            || !thumbnail)
            return 0;
        picture = thumbnail.Get();
    }
    LONG quality = kFirstQuality;
    do {
        ComPointer<IStream> stream;
        bool fatal = false;
        if (EncodeOnce(factory.Get(), encoderClass, picture, byteLimit, quality, stream, fatal)) {
            ULARGE_INTEGER size {};
            LARGE_INTEGER zero {};
            if (FAILED(stream->Seek(zero, STREAM_SEEK_END, &size)) || FAILED(stream->Seek(zero, STREAM_SEEK_SET, nullptr)))
                return 0;
            bool fits32 = size.QuadPart <= 0xffffffffu;
            if (byteLimit == 0 || (fits32 && size.QuadPart <= byteLimit)) {
                if (!fits32)
                    return 0;
                auto length = static_cast<uint32_t>(size.QuadPart);
                auto* buffer = static_cast<uint8_t*>(std::malloc(length ? length : 1));
                ULONG read = 0;
                if (!buffer)
                    return 0;
                if (FAILED(stream->Read(buffer, length, &read)) || read != length) {
                    std::free(buffer);
                    return 0;
                }
                *out = buffer;
                *outLength = length;
                return 1;
            }
        } else if (fatal) {
            return 0;
        }
        quality -= kQualityStep;
    } while (byteLimit != 0 && quality > kLowestQuality);
    return 0;
}

std::unique_ptr<Image> Image::FromBitmap(HBITMAP bitmap)
{
    BITMAP described {};
    if (!GetObjectW(bitmap, sizeof(described), &described))
        return nullptr;
    LONG width = described.bmWidth;
    LONG height = described.bmHeight;
    BITMAPINFO info {};
    BITMAPINFOHEADER& header = info.bmiHeader;
    header.biSize = sizeof(BITMAPINFOHEADER);
    header.biWidth = width;
    header.biHeight = height;
    header.biPlanes = 1;
    header.biBitCount = 24;
    header.biCompression = BI_RGB;
    header.biSizeImage = static_cast<DWORD>(height * (((width * 24 + 31) / 32) * 4));
    header.biXPelsPerMeter = kPixelsPerMetre;
    header.biYPelsPerMeter = kPixelsPerMetre;
    ScreenDC screen;
    void* bits = nullptr;
    HBITMAP section = CreateDIBSection(screen.Handle(), &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!section)
        return nullptr;
    {
        BitmapDC source(screen.Handle(), bitmap);
        BitmapDC target(screen.Handle(), section);
        BitBlt(target.Handle(), 0, 0, width, height, source.Handle(), 0, 0, SRCCOPY);
    }
    std::vector<uint8_t> file;
    uint32_t offset = kBmpFileHeaderSize + sizeof(BITMAPINFOHEADER);
    uint32_t fileSize = offset + header.biSizeImage;
    auto put16 = [&](uint16_t v) { file.insert(file.end(), { uint8_t(v), uint8_t(v >> 8) }); };
    auto put32 = [&](uint32_t v) { put16(static_cast<uint16_t>(v)); put16(static_cast<uint16_t>(v >> 16)); };
    file.push_back('B');
    file.push_back('M');
    put32(fileSize);
    put16(0);
    put16(0);
    put32(offset);
    const auto* headerBytes = reinterpret_cast<const uint8_t*>(&header);
    file.insert(file.end(), headerBytes, headerBytes + sizeof(BITMAPINFOHEADER));
    const auto* pixels = static_cast<const uint8_t*>(bits);
    file.insert(file.end(), pixels, pixels + header.biSizeImage);
    DeleteObject(section);
    return std::make_unique<Image>(file.data(), file.size());
}

std::unique_ptr<Image> LoadImageFile(LPCWSTR path)
{
    FILE* file = _wfopen(path, u"rb");
    if (!file)
        return nullptr;
    std::vector<uint8_t> bytes;
    uint8_t chunk[16384];
    size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof(chunk), file)) > 0)
        bytes.insert(bytes.end(), chunk, chunk + got);
    std::fclose(file);
    if (bytes.empty())
        return nullptr;
    return std::make_unique<Image>(bytes.data(), bytes.size());
}

HBITMAP DecodeImageToBitmap(const uint8_t* bytes, size_t length)
{
    if (!IsImagingAvailable())
        return nullptr;
    Image image(bytes, length);
    UINT width = 0;
    UINT height = 0;
    if (!image.Decoded() || !image.Size(width, height))
        return nullptr;
    ScreenDC screen;
    HBITMAP bitmap = CreateCompatibleBitmap(screen.Handle(), static_cast<int>(width), static_cast<int>(height));
    if (!bitmap)
        return nullptr;
    RECT area { 0, 0, static_cast<LONG>(width), static_cast<LONG>(height) };
    HRESULT drawn = E_FAIL;
    {
        BitmapDC dc(screen.Handle(), bitmap);
        drawn = image.Decoded()->Draw(dc.Handle(), &area, nullptr);
    }
    // A picture whose header reads but whose data does not is a failure, not a blank bitmap.
    if (FAILED(drawn)) {
        DeleteObject(bitmap);
        return nullptr;
    }
    return bitmap;
}

int TranscodeImage(const uint8_t* bytes, size_t length, uint8_t** out, uint32_t* outLength, LPCWSTR mimeType)
{
    if (!IsImagingAvailable())
        return 0;
    Image image(bytes, length);
    if (!image.Decoded())
        return 0;
    return image.Encode(out, outLength, 0, mimeType, 0);
}
