// The head of an update package: the payload's length (big-endian, bytes 0 to 3) and its MD5
// digest as 32 lower-case hexadecimal characters (bytes 4 to 35). The unpacked length (bytes 36
// to 39) and the payload, a zlib stream, follow.
#pragma once

#include <cstddef>
#include <cstdint>

struct UpdatePackageHeader {
    static constexpr size_t kHeadLength = 36;
    static constexpr size_t kPayloadOffset = 40;

    UpdatePackageHeader(const uint8_t* bytes, size_t length);

    // Set when the digest was there to read.
    bool valid { false };
    uint32_t payloadLength { 0 };
    char md5Text[33] {};
};

uint32_t ReadBigEndian32(const uint8_t* bytes);
