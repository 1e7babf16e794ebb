#include <common/RegistryValues.h>

#include <vector>

namespace {

constexpr DWORD kStringBytes = 4096;

bool Write(HKEY root, const WideString& key, LPCWSTR name, DWORD type, const void* data, DWORD size)
{
    HKEY opened = nullptr;
    if (RegCreateKeyExW(root, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &opened, nullptr) != ERROR_SUCCESS)
        return false;
    const bool written = RegSetValueExW(opened, name, 0, type, static_cast<const BYTE*>(data), size) == ERROR_SUCCESS;
    RegCloseKey(opened);
    return written;
}

}

bool WriteRegistryValue(HKEY root, const WideString& key, LPCWSTR name, const WideString& text)
{
    return Write(root, key, name, REG_SZ, text.c_str(), static_cast<DWORD>((text.size() + 1) * sizeof(WCHAR)));
}

bool WriteRegistryValue(HKEY root, const WideString& key, LPCWSTR name, DWORD value)
{
    return Write(root, key, name, REG_DWORD, &value, sizeof value);
}

bool QueryRegistryValue(HKEY root, const WideString& key, LPCWSTR name, void* buffer, DWORD& size)
{
    HKEY opened = nullptr;
    if (RegOpenKeyExW(root, key.c_str(), 0, KEY_QUERY_VALUE, &opened) != ERROR_SUCCESS)
        return false;
    const bool read = RegQueryValueExW(opened, name, nullptr, nullptr, static_cast<BYTE*>(buffer), &size) == ERROR_SUCCESS;
    RegCloseKey(opened);
    return read;
}

WideString ReadRegistryString(const WideString& key, LPCWSTR name)
{
    // Room for a terminator the value may not carry.
    std::vector<WCHAR> text(kStringBytes / sizeof(WCHAR) + 1, u'\0');
    DWORD size = kStringBytes;
    if (!QueryRegistryValue(HKEY_CURRENT_USER, key, name, text.data(), size))
        return {};
    return WideString(text.data());
}
