// The C runtime's wide-text functions on UTF-16 units (formatting is in WideFormat.cpp).
#include "kernel/DeviceText.h"
#include "kernel/UnicodeLocale.h"

#include <locale.h>

#include <climits>
#include <cstring>
#include <string>

namespace {

bool surrogate(WCHAR c)
{
    return c >= 0xD800 && c <= 0xDFFF;
}

int fold_compare(const WCHAR* a, const WCHAR* b, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        WCHAR x = towlower(a[i]);
        WCHAR y = towlower(b[i]);
        if (x != y)
            return x < y ? -1 : 1;
        if (!x)
            return 0;
    }
    return 0;
}

}

std::string platform::NarrowNumber(const WCHAR* text, size_t limit, size_t& skipped)
{
    skipped = 0;
    while (iswspace(text[skipped]))
        ++skipped;
    std::string s;
    for (size_t i = skipped; text[i] && text[i] < 0x80 && s.size() < limit; ++i)
        s += static_cast<char>(text[i]);
    return s;
}

size_t wcslen(const WCHAR* text)
{
    return std::char_traits<char16_t>::length(text);
}

WCHAR* wcscpy(WCHAR* to, const WCHAR* from)
{
    size_t n = wcslen(from);
    std::memmove(to, from, (n + 1) * sizeof(WCHAR));
    return to;
}

WCHAR* wcsncpy(WCHAR* to, const WCHAR* from, size_t count)
{
    size_t i = 0;
    for (; i < count && from[i]; ++i)
        to[i] = from[i];
    for (; i < count; ++i)
        to[i] = 0;
    return to;
}

WCHAR* wcscat(WCHAR* to, const WCHAR* from)
{
    wcscpy(to + wcslen(to), from);
    return to;
}

WCHAR* wcsncat(WCHAR* to, const WCHAR* from, size_t count)
{
    WCHAR* end = to + wcslen(to);
    size_t i = 0;
    for (; i < count && from[i]; ++i)
        end[i] = from[i];
    end[i] = 0;
    return to;
}

int wcscmp(const WCHAR* a, const WCHAR* b)
{
    return wcsncmp(a, b, SIZE_MAX);
}

int wcsncmp(const WCHAR* a, const WCHAR* b, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        if (a[i] != b[i])
            return a[i] < b[i] ? -1 : 1;
        if (!a[i])
            return 0;
    }
    return 0;
}

int _wcsicmp(const WCHAR* a, const WCHAR* b) { return fold_compare(a, b, SIZE_MAX); }
int _wcsnicmp(const WCHAR* a, const WCHAR* b, size_t count) { return fold_compare(a, b, count); }

const WCHAR* wcschr(const WCHAR* text, WCHAR unit)
{
    for (;; ++text) {
        if (*text == unit)
            return text;
        if (!*text)
            return nullptr;
    }
}

WCHAR* wcschr(WCHAR* text, WCHAR unit) { return const_cast<WCHAR*>(wcschr(static_cast<const WCHAR*>(text), unit)); }

const WCHAR* wcsrchr(const WCHAR* text, WCHAR unit)
{
    const WCHAR* found = nullptr;
    for (;; ++text) {
        if (*text == unit)
            found = text;
        if (!*text)
            return found;
    }
}

WCHAR* wcsrchr(WCHAR* text, WCHAR unit) { return const_cast<WCHAR*>(wcsrchr(static_cast<const WCHAR*>(text), unit)); }

const WCHAR* wcsstr(const WCHAR* text, const WCHAR* part)
{
    std::u16string_view t(text);
    size_t at = t.find(std::u16string_view(part));
    return at == std::u16string_view::npos ? nullptr : text + at;
}

WCHAR* wcsstr(WCHAR* text, const WCHAR* part) { return const_cast<WCHAR*>(wcsstr(static_cast<const WCHAR*>(text), part)); }

WCHAR* _wcsdup(const WCHAR* text)
{
    size_t n = wcslen(text) + 1;
    auto* copy = static_cast<WCHAR*>(std::malloc(n * sizeof(WCHAR)));
    if (copy)
        std::memcpy(copy, text, n * sizeof(WCHAR));
    return copy;
}

WCHAR* _wcslwr(WCHAR* text)
{
    for (WCHAR* p = text; *p; ++p)
        *p = towlower(*p);
    return text;
}

WCHAR* _wcsupr(WCHAR* text)
{
    for (WCHAR* p = text; *p; ++p)
        *p = towupper(*p);
    return text;
}

long wcstol(const WCHAR* text, WCHAR** end, int base)
{
    size_t skipped;
    std::string digits = platform::NarrowNumber(text, 128, skipped);
    char* e = nullptr;
    long v = std::strtol(digits.c_str(), &e, base);
    if (end)
        *end = const_cast<WCHAR*>(e == digits.c_str() ? text : text + skipped + (e - digits.c_str()));
    return v;
}

unsigned long wcstoul(const WCHAR* text, WCHAR** end, int base)
{
    size_t skipped;
    std::string digits = platform::NarrowNumber(text, 128, skipped);
    char* e = nullptr;
    unsigned long v = std::strtoul(digits.c_str(), &e, base);
    if (end)
        *end = const_cast<WCHAR*>(e == digits.c_str() ? text : text + skipped + (e - digits.c_str()));
    return v;
}

double wcstod(const WCHAR* text, WCHAR** end)
{
    size_t skipped;
    std::string digits = platform::NarrowNumber(text, 128, skipped);
    char* e = nullptr;
    double v = std::strtod(digits.c_str(), &e);
    if (end)
        *end = const_cast<WCHAR*>(e == digits.c_str() ? text : text + skipped + (e - digits.c_str()));
    return v;
}

int _wtoi(const WCHAR* text) { return static_cast<int>(wcstol(text, nullptr, 10)); }
long _wtol(const WCHAR* text) { return wcstol(text, nullptr, 10); }

WCHAR towupper(WCHAR unit)
{
    if (unit < 0x80)
        return unit >= u'a' && unit <= u'z' ? static_cast<WCHAR>(unit - 32) : unit;
    if (surrogate(unit))
        return unit;
    wint_t up = towupper_l(unit, platform::UnicodeLocale());
    return up <= 0xFFFF ? static_cast<WCHAR>(up) : unit;
}

WCHAR towlower(WCHAR unit)
{
    if (unit < 0x80)
        return unit >= u'A' && unit <= u'Z' ? static_cast<WCHAR>(unit + 32) : unit;
    if (surrogate(unit))
        return unit;
    wint_t low = towlower_l(unit, platform::UnicodeLocale());
    return low <= 0xFFFF ? static_cast<WCHAR>(low) : unit;
}

int iswspace(WCHAR unit) { return unit == u' ' || (unit >= 9 && unit <= 13) || (unit > 0x80 && !surrogate(unit) && iswspace_l(unit, platform::UnicodeLocale())); }
int iswdigit(WCHAR unit) { return unit >= u'0' && unit <= u'9'; }
int iswalpha(WCHAR unit) { return !surrogate(unit) && iswalpha_l(unit, platform::UnicodeLocale()); }
int iswalnum(WCHAR unit) { return iswdigit(unit) || iswalpha(unit); }

LPWSTR lstrcpyW(LPWSTR to, LPCWSTR from) { return wcscpy(to, from); }
LPWSTR lstrcatW(LPWSTR to, LPCWSTR from) { return wcscat(to, from); }
int lstrcmpW(LPCWSTR a, LPCWSTR b) { return wcscmp(a ? a : u"", b ? b : u""); }
int lstrcmpiW(LPCWSTR a, LPCWSTR b) { return _wcsicmp(a ? a : u"", b ? b : u""); }

LPWSTR lstrcpynW(LPWSTR to, LPCWSTR from, int size)
{
    if (size <= 0)
        return to;
    int i = 0;
    for (; i < size - 1 && from[i]; ++i)
        to[i] = from[i];
    to[i] = 0;
    return to;
}

locale_t platform::UnicodeLocale()
{
    static locale_t l = [] {
        locale_t made = newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr);
        return made ? made : newlocale(LC_CTYPE_MASK, "C", nullptr);
    }();
    return l;
}
