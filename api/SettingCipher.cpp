#include "SettingCipher.h"

#include <common/TextConversion.h>

#include <algorithm>
#include <cstring>
#include <vector>

SettingCipher::SettingCipher(std::string_view deviceId)
{
    std::memcpy(m_key, deviceId.data(), std::min(deviceId.size(), sizeof m_key));
}

void SettingCipher::Start(Salsa20Context& context, std::string_view name) const
{
    // A name shorter than the IV is padded with zeros rather than read past its end.
    uint8_t iv[8] {};
    std::memcpy(iv, name.data(), std::min(name.size(), sizeof iv));
    QV_SALSA20_KeySetup(&context, m_key, 128, 64);
    QV_SALSA20_IVSetup(&context, iv);
}

std::string SettingCipher::Encipher(std::string_view name, std::string_view text) const
{
    if (text.empty())
        return {};
    std::vector<uint8_t> bytes(text.begin(), text.end());
    bytes.push_back(0);
    Salsa20Context context;
    Start(context, name);
    QV_SALSA20_EncryptBytes(&context, bytes.data(), bytes.data(), static_cast<uint32_t>(bytes.size()));
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(bytes.size() * 2);
    for (uint8_t b : bytes) {
        hex.push_back(digits[b >> 4]);
        hex.push_back(digits[b & 15]);
    }
    return hex;
}

std::string SettingCipher::Decipher(std::string_view name, std::string_view stored) const
{
    if (stored.size() < 2)
        return std::string(stored.substr(0, stored.find('\0')));
    std::vector<uint8_t> bytes;
    bytes.reserve(stored.size() / 2);
    for (size_t i = 0; i + 1 < stored.size(); i += 2) {
        int high = HexDigitValue(static_cast<unsigned char>(stored[i]));
        int low = HexDigitValue(static_cast<unsigned char>(stored[i + 1]));
        if (high < 0 || low < 0)
            break;
        bytes.push_back(static_cast<uint8_t>(high << 4 | low));
    }
    Salsa20Context context;
    Start(context, name);
    QV_SALSA20_DecryptBytes(&context, bytes.data(), bytes.data(), static_cast<uint32_t>(bytes.size()));
    auto zero = std::find(bytes.begin(), bytes.end(), uint8_t(0));
    return std::string(bytes.begin(), zero);
}
