// Kernel services: text conversion, threads, synchronisation, time, files, modules, memory.
#pragma once

#include <win/types.h>

#define CP_ACP 0
#define CP_UTF8 65001

// UTF-8 <-> UTF-16. Sizes count units including the terminator when the input length is -1;
// a size pass (output size 0) returns the size needed; 0 means failure.
PLATFORM_API int MultiByteToWideChar(UINT code_page, DWORD flags, LPCSTR text, int length,
                                     LPWSTR out, int out_size);
PLATFORM_API int WideCharToMultiByte(UINT code_page, DWORD flags, LPCWSTR text, int length,
                                     LPSTR out, int out_size, LPCSTR default_char,
                                     LPBOOL used_default);
PLATFORM_API int lstrlenW(LPCWSTR text);
