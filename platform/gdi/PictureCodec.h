// Encoded pictures to pixels and back: JPEG (libjpeg-turbo), PNG (libpng), GIF (giflib) and the
// platform's own BMP layout. A corrupt or truncated picture decodes to nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace platform::gdi {

enum class PictureFormat { Unknown, Jpeg, Png, Gif, Bmp };

struct Picture {
    int width { 0 };
    int height { 0 };
    std::vector<uint32_t> argb; // top-down, straight alpha
    bool alpha { false };
    PictureFormat format { PictureFormat::Unknown };
};

PictureFormat SniffPicture(const uint8_t* data, size_t size);
std::optional<Picture> DecodePicture(const uint8_t* data, size_t size);
// Quality 1..100.
bool EncodeJpeg(const Picture& picture, int quality, std::vector<uint8_t>& out);
bool EncodePng(const Picture& picture, std::vector<uint8_t>& out);
bool EncodeBmp(const Picture& picture, std::vector<uint8_t>& out);
// Area-averaging resample to exactly width x height.
Picture ScalePicture(const Picture& picture, int width, int height);

// Pictures larger than this many pixels are refused rather than allocated.
constexpr int64_t max_picture_pixels = 1 << 24;

}
