#include <language/CountedPhrase.h>

#include <api/Phrases.h>
#include <language/Phrase.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Widths and precisions past this many digits are not a translator's: they only make the row
// allocate and draw a wall of padding.
constexpr int kMostDigits = 2;

int SkipDigits(const char*& at)
{
    int digits = 0;
    while (*at >= '0' && *at <= '9') {
        ++at;
        ++digits;
    }
    return digits;
}

// True when the text holds no conversion but "%%" and at most one of a plain int ("%d", "%i",
// "%u" with flags, a width and a precision).
bool IsCountFormat(const char* text)
{
    int conversions = 0;
    for (const char* at = text; *at; ++at) {
        if (*at != '%')
            continue;
        ++at;
        if (*at == '%')
            continue;
        while (*at && std::strchr("-+ 0#", *at))
            ++at;
        if (SkipDigits(at) > kMostDigits)
            return false;
        if (*at == '.') {
            ++at;
            if (SkipDigits(at) > kMostDigits)
                return false;
        }
        if (!*at || !std::strchr("diu", *at))
            return false;
        ++conversions;
    }
    return conversions <= 1;
}

}

std::string FormatCount(const char* phrase, int count)
{
    if (!phrase)
        phrase = "";
    if (!IsCountFormat(phrase))
        return std::string(phrase) + " " + std::to_string(count);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    int length = std::snprintf(nullptr, 0, phrase, count);
    if (length < 0)
        return std::string(phrase) + " " + std::to_string(count);
    std::vector<char> text(static_cast<size_t>(length) + 1);
    std::snprintf(text.data(), text.size(), phrase, count);
#pragma GCC diagnostic pop
    return std::string(text.data(), static_cast<size_t>(length));
}

WideString PhraseWithCount(const char* key, int count)
{
    return Utf8StringToWide(FormatCount(QV_GetPhrase(key), count));
}

WideString UnreadMessagesText(int unread)
{
    if (unread <= 0)
        return {};
    if (unread == 1)
        return Phrase("new message");
    return PhraseWithCount("x new messages", unread);
}
