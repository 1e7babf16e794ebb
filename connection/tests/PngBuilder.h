// Builds small PNG files chunk by chunk, so tests can pick each header field, CRC and zlib header.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <string>

class PngBuilder {
public:
    static std::string Big32(uint32_t value)
    {
        std::string out(4, '\0');
        for (int i = 0; i < 4; ++i)
            out[i] = char((value >> (24 - 8 * i)) & 0xFF);
        return out;
    }

    static std::string Chunk(const std::string& type, const std::string& data, bool goodCrc = true)
    {
        std::string typeAndData = type + data;
        uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(typeAndData.data()), uInt(typeAndData.size()));
        return Big32(uint32_t(data.size())) + typeAndData + Big32(goodCrc ? uint32_t(crc) : uint32_t(crc) ^ 1u);
    }

    static std::string Header(uint32_t width, uint32_t height, uint8_t depth, uint8_t colourType)
    {
        return Big32(width) + Big32(height) + std::string { char(depth), char(colourType), 0, 0, 0 };
    }

    // The zlib stream of one row of an 8-bit RGB picture, at a compression level that picks the
    // header: 9 gives 0x78 0xDA, 6 gives 0x78 0x9C.
    static std::string Pixels(uint32_t width, uint32_t height, int level)
    {
        std::string raw;
        for (uint32_t y = 0; y < height; ++y) {
            raw.push_back('\0');
            for (uint32_t x = 0; x < width * 3; ++x)
                raw.push_back(char((x * 7 + y) & 0xFF));
        }
        uLongf size = compressBound(uLong(raw.size()));
        std::string out(size, '\0');
        compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(raw.data()),
            uLong(raw.size()), level);
        out.resize(size);
        return out;
    }

    static std::string Signature() { return std::string("\x89PNG\r\n\x1a\n", 8); }

    // A whole 4x4 RGB picture with a text chunk before its data.
    static std::string Picture(int level)
    {
        return Signature() + Chunk("IHDR", Header(4, 4, 8, 2)) + Chunk("tEXt", std::string("Comment\0hi", 10))
            + Chunk("IDAT", Pixels(4, 4, level)) + Chunk("IEND", "");
    }
};
