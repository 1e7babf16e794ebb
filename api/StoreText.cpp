#include "StoreText.h"

#include <api/Crypto.h>

std::string Md5Hex(std::string_view bytes)
{
    char digits[33] = {};
    QV_MD5_Formatted(reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<uint32_t>(bytes.size()), digits);
    return std::string(digits, 32);
}
