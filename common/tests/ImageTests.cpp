#include <common/BitmapDC.h>
#include <common/Image.h>
#include <common/ScreenDC.h>

#include <objbase.h>

#include <gtest/gtest.h>

// The platform already names INT32; keep the library from naming it again.
#define XMD_H
#include <jpeglib.h>
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// A picture with enough detail that its JPEG size depends clearly on the quality.
uint8_t Sample(int x, int y, int channel)
{
    uint32_t noise = static_cast<uint32_t>(x * 7919 + y * 104729 + channel * 1299709);
    noise ^= noise >> 13;
    noise *= 0x5bd1e995;
    return static_cast<uint8_t>((x * 3 + y * 2 + channel * 60 + (noise >> 24) / 3) & 0xff);
}

Bytes MakeJpeg(int width, int height, int quality)
{
    jpeg_compress_struct info {};
    jpeg_error_mgr errors {};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = width;
    info.image_height = height;
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    std::vector<uint8_t> row(width * 3);
    while (info.next_scanline < info.image_height) {
        for (int x = 0; x < width; ++x) {
            for (int c = 0; c < 3; ++c)
                row[x * 3 + c] = Sample(x, info.next_scanline, c);
        }
        JSAMPROW rows[] = { row.data() };
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    Bytes out(buffer, buffer + size);
    std::free(buffer);
    return out;
}

struct JpegFacts {
    int width { 0 };
    int height { 0 };
    int dcQuantiser { 0 }; // 5 at quality 85, 11 at 65, 18 at 45, 29 at 25 (standard tables)
};

JpegFacts ReadJpeg(const uint8_t* bytes, size_t size)
{
    jpeg_decompress_struct info {};
    jpeg_error_mgr errors {};
    info.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, bytes, size);
    JpegFacts facts;
    if (jpeg_read_header(&info, TRUE) == JPEG_HEADER_OK) {
        facts.width = info.image_width;
        facts.height = info.image_height;
        if (info.quant_tbl_ptrs[0])
            facts.dcQuantiser = info.quant_tbl_ptrs[0]->quantval[0];
    }
    jpeg_destroy_decompress(&info);
    return facts;
}

Bytes MakePng(int width, int height)
{
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, png_size_t length) {
            auto* target = static_cast<Bytes*>(png_get_io_ptr(p));
            target->insert(target->end(), data, data + length);
        },
        nullptr);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<uint8_t> row(width * 3);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            row[x * 3] = static_cast<uint8_t>(x * 10);
            row[x * 3 + 1] = static_cast<uint8_t>(y * 20);
            row[x * 3 + 2] = 200;
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

bool PngSize(const Bytes& bytes, uint32_t& width, uint32_t& height)
{
    if (bytes.size() < 24 || std::memcmp(bytes.data(), "\x89PNG", 4) != 0)
        return false;
    width = (bytes[16] << 24) | (bytes[17] << 16) | (bytes[18] << 8) | bytes[19];
    height = (bytes[20] << 24) | (bytes[21] << 16) | (bytes[22] << 8) | bytes[23];
    return true;
}

class ImageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        ASSERT_TRUE(IsImagingAvailable());
    }
    void TearDown() override { CoUninitialize(); }

    struct Encoded {
        int result { 0 };
        Bytes bytes;
    };
    static Encoded Encode(const Image& image, uint32_t limit, LPCWSTR type, uint32_t dimension)
    {
        uint8_t* out = nullptr;
        uint32_t length = 0;
        Encoded encoded;
        encoded.result = image.Encode(&out, &length, limit, type, dimension);
        if (out) {
            encoded.bytes.assign(out, out + length);
            std::free(out);
        }
        return encoded;
    }
};

TEST_F(ImageTest, LargePhotoIsScaledAndEncodedWithinTheLimit)
{
    Bytes photo = MakeJpeg(1280, 960, 95);
    Image image(photo.data(), photo.size());
    UINT width = 0, height = 0;
    ASSERT_TRUE(image.Size(width, height));
    EXPECT_EQ(width, 1280u);
    EXPECT_EQ(height, 960u);
    Encoded sent = Encode(image, 65535, u"image/jpeg", 640);
    ASSERT_EQ(sent.result, 1);
    EXPECT_LE(sent.bytes.size(), 65535u);
    JpegFacts facts = ReadJpeg(sent.bytes.data(), sent.bytes.size());
    EXPECT_EQ(facts.width, 640);
    EXPECT_EQ(facts.height, 480);
}

// With a limit just under the first attempt's size, the second quality is the one returned.
TEST_F(ImageTest, QualityFallsUntilTheEncodingFits)
{
    Bytes photo = MakeJpeg(320, 240, 95);
    Image image(photo.data(), photo.size());
    Encoded first = Encode(image, 10'000'000, u"image/jpeg", 4096);
    ASSERT_EQ(first.result, 1);
    EXPECT_EQ(ReadJpeg(first.bytes.data(), first.bytes.size()).dcQuantiser, 5);

    Encoded second = Encode(image, static_cast<uint32_t>(first.bytes.size() - 1), u"image/jpeg", 4096);
    ASSERT_EQ(second.result, 1);
    EXPECT_LT(second.bytes.size(), first.bytes.size());
    JpegFacts facts = ReadJpeg(second.bytes.data(), second.bytes.size());
    EXPECT_EQ(facts.dcQuantiser, 11);
    EXPECT_EQ(facts.width, 320);

    // Nothing fits in 200 bytes, whatever the quality.
    EXPECT_EQ(Encode(image, 200, u"image/jpeg", 4096).result, 0);
}

TEST_F(ImageTest, WithoutALimitTheDimensionLimitIsIgnored)
{
    Bytes picture = MakePng(40, 30);
    Image image(picture.data(), picture.size());
    Encoded png = Encode(image, 0, u"image/png", 8);
    ASSERT_EQ(png.result, 1);
    uint32_t width = 0, height = 0;
    ASSERT_TRUE(PngSize(png.bytes, width, height));
    EXPECT_EQ(width, 40u);
    EXPECT_EQ(height, 30u);

    uint8_t* out = nullptr;
    uint32_t length = 0;
    ASSERT_EQ(TranscodeImage(picture.data(), picture.size(), &out, &length, u"image/jpeg"), 1);
    JpegFacts facts = ReadJpeg(out, length);
    std::free(out);
    EXPECT_EQ(facts.width, 40);
    EXPECT_EQ(facts.height, 30);
    EXPECT_EQ(Encode(image, 0, u"image/x-unknown", 0).result, 0);
}

TEST_F(ImageTest, EncodersAndExtensions)
{
    EXPECT_TRUE(HasImageEncoder(u"image/jpeg"));
    EXPECT_FALSE(HasImageEncoder(u"image/JPEG"));
    struct Case {
        const char16_t* type;
        const char16_t* extension;
    };
    const Case cases[] = { { u"image/jpeg", u".jpg" }, { u"image/png", u".png" }, { u"image/bmp", u".bmp" },
                           { u"image/gif", u".gif" },  { u"image/tiff", u".tif" } };
    for (const Case& c : cases) {
        WCHAR out[8] = {};
        EXPECT_EQ(MimeTypeToExtension(c.type, out), 1);
        EXPECT_EQ(std::u16string(out), c.extension);
    }
    WCHAR untouched[8] = u"keep";
    EXPECT_EQ(MimeTypeToExtension(u"image/webp", untouched), 0);
    EXPECT_EQ(MimeTypeToExtension(u"IMAGE/JPEG", untouched), 0);
    EXPECT_EQ(std::u16string(untouched), u"keep");
}

TEST_F(ImageTest, DecodedPngDrawsIntoABitmap)
{
    Bytes picture = MakePng(12, 9);
    HBITMAP bitmap = DecodeImageToBitmap(picture.data(), picture.size());
    ASSERT_NE(bitmap, nullptr);
    BITMAP described {};
    ASSERT_TRUE(GetObjectW(bitmap, sizeof(described), &described));
    EXPECT_EQ(described.bmWidth, 12);
    EXPECT_EQ(described.bmHeight, 9);
    {
        ScreenDC screen;
        BitmapDC dc(screen.Handle(), bitmap);
        EXPECT_EQ(GetPixel(dc.Handle(), 3, 2), RGB(30, 40, 200));
    }
    DeleteObject(bitmap);
}

TEST_F(ImageTest, BitmapBecomesABmpFileOfItsPixels)
{
    ScreenDC screen;
    HBITMAP bitmap = CreateCompatibleBitmap(screen.Handle(), 5, 3);
    {
        BitmapDC dc(screen.Handle(), bitmap);
        for (int y = 0; y < 3; ++y) {
            for (int x = 0; x < 5; ++x)
                SetPixel(dc.Handle(), x, y, RGB(x * 50, y * 100, 7));
        }
    }
    std::unique_ptr<Image> image = Image::FromBitmap(bitmap);
    ASSERT_NE(image, nullptr);
    const Bytes& file = image->Bytes();
    ASSERT_EQ(file.size(), 54u + 48u);
    EXPECT_EQ(file[0], 'B');
    EXPECT_EQ(file[1], 'M');
    EXPECT_EQ(file[2] | (file[3] << 8), 102);
    EXPECT_EQ(file[10], 54);
    // Bottom row first, blue green red, rows of 16 bytes.
    auto pixel = [&](int x, int y) { return &file[54 + (2 - y) * 16 + x * 3]; };
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 5; ++x) {
            EXPECT_EQ(pixel(x, y)[0], 7);
            EXPECT_EQ(pixel(x, y)[1], y * 100);
            EXPECT_EQ(pixel(x, y)[2], x * 50);
        }
    }
    UINT width = 0, height = 0;
    EXPECT_TRUE(image->Size(width, height));
    EXPECT_EQ(width, 5u);
    EXPECT_EQ(height, 3u);
    DeleteObject(bitmap);
}

// Device paths, written and read through the platform.
TEST_F(ImageTest, FilesAreReadWhole)
{
    Bytes bytes = MakeJpeg(64, 48, 80);
    FILE* file = _wfopen(u"\\photo.jpg", u"wb");
    ASSERT_NE(file, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
    file = _wfopen(u"\\empty.jpg", u"wb");
    ASSERT_NE(file, nullptr);
    std::fclose(file);

    EXPECT_EQ(LoadImageFile(u"\\empty.jpg"), nullptr);
    EXPECT_EQ(LoadImageFile(u"\\missing.jpg"), nullptr);
    std::unique_ptr<Image> loaded = LoadImageFile(u"\\photo.jpg");
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->Bytes(), bytes);
    UINT width = 0, height = 0;
    EXPECT_TRUE(loaded->Size(width, height));
    EXPECT_EQ(width, 64u);
}

TEST_F(ImageTest, CorruptPicturesFailCleanly)
{
    Bytes jpeg = MakeJpeg(64, 48, 80);
    Bytes png = MakePng(16, 16);
    Bytes brokenCrc = png;
    brokenCrc[29] ^= 0xff; // the header chunk's checksum
    std::vector<Bytes> corrupt = {
        Bytes(jpeg.begin(), jpeg.begin() + 20),
        Bytes(png.begin(), png.begin() + 30),
        brokenCrc,
        Bytes { 'B', 'M', 0xff, 0xff, 0xff, 0x7f },
        Bytes(300, 0xab),
        Bytes {},
    };
    for (size_t i = 0; i < corrupt.size(); ++i) {
        SCOPED_TRACE(i);
        const Bytes& bytes = corrupt[i];
        Image image(bytes.data(), bytes.size());
        UINT width = 0, height = 0;
        bool sized = image.Size(width, height);
        HBITMAP bitmap = DecodeImageToBitmap(bytes.data(), bytes.size());
        uint8_t* out = nullptr;
        uint32_t length = 0;
        int encoded = TranscodeImage(bytes.data(), bytes.size(), &out, &length, u"image/jpeg");
        // A picture whose header survives may still size; none draws or encodes.
        EXPECT_EQ(encoded, 0) << (sized ? "sized" : "not sized");
        if (bitmap)
            DeleteObject(bitmap);
        EXPECT_EQ(bitmap, nullptr);
        std::free(out);
    }
}

}
