#include "RegistryValues.h"

namespace {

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

bool WriteMachineRegistryDword(const WideString& key, LPCWSTR name, DWORD value)
{
    return WriteRegistryValue(HKEY_LOCAL_MACHINE, key, name, value);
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
