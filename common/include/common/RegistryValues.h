// Reading and writing single registry values: the program's own entries and the phone's settings.
#pragma once

#include <common/TextConversion.h>

#include <windows.h>

// Creates the key with write access and writes a REG_SZ ((characters + 1) × 2 bytes) or a
// REG_DWORD; true on success.
bool WriteRegistryValue(HKEY root, const WideString& key, LPCWSTR name, const WideString& text);
bool WriteRegistryValue(HKEY root, const WideString& key, LPCWSTR name, DWORD value);
// Opens the key for querying; true when the value was read into the buffer (size in bytes, in/out).
bool QueryRegistryValue(HKEY root, const WideString& key, LPCWSTR name, void* buffer, DWORD& size);
// A text value under HKEY_CURRENT_USER of up to 4096 bytes; empty when the key or the value is
// missing or longer. A value stored without its terminating zero still ends where it ends.
WideString ReadRegistryString(const WideString& key, LPCWSTR name);
