#include <windows.h>

namespace {

thread_local DWORD t_last_error = 0;

// Decodes one UTF-8 sequence; returns the code point or -1 for an invalid sequence.
int32_t decode_utf8(const unsigned char* s, int available, int& used)
{
    unsigned char c = s[0];
    int need;
    int32_t cp;
    if (c < 0x80) {
        used = 1;
        return c;
    }
    if ((c & 0xE0) == 0xC0) {
        need = 1;
        cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
        need = 2;
        cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
        need = 3;
        cp = c & 0x07;
    } else {
        return -1;
    }
    if (available < need + 1)
        return -1;
    for (int i = 1; i <= need; ++i) {
        if ((s[i] & 0xC0) != 0x80)
            return -1;
        cp = (cp << 6) | (s[i] & 0x3F);
    }
    static const int32_t minimum[] = { 0, 0x80, 0x800, 0x10000 };
    if (cp < minimum[need] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return -1;
    used = need + 1;
    return cp;
}

}

DWORD GetLastError(void)
{
    return t_last_error;
}

void SetLastError(DWORD error)
{
    t_last_error = error;
}

int lstrlenW(LPCWSTR text)
{
    if (!text)
        return 0;
    int n = 0;
    while (text[n])
        ++n;
    return n;
}

int MultiByteToWideChar(UINT code_page, DWORD, LPCSTR text, int length, LPWSTR out, int out_size)
{
    if (!text || out_size < 0 || (out_size > 0 && !out) || (code_page != CP_UTF8 && code_page != CP_ACP)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const auto* s = reinterpret_cast<const unsigned char*>(text);
    int n = length;
    if (n < 0) {
        n = 0;
        while (s[n])
            ++n;
        ++n; // the terminator is converted too
    }
    int produced = 0;
    auto put = [&](char16_t unit) {
        if (out_size > 0 && produced < out_size)
            out[produced] = unit;
        ++produced;
    };
    for (int i = 0; i < n;) {
        int used = 1;
        int32_t cp = decode_utf8(s + i, n - i, used);
        if (cp < 0) {
            cp = 0xFFFD; // invalid bytes become the replacement character, one per byte
            used = 1;
        }
        if (cp >= 0x10000) {
            cp -= 0x10000;
            put(static_cast<char16_t>(0xD800 + (cp >> 10)));
            put(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            put(static_cast<char16_t>(cp));
        }
        i += used;
    }
    if (out_size > 0 && produced > out_size) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    return produced;
}

int WideCharToMultiByte(UINT code_page, DWORD, LPCWSTR text, int length, LPSTR out, int out_size, LPCSTR,
                        LPBOOL used_default)
{
    if (!text || out_size < 0 || (out_size > 0 && !out) || (code_page != CP_UTF8 && code_page != CP_ACP)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (used_default)
        *used_default = FALSE;
    int n = length < 0 ? lstrlenW(text) + 1 : length;
    int produced = 0;
    auto put = [&](unsigned char byte) {
        if (out_size > 0 && produced < out_size)
            out[produced] = static_cast<char>(byte);
        ++produced;
    };
    for (int i = 0; i < n; ++i) {
        uint32_t cp = text[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < n && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = 0xFFFD; // a lone surrogate has no UTF-8 form
        }
        if (cp < 0x80) {
            put(static_cast<unsigned char>(cp));
        } else if (cp < 0x800) {
            put(static_cast<unsigned char>(0xC0 | (cp >> 6)));
            put(static_cast<unsigned char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            put(static_cast<unsigned char>(0xE0 | (cp >> 12)));
            put(static_cast<unsigned char>(0x80 | ((cp >> 6) & 0x3F)));
            put(static_cast<unsigned char>(0x80 | (cp & 0x3F)));
        } else {
            put(static_cast<unsigned char>(0xF0 | (cp >> 18)));
            put(static_cast<unsigned char>(0x80 | ((cp >> 12) & 0x3F)));
            put(static_cast<unsigned char>(0x80 | ((cp >> 6) & 0x3F)));
            put(static_cast<unsigned char>(0x80 | (cp & 0x3F)));
        }
    }
    if (out_size > 0 && produced > out_size) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    return produced;
}
