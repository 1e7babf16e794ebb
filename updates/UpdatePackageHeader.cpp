#include "UpdatePackageHeader.h"

#include <cstring>

uint32_t ReadBigEndian32(const uint8_t* bytes)
{
    return (uint32_t(bytes[0]) << 24) | (uint32_t(bytes[1]) << 16) | (uint32_t(bytes[2]) << 8) | uint32_t(bytes[3]);
}

UpdatePackageHeader::UpdatePackageHeader(const uint8_t* bytes, size_t length)
{
    if (length >= 4)
        payloadLength = ReadBigEndian32(bytes);
    if (length >= kHeadLength) {
        memcpy(md5Text, bytes + 4, 32);
        valid = true;
    }
}
