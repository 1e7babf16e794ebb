// The shell library's icons of files and folders.
#pragma once

#include <shellapi.h>
#include <windows.h>

// SHGFI_ICON (with SHGFI_SMALLICON) puts a new icon into hIcon that the caller destroys;
// SHGFI_USEFILEATTRIBUTES takes the attributes given instead of looking at the file.
PLATFORM_API DWORD_PTR SHGetFileInfoW(LPCWSTR path, DWORD attributes, SHFILEINFOW* info, UINT size, UINT flags);
#define SHGetFileInfo SHGetFileInfoW
