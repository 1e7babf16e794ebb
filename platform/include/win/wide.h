// The C runtime's wide-text functions on UTF-16 (WCHAR) text. They overload the library's
// wchar_t versions, which work on 32-bit units and would misread device text.
#pragma once

#include <win/types.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <cwctype>

size_t wcslen(const WCHAR* text);
WCHAR* wcscpy(WCHAR* to, const WCHAR* from);
WCHAR* wcsncpy(WCHAR* to, const WCHAR* from, size_t count);
WCHAR* wcscat(WCHAR* to, const WCHAR* from);
WCHAR* wcsncat(WCHAR* to, const WCHAR* from, size_t count);
int wcscmp(const WCHAR* a, const WCHAR* b);
int wcsncmp(const WCHAR* a, const WCHAR* b, size_t count);
int _wcsicmp(const WCHAR* a, const WCHAR* b);
int _wcsnicmp(const WCHAR* a, const WCHAR* b, size_t count);
const WCHAR* wcschr(const WCHAR* text, WCHAR unit);
WCHAR* wcschr(WCHAR* text, WCHAR unit);
const WCHAR* wcsrchr(const WCHAR* text, WCHAR unit);
WCHAR* wcsrchr(WCHAR* text, WCHAR unit);
const WCHAR* wcsstr(const WCHAR* text, const WCHAR* part);
WCHAR* wcsstr(WCHAR* text, const WCHAR* part);
WCHAR* _wcsdup(const WCHAR* text); // free() it
WCHAR* _wcslwr(WCHAR* text);
WCHAR* _wcsupr(WCHAR* text);
long wcstol(const WCHAR* text, WCHAR** end, int base);
unsigned long wcstoul(const WCHAR* text, WCHAR** end, int base);
double wcstod(const WCHAR* text, WCHAR** end);
int _wtoi(const WCHAR* text);
long _wtol(const WCHAR* text);
// Case mapping of one UTF-16 unit (surrogates are returned unchanged).
WCHAR towupper(WCHAR unit);
WCHAR towlower(WCHAR unit);
int iswspace(WCHAR unit);
int iswdigit(WCHAR unit);
int iswalpha(WCHAR unit);
int iswalnum(WCHAR unit);

// Formatting: %s and %c take wide text (as on the device), %hs/%S narrow text; the integer,
// floating-point, %p and %% conversions with flags, width and precision are those of printf.
int swprintf(WCHAR* out, size_t size, const WCHAR* format, ...);
int vswprintf(WCHAR* out, size_t size, const WCHAR* format, va_list args);
int _snwprintf(WCHAR* out, size_t size, const WCHAR* format, ...); // -1 when cut
int _vsnwprintf(WCHAR* out, size_t size, const WCHAR* format, va_list args);
// Scanning: %d %i %u %x %o %f %s %c %[ %n with widths, h/l/ll and '*'; %s and %c fill WCHAR text.
int swscanf(const WCHAR* text, const WCHAR* format, ...);
int vswscanf(const WCHAR* text, const WCHAR* format, va_list args);

// Narrow paths beginning with a backslash and every wide path are device paths.
FILE* _wfopen(const WCHAR* path, const WCHAR* mode);
int _wremove(const WCHAR* path);
int _wrename(const WCHAR* from, const WCHAR* to);

// Window-manager formatting: at most 1024 units, %s is wide text.
PLATFORM_API int wsprintfW(LPWSTR out, LPCWSTR format, ...);
PLATFORM_API int wvsprintfW(LPWSTR out, LPCWSTR format, va_list args);
#define wsprintf wsprintfW
#define wvsprintf wvsprintfW
