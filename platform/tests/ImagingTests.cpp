// The imaging component: decoding, drawing, thumbnails and encoding through COM, as the system
// calls it, and clean failures on damaged pictures.
#include "GdiCanvas.h"

#include "com/PictureImage.h"
#include "gdi/PictureCodec.h"

#include <imaging.h>
#include <objbase.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

IImagingFactory* factory()
{
    IImagingFactory* f = nullptr;
    EXPECT_EQ(CoCreateInstance(CLSID_ImagingFactory, nullptr, CLSCTX_ALL, IID_IImagingFactory, reinterpret_cast<void**>(&f)), S_OK);
    return f;
}

// A BMP file of a w x h picture: a red-to-blue ramp with a green grid, so scaling and lossy coding
// keep recognisable colours.
std::vector<uint8_t> test_bmp(int w, int h)
{
    GdiCanvas canvas(w, h, 24);
    for (int x = 0; x < w; ++x) {
        HPEN pen = CreatePen(PS_SOLID, 1, RGB(255 * x / w, 0, 255 - 255 * x / w));
        HGDIOBJ old = SelectObject(canvas.dc(), pen);
        MoveToEx(canvas.dc(), x, 0, nullptr);
        LineTo(canvas.dc(), x, h);
        SelectObject(canvas.dc(), old);
        DeleteObject(pen);
    }
    int stride = ((w * 24 + 31) / 32) * 4;
    std::vector<uint8_t> file(54 + static_cast<size_t>(stride) * h);
    BITMAPFILEHEADER fh { 0x4D42, static_cast<DWORD>(file.size()), 0, 0, 54 };
    BITMAPINFOHEADER ih { 40, w, h, 1, 24, BI_RGB, static_cast<DWORD>(stride * h), 3780, 3780, 0, 0 };
    std::memcpy(file.data(), &fh, 14);
    std::memcpy(file.data() + 14, &ih, 40);
    std::memcpy(file.data() + 54, canvas.bits(), static_cast<size_t>(stride) * h);
    return file;
}

bool find_encoder(IImagingFactory* f, const std::u16string& mime, CLSID& clsid)
{
    UINT count = 0;
    ImageCodecInfo* codecs = nullptr;
    if (FAILED(f->GetInstalledEncoders(&count, &codecs)))
        return false;
    bool found = false;
    for (UINT i = 0; i < count; ++i)
        if (mime == codecs[i].MimeType) {
            clsid = codecs[i].Clsid;
            found = true;
        }
    CoTaskMemFree(codecs);
    return found;
}

// Encodes an image the way the system does: a memory stream, an encoder, the quality, the sink.
std::vector<uint8_t> encode(IImagingFactory* f, IImage* image, const std::u16string& mime, LONG quality)
{
    CLSID clsid {};
    EXPECT_TRUE(find_encoder(f, mime, clsid));
    IStream* stream = nullptr;
    EXPECT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &stream), S_OK);
    IImageEncoder* encoder = nullptr;
    EXPECT_EQ(f->CreateImageEncoderToStream(&clsid, stream, &encoder), S_OK);
    if (quality) {
        auto* params = static_cast<EncoderParameters*>(CoTaskMemAlloc(sizeof(EncoderParameters)));
        params->Count = 1;
        params->Parameter[0] = EncoderParameter { EncoderQuality, 1, EncoderParameterValueTypeLong, &quality };
        EXPECT_EQ(encoder->SetEncoderParameters(params), S_OK);
        CoTaskMemFree(params);
    }
    IImageSink* sink = nullptr;
    EXPECT_EQ(encoder->GetEncodeSink(&sink), S_OK);
    EXPECT_EQ(image->PushIntoSink(sink), S_OK);
    sink->Release();
    EXPECT_EQ(encoder->TerminateEncoder(), S_OK);
    encoder->Release();
    ULARGE_INTEGER size {};
    LARGE_INTEGER zero {};
    EXPECT_EQ(stream->Seek(zero, STREAM_SEEK_END, &size), S_OK);
    EXPECT_EQ(stream->Seek(zero, STREAM_SEEK_SET, nullptr), S_OK);
    std::vector<uint8_t> bytes(static_cast<size_t>(size.QuadPart));
    ULONG read = 0;
    EXPECT_EQ(stream->Read(bytes.data(), static_cast<ULONG>(bytes.size()), &read), S_OK);
    EXPECT_EQ(read, bytes.size());
    stream->Release();
    return bytes;
}

IImage* decode(IImagingFactory* f, const std::vector<uint8_t>& bytes, HRESULT* result = nullptr)
{
    IImage* image = nullptr;
    HRESULT hr = f->CreateImageFromBuffer(bytes.data(), static_cast<UINT>(bytes.size()), BufferDisposalFlagNone, &image);
    if (result)
        *result = hr;
    return SUCCEEDED(hr) ? image : nullptr;
}

COLORREF pixel_after_drawing(IImage* image, int w, int h, int x, int y)
{
    GdiCanvas canvas(w, h, 24);
    RECT r { 0, 0, w, h };
    EXPECT_EQ(image->Draw(canvas.dc(), &r, nullptr), S_OK);
    return canvas.at(x, y);
}

bool near(COLORREF a, COLORREF b, int tolerance)
{
    return std::abs(GetRValue(a) - GetRValue(b)) <= tolerance && std::abs(GetGValue(a) - GetGValue(b)) <= tolerance
        && std::abs(GetBValue(a) - GetBValue(b)) <= tolerance;
}

TEST(Imaging, PhotoRoundTripScalesEncodesWithinTheLimitAndDecodes)
{
    CoInitializeEx(nullptr, 0);
    IImagingFactory* f = factory();
    ASSERT_NE(f, nullptr);
    IImage* photo = decode(f, test_bmp(1280, 960));
    ASSERT_NE(photo, nullptr);
    ImageInfo info {};
    ASSERT_EQ(photo->GetImageInfo(&info), S_OK);
    EXPECT_EQ(info.Width, 1280u);
    EXPECT_EQ(info.Height, 960u);
    EXPECT_TRUE(IsEqualGUID(info.RawDataFormat, ImageFormatBMP));
    EXPECT_EQ(photo->SetImageFlags(ImageFlagsCaching), S_OK);
    IImage* thumb = nullptr;
    ASSERT_EQ(photo->GetThumbnail(640, 480, &thumb), S_OK);
    // Lower quality, fewer bytes; the first quality that fits 65535 bytes is the one sent.
    std::vector<size_t> sizes;
    std::vector<uint8_t> sent;
    for (LONG q : { 85, 65, 45, 25 }) {
        auto bytes = encode(f, thumb, u"image/jpeg", q);
        sizes.push_back(bytes.size());
        if (sent.empty() && bytes.size() <= 65535)
            sent = bytes;
    }
    for (size_t i = 1; i < sizes.size(); ++i)
        EXPECT_LT(sizes[i], sizes[i - 1]);
    ASSERT_FALSE(sent.empty());
    IImage* again = decode(f, sent);
    ASSERT_NE(again, nullptr);
    ASSERT_EQ(again->GetImageInfo(&info), S_OK);
    EXPECT_EQ(info.Width, 640u);
    EXPECT_EQ(info.Height, 480u);
    EXPECT_TRUE(IsEqualGUID(info.RawDataFormat, ImageFormatJPEG));
    // The ramp survives: red on the right, blue on the left.
    EXPECT_TRUE(near(pixel_after_drawing(again, 64, 48, 1, 24), RGB(0, 0, 255), 40));
    EXPECT_TRUE(near(pixel_after_drawing(again, 64, 48, 62, 24), RGB(255, 0, 0), 40));
    again->Release();
    thumb->Release();
    photo->Release();
    f->Release();
    CoUninitialize();
}

TEST(Imaging, PngIsLosslessAndKeepsAlpha)
{
    IImagingFactory* f = factory();
    IBitmapImage* bitmap = nullptr;
    ASSERT_EQ(f->CreateNewBitmap(3, 2, PixelFormat32bppARGB, &bitmap), S_OK);
    BitmapData data {};
    ASSERT_EQ(bitmap->LockBits(nullptr, ImageLockModeWrite, PixelFormat32bppARGB, &data), S_OK);
    auto* px = static_cast<uint32_t*>(data.Scan0);
    const uint32_t values[6] = { 0xFF102030, 0x80FF0000, 0x00000000, 0xFF00FF00, 0xFFFFFFFF, 0x40123456 };
    std::copy(values, values + 6, px);
    ASSERT_EQ(bitmap->UnlockBits(&data), S_OK);
    IImage* image = nullptr;
    ASSERT_EQ(bitmap->QueryInterface(IID_IImage, reinterpret_cast<void**>(&image)), S_OK);
    bitmap->Release();
    auto png = encode(f, image, u"image/png", 0);
    image->Release();
    IImage* back = decode(f, png);
    ASSERT_NE(back, nullptr);
    IBitmapImage* pixels = nullptr;
    ASSERT_EQ(back->QueryInterface(IID_IBitmapImage, reinterpret_cast<void**>(&pixels)), S_OK);
    ASSERT_EQ(pixels->LockBits(nullptr, ImageLockModeRead, PixelFormat32bppARGB, &data), S_OK);
    for (int i = 0; i < 6; ++i) {
        uint32_t got = static_cast<uint32_t*>(data.Scan0)[i];
        if (values[i] >> 24 == 0)
            EXPECT_EQ(got >> 24, 0u);
        else if (values[i] >> 24 == 0xFF)
            EXPECT_EQ(got, values[i]) << i;
        else
            EXPECT_EQ(got >> 24, values[i] >> 24) << i;
    }
    pixels->UnlockBits(&data);
    pixels->Release();
    back->Release();
    f->Release();
}

TEST(Imaging, GifFirstFrameWithTransparency)
{
    // A 1 x 1 GIF: a two-colour table (white, black) and pixel index 0.
    std::vector<uint8_t> gif { 'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0, 255, 255, 255, 0, 0, 0,
                               0x21, 0xF9, 4, 0, 0, 0, 0, 0, 0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 2, 0x44, 1, 0, 0x3B };
    IImagingFactory* f = factory();
    IImage* opaque = decode(f, gif);
    ASSERT_NE(opaque, nullptr);
    GdiCanvas canvas(1, 1, 24);
    canvas.clear(RGB(0, 0, 255));
    RECT r { 0, 0, 1, 1 };
    ASSERT_EQ(opaque->Draw(canvas.dc(), &r, nullptr), S_OK);
    EXPECT_EQ(canvas.at(0, 0), RGB(255, 255, 255));
    opaque->Release();
    gif[22] = 1; // the control block now marks index 0 transparent
    IImage* clear = decode(f, gif);
    ASSERT_NE(clear, nullptr);
    canvas.clear(RGB(0, 0, 255));
    ASSERT_EQ(clear->Draw(canvas.dc(), &r, nullptr), S_OK);
    EXPECT_EQ(canvas.at(0, 0), RGB(0, 0, 255));
    clear->Release();
    f->Release();
}

TEST(Imaging, InterlacedGifRowsLandInPlace)
{
    // 1 x 4, rows 0..3 coloured black, red, green, blue by index; interlaced, the rows come as
    // 0, 2, 1, 3. Each code is 3 bits after a clear code: clear 0 clear 2 clear 1 clear 3 end.
    const std::vector<uint8_t> gif { 'G', 'I', 'F', '8', '9', 'a', 1, 0, 4, 0, 0x81, 0, 0, 0, 0, 0, 255, 0, 0, 0, 255,
                                     0, 0, 0, 255, 0x2C, 0, 0, 0, 0, 1, 0, 4, 0, 0x40, 2, 4, 0x04, 0xC5, 0x70, 0x05,
                                     0, 0x3B };
    auto picture = platform::gdi::DecodePicture(gif.data(), gif.size());
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->argb, (std::vector<uint32_t> { 0xFF000000, 0xFFFF0000, 0xFF00FF00, 0xFF0000FF }));
}

#ifdef __SANITIZE_ADDRESS__
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*)(const volatile void*, size_t),
                                                         void (*)(const volatile void*));

size_t g_largest_allocation = 0;

// A 1 x 5 screen whose frame claims 36,942 x 37,008 pixels at (65,280, 65,535), in 54 bytes.
TEST(Imaging, GifFrameBeyondItsScreenIsRefusedBeforeItsRasterIsRead)
{
    const std::vector<uint8_t> gif { 0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x01, 0x00, 0x05, 0x00, 0x80, 0x00, 0x00, 0xff,
                                     0xff, 0xff, 0x00, 0x00, 0x00, 0x21, 0xf9, 0x04, 0x01, 0x00, 0x00, 0x00, 0x00, 0x2c,
                                     0x00, 0xff, 0xff, 0xff, 0x4e, 0x90, 0x90, 0x90, 0x90, 0x90, 0x90, 0x90, 0x00, 0x00,
                                     0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0x02, 0x02, 0x44, 0x01, 0x00, 0x3b };
    g_largest_allocation = 0;
    __sanitizer_install_malloc_and_free_hooks(
        [](const volatile void*, size_t size) { g_largest_allocation = std::max(g_largest_allocation, size); },
        [](const volatile void*) { });
    auto picture = platform::gdi::DecodePicture(gif.data(), gif.size());
    __sanitizer_install_malloc_and_free_hooks(nullptr, nullptr);
    EXPECT_FALSE(picture);
    EXPECT_LT(g_largest_allocation, 1u << 20);
}
#endif

TEST(Imaging, DamagedPicturesFailCleanly)
{
    IImagingFactory* f = factory();
    IImage* photo = decode(f, test_bmp(64, 48));
    ASSERT_NE(photo, nullptr);
    std::vector<std::vector<uint8_t>> good { encode(f, photo, u"image/jpeg", 85), encode(f, photo, u"image/png", 0),
                                             test_bmp(64, 48) };
    photo->Release();
    for (const auto& bytes : good) {
        IImage* whole = decode(f, bytes);
        ASSERT_NE(whole, nullptr);
        whole->Release();
        for (size_t cut : { size_t { 1 }, size_t { 10 }, bytes.size() / 2, bytes.size() - 1 }) {
            std::vector<uint8_t> truncated(bytes.begin(), bytes.begin() + static_cast<ptrdiff_t>(cut));
            HRESULT hr = S_OK;
            IImage* image = decode(f, truncated, &hr);
            EXPECT_EQ(image, nullptr) << cut << " of " << bytes.size();
            EXPECT_TRUE(FAILED(hr));
            if (image)
                image->Release();
        }
    }
    std::vector<uint8_t> garbage(100, 0x5A);
    HRESULT hr = S_OK;
    EXPECT_EQ(decode(f, garbage, &hr), nullptr);
    EXPECT_TRUE(FAILED(hr));
    f->Release();
}

TEST(Imaging, EncoderListIsTruthful)
{
    IImagingFactory* f = factory();
    CLSID clsid {};
    EXPECT_TRUE(find_encoder(f, u"image/jpeg", clsid));
    EXPECT_TRUE(find_encoder(f, u"image/png", clsid));
    EXPECT_FALSE(find_encoder(f, u"image/gif", clsid));
    EXPECT_FALSE(find_encoder(f, u"image/tiff", clsid));
    f->Release();
}

TEST(Imaging, MissingComponentIsReported)
{
    platform::com::SetImagingAvailable(false);
    void* f = reinterpret_cast<void*>(1);
    EXPECT_EQ(CoCreateInstance(CLSID_ImagingFactory, nullptr, CLSCTX_ALL, IID_IImagingFactory, &f), REGDB_E_CLASSNOTREG);
    EXPECT_EQ(f, nullptr);
    platform::com::SetImagingAvailable(true);
}

TEST(Imaging, MemoryStreamReadsWritesAndSeeks)
{
    IStream* s = nullptr;
    ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &s), S_OK);
    ULONG n = 0;
    ASSERT_EQ(s->Write("hello", 5, &n), S_OK);
    EXPECT_EQ(n, 5u);
    LARGE_INTEGER back {};
    back.QuadPart = -3;
    ULARGE_INTEGER at {};
    ASSERT_EQ(s->Seek(back, STREAM_SEEK_CUR, &at), S_OK);
    EXPECT_EQ(at.QuadPart, 2u);
    char buffer[8] = {};
    EXPECT_EQ(s->Read(buffer, 8, &n), S_FALSE);
    EXPECT_EQ(n, 3u);
    EXPECT_STREQ(buffer, "llo");
    back.QuadPart = -1;
    EXPECT_TRUE(FAILED(s->Seek(back, STREAM_SEEK_SET, nullptr)));
    STATSTG stat {};
    ASSERT_EQ(s->Stat(&stat, STATFLAG_NONAME), S_OK);
    EXPECT_EQ(stat.cbSize.QuadPart, 5u);
    EXPECT_EQ(s->Release(), 0u);
}

TEST(Imaging, CountedStrings)
{
    BSTR s = SysAllocString(u"abc");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(SysStringLen(s), 3u);
    EXPECT_EQ(SysStringByteLen(s), 6u);
    EXPECT_EQ(s[3], 0);
    BSTR with_zero = SysAllocStringLen(u"a\0b", 3);
    EXPECT_EQ(SysStringLen(with_zero), 3u);
    SysFreeString(with_zero);
    SysFreeString(s);
    SysFreeString(nullptr);
    WCHAR text[39];
    ASSERT_EQ(StringFromGUID2(CLSID_ImagingFactory, text, 39), 39);
    EXPECT_EQ(std::u16string(text), u"{327ABDA8-072B-11D3-9D7B-0000F81EF32E}");
    CLSID parsed {};
    ASSERT_EQ(CLSIDFromString(text, &parsed), S_OK);
    EXPECT_TRUE(parsed == CLSID_ImagingFactory);
}

}
