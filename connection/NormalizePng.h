// Rewrites the zlib header of a PNG's first "IDAT" chunk to 0x78 0x9C, the one header the
// device's picture decoder accepts; pictures from bridged networks often carry others.
#pragma once

#include <cstdint>
#include <string>

// Result codes of the normaliser; 0 means a rewritten copy was written.
enum PngNormaliseResult : int32_t {
    kPngRewritten = 0,
    kPngAlreadyNormal = 1,
    kPngSourceUnreadable = 2,
    kPngDestinationUnwritable = 15,
    kPngNotPng = 17,
    kPngBadHeaderChunk = 18,
    kPngHeaderCrc = 19,
    kPngBadSize = 20,
    kPngBadColourType = 22,
    kPngBadDepthOrDataCrc = 23,
    kPngTruncated = 24,
    kPngSeekFailed = 25,
    kPngNoMemory = 26,
    kPngSourceEnded = 27,
};

// Copies the PNG file at source (a UTF-8 device path) to destination with the first "IDAT"
// chunk's zlib header set to 0x78 0x9C and its CRC recomputed. The source is read whole first, then
// the destination is created (empty) before the picture is checked, so any code but 0 leaves it
// empty.
int32_t NormalizePng(const std::string& source, const std::string& destination);

// The same on bytes in memory: fills out with the rewritten picture when the result is 0.
int32_t NormalizePngBytes(const std::string& picture, std::string& out);
