#include "NormalizePng.h"

#include <common/MappedFile.h>
#include <common/TextConversion.h>
#include <windows.h>
#include <zlib.h>

#include <array>

namespace {

constexpr std::array<uint8_t, 8> kSignature { 0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A };
constexpr size_t kMinimumLength = 67;
constexpr size_t kFirstChunkAfterHeader = 33; // signature, then the 25-byte IHDR chunk
constexpr uint32_t kLargestChunk = 0x7FFFFFFF;

uint32_t ReadBig32(const std::string& bytes, size_t at)
{
    return (uint32_t(uint8_t(bytes[at])) << 24) | (uint32_t(uint8_t(bytes[at + 1])) << 16)
        | (uint32_t(uint8_t(bytes[at + 2])) << 8) | uint32_t(uint8_t(bytes[at + 3]));
}

void WriteBig32(std::string& bytes, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = char((value >> (24 - 8 * i)) & 0xFF);
}

// CRC-32 over a chunk's type and data, which begin at the given offset.
uint32_t ChunkCrc(const std::string& bytes, size_t typeAt, uint32_t dataLength)
{
    uLong crc = crc32(0L, Z_NULL, 0);
    crc = crc32(crc, reinterpret_cast<const Bytef*>(bytes.data() + typeAt), uInt(4 + dataLength));
    return uint32_t(crc);
}

int32_t CheckHeader(const std::string& png)
{
    if (png.size() < kMinimumLength || png.compare(0, kSignature.size(),
            reinterpret_cast<const char*>(kSignature.data()), kSignature.size()) != 0)
        return kPngNotPng;
    if (ReadBig32(png, 8) != 13 || png.compare(12, 4, "IHDR") != 0)
        return kPngBadHeaderChunk;
    if (ChunkCrc(png, 12, 13) != ReadBig32(png, 29))
        return kPngHeaderCrc;

    const uint32_t width = ReadBig32(png, 16);
    const uint32_t height = ReadBig32(png, 20);
    if (width == 0 || height == 0 || (width & 0x80000000u) || (height & 0x80000000u))
        return kPngBadSize;
    const uint32_t depth = uint8_t(png[24]);
    const uint32_t colourType = uint8_t(png[25]);
    uint32_t samples = 0;
    bool depthAllowed = false;
    switch (colourType) {
    case 0:
        samples = 1;
        depthAllowed = depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
        break;
    case 2:
        samples = 3;
        depthAllowed = depth == 8 || depth == 16;
        break;
    case 3:
        samples = 1;
        depthAllowed = depth == 1 || depth == 2 || depth == 4 || depth == 8;
        break;
    case 4:
        samples = 2;
        depthAllowed = depth == 8 || depth == 16;
        break;
    case 6:
        samples = 4;
        depthAllowed = depth == 8 || depth == 16;
        break;
    default:
        return kPngBadColourType;
    }
    if (!depthAllowed)
        return kPngBadDepthOrDataCrc;

    const uint64_t bits = uint64_t(width) * samples * depth;
    if (bits > 0xFFFFFFFFu)
        return kPngBadSize;
    const uint32_t rowBytes = uint32_t((bits + 7) / 8);
    if (rowBytes & 0x10000000u)
        return kPngBadSize;
    if (uint64_t(height) * (uint64_t(rowBytes) + 1) > 0xFFFFFFFFu)
        return kPngBadSize;
    return kPngRewritten;
}

} // namespace

int32_t NormalizePngBytes(const std::string& png, std::string& out)
{
    if (const int32_t header = CheckHeader(png); header != kPngRewritten)
        return header;

    size_t at = kFirstChunkAfterHeader;
    for (;;) {
        if (png.size() - at < 8)
            return kPngTruncated;
        const uint32_t length = ReadBig32(png, at);
        const bool isData = png.compare(at + 4, 4, "IDAT") == 0;
        // A chunk longer than the file holds is refused before anything is allocated for it.
        if (length > kLargestChunk || uint64_t(length) + 12 > png.size() - at)
            return kPngTruncated;
        const uint32_t crc = ChunkCrc(png, at + 4, length);
        const uint32_t storedCrc = ReadBig32(png, at + 8 + length);
        if (!isData) {
            if (crc != storedCrc)
                return kPngTruncated;
            at += size_t(length) + 12;
            continue;
        }
        if (crc != storedCrc)
            return kPngBadDepthOrDataCrc;
        if (length < 2)
            return kPngTruncated;
        if (uint8_t(png[at + 8]) == 0x78 && uint8_t(png[at + 9]) == 0x9C)
            return kPngAlreadyNormal;
        out = png;
        out[at + 8] = char(0x78);
        out[at + 9] = char(0x9C);
        WriteBig32(out, at + 8 + length, ChunkCrc(out, at + 4, length));
        return kPngRewritten;
    }
}

int32_t NormalizePng(const std::string& source, const std::string& destination)
{
    std::string picture;
    if (!ReadWholeFile(Utf8StringToWide(source).c_str(), picture))
        return kPngSourceUnreadable;
    HANDLE out = CreateFileW(Utf8StringToWide(destination).c_str(), GENERIC_WRITE, 0, nullptr,
        CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (out == INVALID_HANDLE_VALUE)
        return kPngDestinationUnwritable;

    std::string rewritten;
    int32_t result = NormalizePngBytes(picture, rewritten);
    if (result == kPngRewritten) {
        DWORD written = 0;
        if (!WriteFile(out, rewritten.data(), DWORD(rewritten.size()), &written, nullptr)
            || written != rewritten.size())
            result = kPngSourceEnded;
    }
    CloseHandle(out);
    return result;
}
