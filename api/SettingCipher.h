#pragma once

#include <api/Crypto.h>

#include <string>
#include <string_view>

// The enciphered form of a setting: Salsa20 over the text and its zero byte, under a key made
// from the device identifier and an IV made from the setting's name, stored as lower-case hex.
class SettingCipher {
public:
    // The key is the first 16 bytes of the identifier text, zero-padded.
    explicit SettingCipher(std::string_view deviceId);

    // Hex digits of the enciphered text with its zero byte; an empty text stays empty.
    std::string Encipher(std::string_view name, std::string_view text) const;
    // The text a stored value deciphers to, up to its zero byte. Stored text is outside input:
    // shorter than one pair, it is returned unchanged; decoding stops at the first pair that is not
    // hex, and a deciphered text without its zero ends with the bytes there are.
    std::string Decipher(std::string_view name, std::string_view stored) const;

private:
    void Start(Salsa20Context& context, std::string_view name) const;

    uint8_t m_key[16] {};
};
