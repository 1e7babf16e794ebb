// The shell library's picture calls: a picture resource as a bitmap, and the small icons of files
// and folders.
#pragma once

#include <shellapi.h>
#include <windows.h>

// Decodes the resource of type "GIF" with this id (PNG, GIF, JPEG or BMP bytes, recognised by
// content) into a new 32-bit bitmap with premultiplied alpha; the caller deletes it.
PLATFORM_API HBITMAP SHLoadImageResource(HINSTANCE module, UINT id);
// SHGFI_ICON (with SHGFI_SMALLICON) puts a new icon into hIcon that the caller destroys;
// SHGFI_USEFILEATTRIBUTES takes the attributes given instead of looking at the file.
PLATFORM_API DWORD_PTR SHGetFileInfoW(LPCWSTR path, DWORD attributes, SHFILEINFOW* info, UINT size, UINT flags);
#define SHGetFileInfo SHGetFileInfoW
