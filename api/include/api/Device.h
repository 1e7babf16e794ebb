// Facts of the device and the installation. Texts are UTF-8.
#pragma once

#include <api/Types.h>

// (buffer or null) -> length in bytes of the program's product version text, 0 when unavailable;
// copies the text and a zero byte into a non-null buffer (260 bytes hold it).
QV_API int32_t QV_GetVersionNumber(char* buffer);
// (buffer or null) -> length of the platform type name ("PocketPC" or "SmartPhone"); copies it
// and a zero byte into a non-null buffer (33 bytes hold it).
QV_API int32_t QV_GetPlatformName(char* buffer);
// (buffer, size) -> 1 and "WM" + 40 hex digits + a zero byte written (43 bytes), or 0 on failure
// (also when size is below 43).
QV_API int32_t QV_GetUniqueDeviceID(char* buffer, int32_t size);
// (buffer, size) -> 1 and the mobile operator's name, or 0 and "Unknown"; always cut to the
// size at a character boundary and zero-terminated; 0 and nothing written for a null buffer.
QV_API int32_t QV_GetOperatorName(char* buffer, int32_t size);
// (folder kind 0, 1 or 2, buffer or null) -> length + 1 of the data folder's path, which ends in a
// backslash; creates the folder and copies the path into a non-null buffer.
QV_API int32_t QV_GetFilePath(int32_t kind, char* buffer);
