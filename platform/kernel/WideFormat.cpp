// The device's wide formatting: the printf and scanf families on UTF-16 text.
#include "kernel/DeviceText.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

namespace {

// A field width or precision past this fails the call: no output that wide is meant, and the
// result's length has to fit the int the call returns.
constexpr int kMaxField = 1 << 20;

// Reads the decimal digits at `f`; false once they pass kMaxField.
bool read_field(const WCHAR*& f, int& value)
{
    value = 0;
    while (*f >= u'0' && *f <= u'9') {
        value = value * 10 + (*f++ - u'0');
        if (value > kMaxField)
            return false;
    }
    return true;
}

// One conversion of the C library, as long as it comes out.
template<typename Value>
std::u16string c_formatted(const std::string& spec, Value value)
{
    int n = std::snprintf(nullptr, 0, spec.c_str(), value);
    if (n <= 0)
        return {};
    std::string text(static_cast<size_t>(n), '\0');
    std::snprintf(text.data(), text.size() + 1, spec.c_str(), value);
    return platform::WideFromUtf8(text);
}

// Appends `text` padded to `width` (left-justified when `left`).
void pad(std::u16string& out, const std::u16string& text, int width, bool left)
{
    int fill = width - static_cast<int>(text.size());
    if (!left && fill > 0)
        out.append(static_cast<size_t>(fill), u' ');
    out += text;
    if (left && fill > 0)
        out.append(static_cast<size_t>(fill), u' ');
}

// The formatted text; nothing when a width or precision is out of range.
std::optional<std::u16string> format(const WCHAR* f, va_list args)
{
    std::u16string out;
    va_list ap;
    va_copy(ap, args);
    auto fail = [&]() -> std::optional<std::u16string> {
        va_end(ap);
        return std::nullopt;
    };
    while (*f) {
        if (*f != u'%') {
            out += *f++;
            continue;
        }
        const WCHAR* start = f++;
        if (*f == u'%') {
            out += u'%';
            ++f;
            continue;
        }
        std::string flags;
        while (*f && std::strchr("-+ #0", static_cast<char>(*f)) && *f < 0x80)
            flags += static_cast<char>(*f++);
        int width = 0;
        bool left = flags.find('-') != std::string::npos;
        if (*f == u'*') {
            long long given = va_arg(ap, int);
            if (given < 0) {
                left = true;
                given = -given;
                if (flags.find('-') == std::string::npos)
                    flags += '-'; // numbers are left-justified by the C library's own flag
            }
            if (given > kMaxField)
                return fail();
            width = static_cast<int>(given);
            ++f;
        } else if (!read_field(f, width)) {
            return fail();
        }
        int precision = -1;
        if (*f == u'.') {
            ++f;
            if (*f == u'*') {
                precision = std::max(-1, va_arg(ap, int)); // a negative one counts as none
                ++f;
            } else if (!read_field(f, precision)) {
                return fail();
            }
            if (precision > kMaxField)
                return fail();
        }
        std::string length;
        for (;;) {
            if (*f == u'h' || *f == u'l' || *f == u'L' || *f == u'z' || *f == u'j' || *f == u't' || *f == u'w') {
                length += static_cast<char>(*f++);
            } else if (*f == u'I' && f[1] == u'6' && f[2] == u'4') {
                length += "ll";
                f += 3;
            } else if (*f == u'I' && f[1] == u'3' && f[2] == u'2') {
                f += 3;
            } else if (*f == u'I') {
                length += "z";
                ++f;
            } else {
                break;
            }
        }
        WCHAR conv = *f;
        if (!conv)
            break;
        ++f;
        std::string spec = "%" + flags + (width ? std::to_string(width) : "")
            + (precision >= 0 ? "." + std::to_string(precision) : "");
        switch (conv) {
        case u's':
        case u'S': {
            bool narrow = conv == u'S' ? length != "l" && length != "w" : length == "h";
            std::u16string text;
            if (narrow) {
                const char* s = va_arg(ap, const char*);
                text = platform::WideFromUtf8(s ? s : "(null)");
            } else {
                const WCHAR* s = va_arg(ap, const WCHAR*);
                text = s ? s : u"(null)";
            }
            if (precision >= 0 && text.size() > static_cast<size_t>(precision))
                text.resize(static_cast<size_t>(precision));
            pad(out, text, width, left);
            break;
        }
        case u'c':
        case u'C': {
            int c = va_arg(ap, int);
            bool narrow = conv == u'C' ? length != "l" && length != "w" : length == "h";
            pad(out, std::u16string(1, narrow ? static_cast<char16_t>(static_cast<unsigned char>(c)) : static_cast<char16_t>(c)),
                width, left);
            break;
        }
        case u'd':
        case u'i':
        case u'u':
        case u'x':
        case u'X':
        case u'o': {
            char c = static_cast<char>(conv);
            bool is_signed = c == 'd' || c == 'i';
            if (length == "ll" || length == "L" || length == "j") {
                if (is_signed)
                    out += c_formatted(spec + "ll" + c, va_arg(ap, long long));
                else
                    out += c_formatted(spec + "ll" + c, va_arg(ap, unsigned long long));
            } else if (length == "l" || length == "z" || length == "t") {
                if (is_signed)
                    out += c_formatted(spec + "l" + c, va_arg(ap, long));
                else
                    out += c_formatted(spec + "l" + c, va_arg(ap, unsigned long));
            } else {
                std::string l = length == "h" || length == "hh" ? length : "";
                if (is_signed)
                    out += c_formatted(spec + l + c, va_arg(ap, int));
                else
                    out += c_formatted(spec + l + c, va_arg(ap, unsigned int));
            }
            break;
        }
        case u'p':
            out += c_formatted(spec + "p", va_arg(ap, void*));
            break;
        case u'f':
        case u'F':
        case u'e':
        case u'E':
        case u'g':
        case u'G':
        case u'a':
        case u'A':
            if (length == "L")
                out += c_formatted(spec + "L" + static_cast<char>(conv), va_arg(ap, long double));
            else
                out += c_formatted(spec + static_cast<char>(conv), va_arg(ap, double));
            break;
        case u'n':
            *va_arg(ap, int*) = static_cast<int>(out.size());
            break;
        default:
            out.append(start, f); // unknown conversions are copied as they stand
            break;
        }
    }
    va_end(ap);
    return out;
}

int deliver(const std::u16string& text, WCHAR* out, size_t size, bool cut_is_error)
{
    if (size == 0 || !out)
        return cut_is_error ? -1 : static_cast<int>(text.size());
    size_t n = std::min(text.size(), size - 1);
    std::copy(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(n), out);
    out[n] = 0;
    if (n < text.size())
        return -1;
    return static_cast<int>(n);
}

bool in_scanset(const std::u16string& set, bool negate, WCHAR c)
{
    bool found = false;
    for (size_t i = 0; i < set.size(); ++i) {
        if (i + 2 < set.size() && set[i + 1] == u'-') {
            if (c >= set[i] && c <= set[i + 2])
                found = true;
            i += 2;
        } else if (set[i] == c) {
            found = true;
        }
    }
    return found != negate;
}

int scan(const WCHAR* text, const WCHAR* f, va_list args)
{
    va_list ap;
    va_copy(ap, args);
    const WCHAR* t = text;
    int assigned = 0;
    bool any_conversion = false;
    auto done = [&](int result) {
        va_end(ap);
        return result;
    };
    while (*f) {
        if (iswspace(*f)) {
            while (iswspace(*f))
                ++f;
            while (iswspace(*t))
                ++t;
            continue;
        }
        if (*f != u'%' || f[1] == u'%') {
            if (*f == u'%')
                ++f;
            if (*t != *f)
                return done(!*t && !any_conversion ? EOF : assigned);
            ++t;
            ++f;
            continue;
        }
        ++f;
        bool suppress = *f == u'*';
        if (suppress)
            ++f;
        size_t width = 0;
        while (*f >= u'0' && *f <= u'9') // a width past any text is no width
            width = std::min(width * 10 + static_cast<size_t>(*f++ - u'0'), static_cast<size_t>(kMaxField));
        std::string length;
        while (*f == u'h' || *f == u'l' || *f == u'L' || *f == u'z' || *f == u'j' || *f == u'w' || *f == u'I') {
            if (*f == u'I' && f[1] == u'6' && f[2] == u'4') {
                length += "ll";
                f += 3;
            } else {
                length += static_cast<char>(*f++);
            }
        }
        WCHAR conv = *f++;
        if (conv == u'n') {
            if (!suppress)
                *va_arg(ap, int*) = static_cast<int>(t - text);
            continue;
        }
        if (conv != u'c' && conv != u'[')
            while (iswspace(*t))
                ++t;
        if (!*t)
            return done(any_conversion ? assigned : EOF);
        any_conversion = true;
        switch (conv) {
        case u'd':
        case u'i':
        case u'u':
        case u'x':
        case u'X':
        case u'o': {
            size_t skipped;
            std::string digits = platform::NarrowNumber(t, width ? width : 64, skipped);
            int base = conv == u'x' || conv == u'X' ? 16 : conv == u'o' ? 8 : conv == u'i' ? 0 : 10;
            char* end = nullptr;
            errno = 0;
            long long sv = 0;
            unsigned long long uv = 0;
            if (conv == u'd' || conv == u'i')
                sv = std::strtoll(digits.c_str(), &end, base);
            else
                uv = std::strtoull(digits.c_str(), &end, base);
            if (end == digits.c_str())
                return done(assigned);
            t += skipped + static_cast<size_t>(end - digits.c_str());
            if (suppress)
                break;
            unsigned long long v = conv == u'd' || conv == u'i' ? static_cast<unsigned long long>(sv) : uv;
            if (length == "hh")
                *va_arg(ap, unsigned char*) = static_cast<unsigned char>(v);
            else if (length == "h")
                *va_arg(ap, unsigned short*) = static_cast<unsigned short>(v);
            else if (length == "l" || length == "z")
                *va_arg(ap, unsigned long*) = static_cast<unsigned long>(v);
            else if (length == "ll" || length == "j" || length == "L")
                *va_arg(ap, unsigned long long*) = v;
            else
                *va_arg(ap, unsigned int*) = static_cast<unsigned int>(v);
            ++assigned;
            break;
        }
        case u'f':
        case u'e':
        case u'g':
        case u'E':
        case u'G':
        case u'a': {
            size_t skipped;
            std::string digits = platform::NarrowNumber(t, width ? width : 128, skipped);
            char* end = nullptr;
            double v = std::strtod(digits.c_str(), &end);
            if (end == digits.c_str())
                return done(assigned);
            t += skipped + static_cast<size_t>(end - digits.c_str());
            if (suppress)
                break;
            if (length == "l" || length == "L")
                *va_arg(ap, double*) = v;
            else
                *va_arg(ap, float*) = static_cast<float>(v);
            ++assigned;
            break;
        }
        case u's':
        case u'S':
        case u'c':
        case u'C':
        case u'[': {
            std::u16string set;
            bool negate = false;
            if (conv == u'[') {
                if (*f == u'^') {
                    negate = true;
                    ++f;
                }
                if (*f == u']')
                    set += *f++;
                while (*f && *f != u']')
                    set += *f++;
                if (*f == u']')
                    ++f;
            }
            bool is_char = conv == u'c' || conv == u'C';
            size_t limit = width ? width : (is_char ? 1 : SIZE_MAX);
            std::u16string taken;
            while (*t && taken.size() < limit) {
                if (conv == u'[' ? !in_scanset(set, negate, *t) : (!is_char && iswspace(*t)))
                    break;
                taken += *t++;
            }
            if (taken.empty() || (is_char && taken.size() < limit))
                return done(assigned);
            if (suppress)
                break;
            bool narrow = (conv == u'S' || conv == u'C') ? length != "l" && length != "w" : length == "h";
            if (narrow) {
                std::string s = platform::Utf8FromWide(taken);
                char* to = va_arg(ap, char*);
                std::memcpy(to, s.data(), s.size());
                if (!is_char)
                    to[s.size()] = 0;
            } else {
                WCHAR* to = va_arg(ap, WCHAR*);
                std::copy(taken.begin(), taken.end(), to);
                if (!is_char)
                    to[taken.size()] = 0;
            }
            ++assigned;
            break;
        }
        default:
            return done(assigned);
        }
    }
    return done(assigned);
}

}

int vswprintf(WCHAR* out, size_t size, const WCHAR* f, va_list args)
{
    std::optional<std::u16string> text = format(f, args);
    if (!text) {
        if (out && size)
            out[0] = 0;
        return -1;
    }
    return deliver(*text, out, size, true);
}

int swprintf(WCHAR* out, size_t size, const WCHAR* f, ...)
{
    va_list args;
    va_start(args, f);
    int n = vswprintf(out, size, f, args);
    va_end(args);
    return n;
}

int _vsnwprintf(WCHAR* out, size_t size, const WCHAR* f, va_list args)
{
    std::optional<std::u16string> formatted = format(f, args);
    if (!formatted) {
        if (out && size)
            out[0] = 0;
        return -1;
    }
    const std::u16string& text = *formatted;
    if (!out || size == 0)
        return text.size() ? -1 : 0;
    size_t n = std::min(text.size(), size);
    std::copy(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(n), out);
    if (n < size)
        out[n] = 0;
    return n < text.size() ? -1 : static_cast<int>(n); // as documented: no terminator when it just fits
}

int _snwprintf(WCHAR* out, size_t size, const WCHAR* f, ...)
{
    va_list args;
    va_start(args, f);
    int n = _vsnwprintf(out, size, f, args);
    va_end(args);
    return n;
}

int vswscanf(const WCHAR* text, const WCHAR* f, va_list args)
{
    return scan(text, f, args);
}

int swscanf(const WCHAR* text, const WCHAR* f, ...)
{
    va_list args;
    va_start(args, f);
    int n = scan(text, f, args);
    va_end(args);
    return n;
}

int wvsprintfW(LPWSTR out, LPCWSTR f, va_list args)
{
    std::u16string text = format(f, args).value_or(u""); // out of range: less than was asked for
    if (text.size() > 1024)
        text.resize(1024);
    std::copy(text.begin(), text.end(), out);
    out[text.size()] = 0;
    return static_cast<int>(text.size());
}

int wsprintfW(LPWSTR out, LPCWSTR f, ...)
{
    va_list args;
    va_start(args, f);
    int n = wvsprintfW(out, f, args);
    va_end(args);
    return n;
}
