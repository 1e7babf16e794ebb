// Arbitrary stored text through the enciphered-setting decoder, with names of every length.
#include "SettingCipher.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 1 << 16)
        return 0;
    // The first byte picks the name's length, so short names (under the IV's 8 bytes) are fuzzed too.
    size_t nameLength = data[0] % 12;
    std::string name(nameLength, 'n');
    std::string stored(reinterpret_cast<const char*>(data + 1), size - 1);
    SettingCipher cipher("WM0123456789abcdef");
    std::string text = cipher.Decipher(name, stored);
    if (text.find('\0') != std::string::npos)
        __builtin_trap();
    // What deciphers must encipher back to a value that deciphers the same.
    if (!text.empty() && cipher.Decipher(name, cipher.Encipher(name, text)) != text)
        __builtin_trap();
    return 0;
}
