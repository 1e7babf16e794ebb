#include <common/KeypadMatch.h>

namespace {

char16_t LowerCase(char16_t unit)
{
    // ASCII and the Latin-1 capitals; an accented letter then still matches only itself.
    bool capital = (unit >= u'A' && unit <= u'Z') || (unit >= 0xC0 && unit <= 0xDE && unit != 0xD7);
    return capital ? static_cast<char16_t>(unit + 0x20) : unit;
}

bool KeyMatches(char16_t typed, char16_t shown)
{
    typed = LowerCase(typed);
    shown = LowerCase(shown);
    if (typed == shown)
        return true;
    static const char* const letters[10] = { "+", "", "abc", "def", "ghi", "jkl", "mno", "pqrs", "tuv", "wxyz" };
    if (typed < u'0' || typed > u'9')
        return false;
    for (const char* c = letters[typed - u'0']; *c; ++c) {
        if (shown == static_cast<char16_t>(*c))
            return true;
    }
    return false;
}

bool MatchesAt(const WCHAR* pattern, const WCHAR* text)
{
    for (; *pattern; ++pattern, ++text) {
        if (!*text || !KeyMatches(*pattern, *text))
            return false;
    }
    return true;
}

}

bool KeypadMatch(const WCHAR* pattern, const WCHAR* text)
{
    if (!text || !*text)
        return false;
    if (!pattern)
        return true;
    for (; *text; ++text) {
        if (MatchesAt(pattern, text))
            return true;
    }
    return false;
}
