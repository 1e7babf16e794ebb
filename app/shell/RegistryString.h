// Reading the phone's own values under HKEY_CURRENT_USER, such as its sound profile.
#pragma once

#include <windows.h>

#include <string>

// One value under HKEY_CURRENT_USER (`root` is not used) into the buffer; true on success.
bool ReadRegistryValue(HKEY root, const WCHAR* keyPath, const WCHAR* valueName, void* buffer, DWORD bufferSize);
// A text value of up to 4096 bytes; empty when the key or the value is missing or longer. A value
// stored without its terminating zero still ends where it ends.
std::u16string ReadRegistryString(const WCHAR* keyPath, const WCHAR* valueName);
