// Pictures as the program receives them (JPEG, PNG, GIF, BMP, TIFF bytes), decoded, drawn and
// re-encoded through the platform's imaging factory. Every user checks IsImagingAvailable first.
#pragma once

#include <common/ComPointer.h>

#include <windows.h>

#include <cstdint>
#include <memory>
#include <vector>

struct IImage;

class Image {
public:
    // Keeps its own copy of the bytes, which the decoded image reads from.
    Image(const uint8_t* bytes, size_t length);
    virtual ~Image();
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    // A picture of the bitmap's pixels (kept as a BMP file); the bitmap stays the caller's.
    static std::unique_ptr<Image> FromBitmap(HBITMAP bitmap);

    // A new encoding of the picture: with a byte limit, scaled down to fit `dimensionLimit` and
    // tried at falling qualities until it fits; without one, a single encoding at the encoder's
    // own quality. 1 with a malloc'ed buffer the caller frees, 0 on any failure.
    int Encode(uint8_t** out, uint32_t* outLength, uint32_t byteLimit, LPCWSTR mimeType,
               uint32_t dimensionLimit) const;

    IImage* Decoded() const { return m_image.Get(); }
    const std::vector<uint8_t>& Bytes() const { return m_bytes; }
    bool Size(UINT& width, UINT& height) const;

private:
    std::vector<uint8_t> m_bytes;
    ComPointer<IImage> m_image;
};

bool IsImagingAvailable();
// Copies the file extension of a MIME type (".jpg", ...) into `out` and returns 1; 0 otherwise.
int MimeTypeToExtension(LPCWSTR mimeType, LPWSTR out);
bool HasImageEncoder(LPCWSTR mimeType);
// The whole file as a picture; none when it cannot be opened or is empty.
std::unique_ptr<Image> LoadImageFile(LPCWSTR path);
// A new screen-compatible bitmap with the picture drawn into it; none when it does not decode.
HBITMAP DecodeImageToBitmap(const uint8_t* bytes, size_t length);
// Decodes and encodes again in another format at the encoder's own quality.
int TranscodeImage(const uint8_t* bytes, size_t length, uint8_t** out, uint32_t* outLength, LPCWSTR mimeType);
