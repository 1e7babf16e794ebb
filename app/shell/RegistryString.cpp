#include "RegistryString.h"

#include <vector>

namespace {

constexpr DWORD kStringBytes = 4096;

}

bool ReadRegistryValue(HKEY, const WCHAR* keyPath, const WCHAR* valueName, void* buffer, DWORD bufferSize)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, keyPath, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return false;
    DWORD size = bufferSize;
    LONG result = RegQueryValueExW(key, valueName, nullptr, nullptr, static_cast<BYTE*>(buffer), &size);
    RegCloseKey(key);
    return result == ERROR_SUCCESS;
}

std::u16string ReadRegistryString(const WCHAR* keyPath, const WCHAR* valueName)
{
    // Room for a terminator the value may not carry.
    std::vector<WCHAR> text(kStringBytes / sizeof(WCHAR) + 1, u'\0');
    if (!ReadRegistryValue(HKEY_CURRENT_USER, keyPath, valueName, text.data(), kStringBytes))
        return {};
    return std::u16string(text.data());
}
