#include "gdi/PictureCodec.h"

#include "gdi/PixelBuffer.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <gif_lib.h>
#include <jpeglib.h>
#include <png.h>

namespace platform::gdi {

namespace {

bool size_ok(int64_t width, int64_t height)
{
    return width > 0 && height > 0 && width <= 65535 && height <= 65535 && width * height <= max_picture_pixels;
}

// ---- JPEG

struct JpegError {
    jpeg_error_mgr manager;
    jmp_buf jump;
};

void jpeg_fail(j_common_ptr info)
{
    longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1);
}

void jpeg_warning(j_common_ptr info, int level)
{
    // A warning means damaged data (a truncated file among them): refuse the picture.
    if (level < 0)
        longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1);
}

std::optional<Picture> decode_jpeg(const uint8_t* data, size_t size)
{
    jpeg_decompress_struct info {};
    JpegError error {};
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = jpeg_fail;
    error.manager.emit_message = jpeg_warning;
    // Everything that must survive a long jump lives outside this frame's registers.
    auto picture = std::make_unique<Picture>();
    if (setjmp(error.jump)) {
        jpeg_destroy_decompress(&info);
        return std::nullopt;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK || !size_ok(info.image_width, info.image_height)
        || info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK) {
        jpeg_destroy_decompress(&info);
        return std::nullopt;
    }
    info.out_color_space = JCS_EXT_BGRX;
    jpeg_start_decompress(&info);
    picture->width = static_cast<int>(info.output_width);
    picture->height = static_cast<int>(info.output_height);
    picture->argb.resize(static_cast<size_t>(picture->width) * static_cast<size_t>(picture->height));
    while (info.output_scanline < info.output_height) {
        auto* row = reinterpret_cast<JSAMPROW>(picture->argb.data() + static_cast<size_t>(info.output_scanline) * picture->width);
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    for (uint32_t& p : picture->argb)
        p |= 0xFF000000u;
    picture->format = PictureFormat::Jpeg;
    return std::move(*picture);
}

// ---- PNG

// The decoder stops at the image data; a file cut off inside its closing chunk counts as damaged.
bool png_complete(const uint8_t* data, size_t size)
{
    for (size_t at = size; at >= 4; --at)
        if (std::memcmp(data + at - 4, "IEND", 4) == 0)
            return at + 4 <= size;
    return false;
}

std::optional<Picture> decode_png(const uint8_t* data, size_t size)
{
    if (!png_complete(data, size))
        return std::nullopt;
    png_image image {};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, data, size))
        return std::nullopt;
    if (!size_ok(image.width, image.height)) {
        png_image_free(&image);
        return std::nullopt;
    }
    Picture picture;
    picture.alpha = (image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
    image.format = PNG_FORMAT_BGRA;
    picture.width = static_cast<int>(image.width);
    picture.height = static_cast<int>(image.height);
    picture.argb.resize(static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height));
    if (!png_image_finish_read(&image, nullptr, picture.argb.data(), 0, nullptr)) {
        png_image_free(&image);
        return std::nullopt;
    }
    picture.format = PictureFormat::Png;
    return picture;
}

// ---- GIF

struct GifSource {
    const uint8_t* data;
    size_t size;
    size_t offset;
};

int gif_read(GifFileType* gif, GifByteType* out, int length)
{
    auto* source = static_cast<GifSource*>(gif->UserData);
    size_t n = std::min(static_cast<size_t>(length), source->size - source->offset);
    std::memcpy(out, source->data + source->offset, n);
    source->offset += n;
    return static_cast<int>(n);
}

// The first image's raster, read only once its descriptor fits the screen: the reader's own
// slurp would first make room for whatever a frame claims, and a few bytes can claim a gigabyte.
bool read_first_frame(GifFileType* gif, GraphicsControlBlock& control, std::vector<GifPixelType>& raster)
{
    GifRecordType type = UNDEFINED_RECORD_TYPE;
    do {
        if (DGifGetRecordType(gif, &type) == GIF_ERROR)
            return false;
        if (type == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* block = nullptr;
            if (DGifGetExtension(gif, &code, &block) == GIF_ERROR)
                return false;
            if (code == GRAPHICS_EXT_FUNC_CODE && block)
                DGifExtensionToGCB(block[0], block + 1, &control);
            while (block) {
                if (DGifGetExtensionNext(gif, &block) == GIF_ERROR)
                    return false;
            }
        } else if (type == IMAGE_DESC_RECORD_TYPE) {
            if (DGifGetImageDesc(gif) == GIF_ERROR)
                return false;
            const GifImageDesc& d = gif->Image;
            if (d.Width <= 0 || d.Height <= 0 || d.Left < 0 || d.Top < 0
                || static_cast<int64_t>(d.Left) + d.Width > gif->SWidth
                || static_cast<int64_t>(d.Top) + d.Height > gif->SHeight)
                return false;
            const size_t width = static_cast<size_t>(d.Width);
            raster.assign(width * static_cast<size_t>(d.Height), 0);
            if (!d.Interlace)
                return DGifGetLine(gif, raster.data(), static_cast<int>(raster.size())) == GIF_OK;
            // Interlaced rows come in four passes: every 8th from 0, every 8th from 4, every 4th
            // from 2, every 2nd from 1.
            const int starts[] = { 0, 4, 2, 1 }, steps[] = { 8, 8, 4, 2 };
            for (int pass = 0; pass < 4; ++pass)
                for (int y = starts[pass]; y < d.Height; y += steps[pass])
                    if (DGifGetLine(gif, &raster[static_cast<size_t>(y) * width], d.Width) == GIF_ERROR)
                        return false;
            return true;
        }
    } while (type != TERMINATE_RECORD_TYPE);
    return false;
}

std::optional<Picture> decode_gif(const uint8_t* data, size_t size)
{
    GifSource source { data, size, 0 };
    int error = 0;
    GifFileType* gif = DGifOpen(&source, gif_read, &error);
    if (!gif)
        return std::nullopt;
    auto close = [&] { DGifCloseFile(gif, &error); };
    GraphicsControlBlock control {};
    control.TransparentColor = NO_TRANSPARENT_COLOR;
    std::vector<GifPixelType> raster;
    if (!size_ok(gif->SWidth, gif->SHeight) || !read_first_frame(gif, control, raster)) {
        close();
        return std::nullopt;
    }
    const GifImageDesc& d = gif->Image;
    const ColorMapObject* map = d.ColorMap ? d.ColorMap : gif->SColorMap;
    if (!map) {
        close();
        return std::nullopt;
    }
    Picture picture;
    picture.width = gif->SWidth;
    picture.height = gif->SHeight;
    picture.alpha = true;
    picture.argb.assign(static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height), 0);
    for (int y = 0; y < d.Height; ++y)
        for (int x = 0; x < d.Width; ++x) {
            int index = raster[static_cast<size_t>(y) * d.Width + x];
            if (index == control.TransparentColor || index >= map->ColorCount)
                continue;
            const GifColorType& c = map->Colors[index];
            picture.argb[static_cast<size_t>(d.Top + y) * picture.width + d.Left + x] =
                0xFF000000u | (static_cast<uint32_t>(c.Red) << 16) | (c.Green << 8) | c.Blue;
        }
    close();
    picture.format = PictureFormat::Gif;
    return picture;
}

// ---- BMP: a file header, an info header, an optional colour table and the rows.

uint32_t u32(const uint8_t* p)
{
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

std::optional<Picture> decode_bmp(const uint8_t* data, size_t size)
{
    if (size < 14 + 40)
        return std::nullopt;
    uint32_t offset = u32(data + 10);
    const uint8_t* h = data + 14;
    uint32_t header_size = u32(h);
    int32_t width = static_cast<int32_t>(u32(h + 4));
    int32_t height = static_cast<int32_t>(u32(h + 8));
    int bpp = h[14] | (h[15] << 8);
    uint32_t compression = u32(h + 16);
    uint32_t used = u32(h + 32);
    if (header_size < 40 || header_size > size - 14 || height == INT32_MIN)
        return std::nullopt;
    bool bottom_up = height > 0;
    int rows = bottom_up ? height : -height;
    if (!size_ok(width, rows) || (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32))
        return std::nullopt;
    if (compression != 0 && !(compression == 3 && bpp == 32))
        return std::nullopt;
    size_t colours = bpp <= 8 ? (used && used < (1u << bpp) ? used : (1u << bpp)) : 0;
    size_t table = 14 + header_size + (compression == 3 && header_size == 40 ? 12 : 0);
    if (table + colours * 4 > size)
        return std::nullopt;
    size_t stride = static_cast<size_t>((static_cast<int64_t>(width) * bpp + 31) / 32) * 4;
    if (offset > size || size - offset < stride * static_cast<size_t>(rows))
        return std::nullopt;
    std::vector<uint32_t> lookup(colours);
    for (size_t i = 0; i < colours; ++i) {
        const uint8_t* q = data + table + i * 4;
        lookup[i] = (static_cast<uint32_t>(q[2]) << 16) | (q[1] << 8) | q[0];
    }
    PixelBuffer pixels(const_cast<uint8_t*>(data + offset), width, rows, bpp, static_cast<int>(stride), bottom_up);
    if (bpp == 1)
        pixels.set_palette(lookup[0], colours > 1 ? lookup[1] : 0xFFFFFF);
    else if (bpp <= 8)
        pixels.set_lookup(lookup.data(), static_cast<int>(colours));
    Picture picture;
    picture.width = width;
    picture.height = rows;
    picture.argb.resize(static_cast<size_t>(width) * static_cast<size_t>(rows));
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < width; ++x)
            picture.argb[static_cast<size_t>(y) * width + x] = 0xFF000000u | (pixels.get(x, y) & 0xFFFFFF);
    picture.format = PictureFormat::Bmp;
    return picture;
}

}

PictureFormat SniffPicture(const uint8_t* data, size_t size)
{
    if (!data)
        return PictureFormat::Unknown;
    if (size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF)
        return PictureFormat::Jpeg;
    if (size >= 8 && std::memcmp(data, "\x89PNG\r\n\x1a\n", 8) == 0)
        return PictureFormat::Png;
    if (size >= 6 && (std::memcmp(data, "GIF87a", 6) == 0 || std::memcmp(data, "GIF89a", 6) == 0))
        return PictureFormat::Gif;
    if (size >= 2 && data[0] == 'B' && data[1] == 'M')
        return PictureFormat::Bmp;
    return PictureFormat::Unknown;
}

std::optional<Picture> DecodePicture(const uint8_t* data, size_t size)
{
    switch (SniffPicture(data, size)) {
    case PictureFormat::Jpeg:
        return decode_jpeg(data, size);
    case PictureFormat::Png:
        return decode_png(data, size);
    case PictureFormat::Gif:
        return decode_gif(data, size);
    case PictureFormat::Bmp:
        return decode_bmp(data, size);
    default:
        return std::nullopt;
    }
}

bool EncodeJpeg(const Picture& picture, int quality, std::vector<uint8_t>& out)
{
    if (!size_ok(picture.width, picture.height))
        return false;
    jpeg_compress_struct info {};
    JpegError error {};
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = jpeg_fail;
    unsigned char* buffer = nullptr;
    unsigned long length = 0;
    std::vector<uint32_t> row(static_cast<size_t>(picture.width));
    if (setjmp(error.jump)) {
        jpeg_destroy_compress(&info);
        std::free(buffer);
        return false;
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, &buffer, &length);
    info.image_width = static_cast<JDIMENSION>(picture.width);
    info.image_height = static_cast<JDIMENSION>(picture.height);
    info.input_components = 4;
    info.in_color_space = JCS_EXT_BGRX;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, std::clamp(quality, 1, 100), TRUE);
    jpeg_start_compress(&info, TRUE);
    // Transparent pixels are flattened onto white.
    while (info.next_scanline < info.image_height) {
        const uint32_t* src = picture.argb.data() + static_cast<size_t>(info.next_scanline) * picture.width;
        for (int x = 0; x < picture.width; ++x) {
            uint32_t p = src[x], a = picture.alpha ? p >> 24 : 255;
            uint32_t c = 0;
            for (int shift = 0; shift < 24; shift += 8)
                c |= ((((p >> shift) & 0xFF) * a + 255 * (255 - a) + 127) / 255) << shift;
            row[static_cast<size_t>(x)] = c;
        }
        auto* line = reinterpret_cast<JSAMPROW>(row.data());
        jpeg_write_scanlines(&info, &line, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    out.assign(buffer, buffer + length);
    std::free(buffer);
    return true;
}

bool EncodePng(const Picture& picture, std::vector<uint8_t>& out)
{
    if (!size_ok(picture.width, picture.height))
        return false;
    png_image image {};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(picture.width);
    image.height = static_cast<png_uint_32>(picture.height);
    image.format = picture.alpha ? PNG_FORMAT_BGRA : PNG_FORMAT_BGR;
    std::vector<uint8_t> bgr;
    const void* pixels = picture.argb.data();
    if (!picture.alpha) {
        bgr.resize(picture.argb.size() * 3);
        for (size_t i = 0; i < picture.argb.size(); ++i) {
            bgr[i * 3] = static_cast<uint8_t>(picture.argb[i]);
            bgr[i * 3 + 1] = static_cast<uint8_t>(picture.argb[i] >> 8);
            bgr[i * 3 + 2] = static_cast<uint8_t>(picture.argb[i] >> 16);
        }
        pixels = bgr.data();
    }
    png_alloc_size_t length = 0;
    if (!png_image_write_to_memory(&image, nullptr, &length, 0, pixels, 0, nullptr))
        return false;
    out.resize(length);
    if (!png_image_write_to_memory(&image, out.data(), &length, 0, pixels, 0, nullptr))
        return false;
    out.resize(length);
    return true;
}

bool EncodeBmp(const Picture& picture, std::vector<uint8_t>& out)
{
    if (!size_ok(picture.width, picture.height))
        return false;
    size_t stride = static_cast<size_t>((picture.width * 24 + 31) / 32) * 4;
    size_t image = stride * static_cast<size_t>(picture.height);
    out.assign(54 + image, 0);
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
    };
    out[0] = 'B';
    out[1] = 'M';
    put32(2, static_cast<uint32_t>(out.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, static_cast<uint32_t>(picture.width));
    put32(22, static_cast<uint32_t>(picture.height));
    out[26] = 1;
    out[28] = 24;
    put32(34, static_cast<uint32_t>(image));
    put32(38, 3780);
    put32(42, 3780);
    for (int y = 0; y < picture.height; ++y) {
        uint8_t* row = out.data() + 54 + static_cast<size_t>(picture.height - 1 - y) * stride;
        for (int x = 0; x < picture.width; ++x) {
            uint32_t p = picture.argb[static_cast<size_t>(y) * picture.width + x];
            row[x * 3] = static_cast<uint8_t>(p);
            row[x * 3 + 1] = static_cast<uint8_t>(p >> 8);
            row[x * 3 + 2] = static_cast<uint8_t>(p >> 16);
        }
    }
    return true;
}

Picture ScalePicture(const Picture& picture, int width, int height)
{
    Picture out;
    out.width = width;
    out.height = height;
    out.alpha = picture.alpha;
    out.format = picture.format;
    if (width <= 0 || height <= 0 || picture.width <= 0 || picture.height <= 0)
        return out;
    out.argb.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
    // Each output pixel averages the source area it covers, weighting partly covered pixels,
    // in premultiplied form so transparent pixels do not bleed their colour.
    auto weights = [](int from, int to, int i, std::vector<std::pair<int, int64_t>>& w) {
        w.clear();
        int64_t a = static_cast<int64_t>(i) * from, b = static_cast<int64_t>(i + 1) * from; // in units of 1/to
        for (int64_t s = a / to; s * to < b && s < from; ++s) {
            int64_t lo = std::max(a, s * to), hi = std::min(b, (s + 1) * to);
            if (hi > lo)
                w.emplace_back(static_cast<int>(s), hi - lo);
        }
    };
    std::vector<std::pair<int, int64_t>> wx, wy;
    for (int y = 0; y < height; ++y) {
        weights(picture.height, height, y, wy);
        for (int x = 0; x < width; ++x) {
            weights(picture.width, width, x, wx);
            int64_t sum[4] = { 0, 0, 0, 0 }, total = 0;
            for (auto [sy, fy] : wy)
                for (auto [sx, fx] : wx) {
                    uint32_t p = picture.argb[static_cast<size_t>(sy) * picture.width + sx];
                    int64_t f = fy * fx;
                    int64_t a = p >> 24;
                    sum[3] += a * f;
                    for (int k = 0; k < 3; ++k)
                        sum[k] += static_cast<int64_t>((p >> (8 * k)) & 0xFF) * a * f;
                    total += f;
                }
            uint32_t a = static_cast<uint32_t>((sum[3] + total / 2) / total);
            uint32_t c = a << 24;
            if (sum[3] > 0)
                for (int k = 0; k < 3; ++k)
                    c |= static_cast<uint32_t>(std::min<int64_t>(255, (sum[k] + sum[3] / 2) / sum[3])) << (8 * k);
            out.argb[static_cast<size_t>(y) * width + x] = c;
        }
    }
    return out;
}

}
