// Encodes a palette picture that an artwork script drew as a GIF, through giflib.
//
// Usage: write_gif INPUT OUTPUT
// INPUT holds a text line "width height colours", then the colours as red, green and blue
// bytes, then one palette index byte per pixel, rows from the top.
#include <gif_lib.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

int Fail(const std::string& what)
{
    std::fprintf(stderr, "write_gif: %s\n", what.c_str());
    return 1;
}

}

int main(int argc, char** argv)
{
    if (argc != 3)
        return Fail("usage: write_gif INPUT OUTPUT");
    std::ifstream input(argv[1], std::ios::binary);
    int width = 0;
    int height = 0;
    int colours = 0;
    if (!(input >> width >> height >> colours) || input.get() != '\n')
        return Fail("no header in " + std::string(argv[1]));
    if (width <= 0 || height <= 0 || width > 4096 || height > 4096 || colours < 2 || colours > 256)
        return Fail("bad size or colour count");
    const std::vector<unsigned char> data { std::istreambuf_iterator<char>(input), std::istreambuf_iterator<char>() };
    const size_t pixels = static_cast<size_t>(width) * static_cast<size_t>(height);
    if (data.size() != static_cast<size_t>(colours) * 3 + pixels)
        return Fail("the data does not match the header");

    // A GIF colour table holds a power of two of entries; the rest stay black and unused.
    ColorMapObject* map = GifMakeMapObject(1 << GifBitSize(colours), nullptr);
    if (!map)
        return Fail("no memory for the colour table");
    for (int i = 0; i < colours; ++i)
        map->Colors[i] = { data[static_cast<size_t>(i) * 3], data[static_cast<size_t>(i) * 3 + 1],
                           data[static_cast<size_t>(i) * 3 + 2] };
    std::vector<GifPixelType> raster(data.begin() + colours * 3, data.end());
    for (GifPixelType index : raster) {
        if (index >= colours) {
            GifFreeMapObject(map);
            return Fail("a pixel names a colour past the table");
        }
    }

    int error = 0;
    GifFileType* gif = EGifOpenFileName(argv[2], false, &error);
    if (!gif) {
        GifFreeMapObject(map);
        return Fail(std::string("cannot write ") + argv[2] + ": " + GifErrorString(error));
    }
    bool written = EGifPutScreenDesc(gif, width, height, map->BitsPerPixel, 0, map) == GIF_OK
        && EGifPutImageDesc(gif, 0, 0, width, height, false, nullptr) == GIF_OK;
    for (int y = 0; written && y < height; ++y)
        written = EGifPutLine(gif, raster.data() + static_cast<size_t>(y) * width, width) == GIF_OK;
    const int writeError = gif->Error;
    GifFreeMapObject(map);
    if (EGifCloseFile(gif, &error) != GIF_OK)
        written = false;
    if (!written) {
        std::remove(argv[2]);
        return Fail(std::string("cannot write ") + argv[2] + ": " + GifErrorString(writeError ? writeError : error));
    }
    return 0;
}
