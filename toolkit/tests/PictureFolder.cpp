#include "PictureFolder.h"

#include <common/DibSurface.h>
#include <common/Image.h>

#include <DeviceTest.h>

#include <gif_lib.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

namespace picturefolder {

namespace {

// 0, 1 or 2: which band a pixel lies in along the long side.
int BandAt(int x, int y, int width, int height)
{
    const int along = width >= height ? x : y;
    const int length = std::max(width, height);
    return along < length / 4 ? 0 : along >= length - length / 4 ? 2 : 1;
}

COLORREF ColourOf(int band, const Bands& bands)
{
    return band == 0 ? bands.first : band == 1 ? bands.middle : bands.last;
}

int AppendGifBytes(GifFileType* gif, const GifByteType* bytes, int length)
{
    static_cast<std::string*>(gif->UserData)->append(reinterpret_cast<const char*>(bytes), static_cast<size_t>(length));
    return length;
}

// GIF has no encoder in the imaging factory; giflib writes it.
std::string MakeGif(int width, int height, const Bands& bands)
{
    std::string bytes;
    int error = 0;
    GifFileType* gif = EGifOpen(&bytes, AppendGifBytes, &error);
    if (!gif)
        return {};
    GifColorType colours[4] {};
    for (int band = 0; band < 3; ++band) {
        COLORREF c = ColourOf(band, bands);
        colours[band] = GifColorType { GetRValue(c), GetGValue(c), GetBValue(c) };
    }
    ColorMapObject* map = GifMakeMapObject(4, colours);
    bool ok = EGifPutScreenDesc(gif, width, height, 2, 0, map) == GIF_OK
        && EGifPutImageDesc(gif, 0, 0, width, height, false, nullptr) == GIF_OK;
    std::vector<GifPixelType> line(static_cast<size_t>(width));
    for (int y = 0; ok && y < height; ++y) {
        for (int x = 0; x < width; ++x)
            line[static_cast<size_t>(x)] = static_cast<GifPixelType>(BandAt(x, y, width, height));
        ok = EGifPutLine(gif, line.data(), width) == GIF_OK;
    }
    GifFreeMapObject(map);
    ok = EGifCloseFile(gif, &error) == GIF_OK && ok;
    return ok ? bytes : std::string();
}

}

std::string MakePicture(Format format, int width, int height, const Bands& bands)
{
    if (format == Format::Gif)
        return MakeGif(width, height, bands);
    DibSurface surface(width, height);
    if (!surface.Bits())
        return {};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            COLORREF c = ColourOf(BandAt(x, y, width, height), bands);
            uint8_t* pixel = surface.Pixel(x, y);
            pixel[0] = GetBValue(c);
            pixel[1] = GetGValue(c);
            pixel[2] = GetRValue(c);
        }
    }
    std::unique_ptr<Image> image = Image::FromBitmap(surface.Bitmap());
    if (!image)
        return {};
    if (format == Format::Bmp)
        return std::string(image->Bytes().begin(), image->Bytes().end());
    uint8_t* out = nullptr;
    uint32_t length = 0;
    if (!image->Encode(&out, &length, 0, format == Format::Jpeg ? u"image/jpeg" : u"image/png", 0))
        return {};
    std::string bytes(reinterpret_cast<const char*>(out), length);
    std::free(out);
    return bytes;
}

bool WriteBytes(const std::u16string& path, const std::string& bytes)
{
    return testdevice::WriteDeviceFile(path.c_str(), bytes);
}

bool WritePicture(const std::u16string& path, Format format, int width, int height, const Bands& bands)
{
    std::string bytes = MakePicture(format, width, height, bands);
    return !bytes.empty() && WriteBytes(path, bytes);
}

void Fill(const std::u16string& folder)
{
    CreateDirectoryW(folder.c_str(), nullptr);
    CreateDirectoryW((folder + u"\\Album").c_str(), nullptr);
    const Bands grey { RGB(90, 90, 90), RGB(200, 200, 200), RGB(90, 90, 90) };
    WritePicture(folder + u"\\Album\\inside.png", Format::Png, 40, 40, grey);
    WritePicture(folder + u"\\beach.JPG", Format::Jpeg, 320, 160, { RGB(255, 0, 255), kJpegMiddle, RGB(255, 0, 255) });
    WritePicture(folder + u"\\flower.png", Format::Png, 100, 200, { RGB(0, 0, 0), kPngMiddle, RGB(255, 255, 255) });
    WritePicture(folder + u"\\logo.gif", Format::Gif, 64, 32, { RGB(0, 255, 255), kGifMiddle, RGB(0, 0, 0) });
    WritePicture(folder + u"\\scan.bmp", Format::Bmp, 48, 48, { kBmpMiddle, kBmpMiddle, kBmpMiddle });
    WriteBytes(folder + u"\\broken.jpg", std::string("\xFF\xD8\xFF\xE0 this is no picture", 24));
    WritePicture(folder + u"\\strip.png", Format::Png, 2400, 2, grey);
    WriteBytes(folder + u"\\notes.txt", std::string(1536, 'n'));
    WriteBytes(folder + u"\\photo.jpg.zip", "PK");
    WritePicture(folder + u"\\secret.png", Format::Png, 20, 20, grey);
    SetFileAttributesW((folder + u"\\secret.png").c_str(), FILE_ATTRIBUTE_HIDDEN);
    WriteBytes(folder + u"\\.thumbs.db", "x");
}

}
