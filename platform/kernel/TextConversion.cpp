#include <windows.h>

#include <cstring>
#include <string>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

thread_local DWORD t_last_error = 0;

bool continuation(unsigned char c)
{
    return (c & 0xC0) == 0x80;
}

// Writes the units of the sequence of two bytes or more at s[i] and moves i and produced past it:
// an invalid one (an overlong form, a surrogate, beyond U+10FFFF, cut short or a stray byte) gives
// one replacement character for its first byte. Each outcome is a branch of its own with a fixed
// step: were the step a value computed from the bytes, the next sequence would wait on it.
template<bool Write>
[[gnu::always_inline]] inline void put_sequence(const unsigned char* s, int n, int& i, char16_t* out, int& produced)
{
    const unsigned char c = s[i];
    const int available = n - i;
    if ((c & 0xE0) == 0xC0) {
        if (available >= 2 && continuation(s[i + 1])) {
            const auto cp = static_cast<char16_t>(((c & 0x1F) << 6) | (s[i + 1] & 0x3F));
            if (__builtin_expect(cp >= 0x80, 1)) {
                if constexpr (Write)
                    out[produced] = cp;
                produced += 1;
                i += 2;
                return;
            }
        }
    } else if ((c & 0xF0) == 0xE0) {
        if (available >= 3 && continuation(s[i + 1]) && continuation(s[i + 2])) {
            const auto cp = static_cast<char16_t>(((c & 0x0F) << 12) | ((s[i + 1] & 0x3F) << 6) | (s[i + 2] & 0x3F));
            if (__builtin_expect(cp >= 0x800 && (cp < 0xD800 || cp > 0xDFFF), 1)) {
                if constexpr (Write)
                    out[produced] = cp;
                produced += 1;
                i += 3;
                return;
            }
        }
    } else if ((c & 0xF8) == 0xF0) {
        if (available >= 4 && continuation(s[i + 1]) && continuation(s[i + 2]) && continuation(s[i + 3])) {
            int32_t cp = ((c & 0x07) << 18) | ((s[i + 1] & 0x3F) << 12) | ((s[i + 2] & 0x3F) << 6) | (s[i + 3] & 0x3F);
            if (__builtin_expect(cp >= 0x10000 && cp <= 0x10FFFF, 1)) {
                cp -= 0x10000;
                if constexpr (Write) {
                    out[produced] = static_cast<char16_t>(0xD800 + (cp >> 10));
                    out[produced + 1] = static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
                }
                produced += 2;
                i += 4;
                return;
            }
        }
    }
    if constexpr (Write)
        out[produced] = 0xFFFD;
    produced += 1;
    i += 1;
}

// The UTF-16 units of n bytes, written to out when Write, which then has room for all of them:
// each unit is stored only where it stays, so nothing is written past the last.
template<bool Write>
int utf8_to_utf16(const unsigned char* s, int n, char16_t* out)
{
    int produced = 0;
    int i = 0;
    while (i < n) {
#if defined(__SSE2__)
        // Sixteen bytes of ASCII widened at once, else eight. The rest goes a byte at a time: there,
        // where a run ends is a branch the processor predicts, not a count every later step waits for.
        if (n - i >= 16) {
            __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
            if (_mm_movemask_epi8(bytes) == 0) {
                if constexpr (Write) {
                    const __m128i zero = _mm_setzero_si128();
                    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + produced), _mm_unpacklo_epi8(bytes, zero));
                    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + produced + 8), _mm_unpackhi_epi8(bytes, zero));
                }
                i += 16;
                produced += 16;
                continue;
            }
        }
        if (n - i >= 8) {
            __m128i bytes = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(s + i));
            if ((_mm_movemask_epi8(bytes) & 0xFF) == 0) {
                if constexpr (Write)
                    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + produced), _mm_unpacklo_epi8(bytes, _mm_setzero_si128()));
                i += 8;
                produced += 8;
            }
        }
#endif
        while (i < n && s[i] < 0x80) {
            if constexpr (Write)
                out[produced] = s[i];
            ++produced;
            ++i;
        }
        if (i == n)
            break;
        // Sequences go on here, and so does a single ASCII byte between two (a space between words
        // of another script), without a look for a run of ASCII.
        for (;;) {
            put_sequence<Write>(s, n, i, out, produced);
            if (i < n && s[i] >= 0x80)
                continue;
            if (n - i < 2 || s[i + 1] < 0x80)
                break;
            if constexpr (Write)
                out[produced] = s[i];
            ++produced;
            ++i;
        }
    }
    return produced;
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
    if (out_size == 0)
        return utf8_to_utf16<false>(s, n, nullptr);
    if (out_size >= n)
        return utf8_to_utf16<true>(s, n, out);
    int produced = utf8_to_utf16<false>(s, n, nullptr);
    if (produced <= out_size)
        return utf8_to_utf16<true>(s, n, out);
    // Too small: what fits is written, as far as it goes, and the call fails.
    std::u16string whole(static_cast<size_t>(produced), u'\0');
    utf8_to_utf16<true>(s, n, whole.data());
    std::memcpy(out, whole.data(), static_cast<size_t>(out_size) * sizeof(char16_t));
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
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
#if defined(__SSE2__)
        // Eight units of ASCII narrowed at once where all eight bytes fit or are only counted.
        while (n - i >= 8 && (out_size == 0 || out_size - produced >= 8)) {
            __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i));
            __m128i high = _mm_and_si128(units, _mm_set1_epi16(static_cast<short>(0xFF80)));
            if (_mm_movemask_epi8(_mm_cmpeq_epi16(high, _mm_setzero_si128())) != 0xFFFF)
                break;
            if (out_size > 0)
                _mm_storel_epi64(reinterpret_cast<__m128i*>(out + produced), _mm_packus_epi16(units, units));
            i += 8;
            produced += 8;
        }
        if (i == n)
            break;
#endif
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
