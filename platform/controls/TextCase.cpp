#include "controls/TextCase.h"

namespace platform::controls {

char16_t ToLower(char16_t c)
{
    if (c >= u'A' && c <= u'Z')
        return c + 32;
    if ((c >= 0xC0 && c <= 0xDE && c != 0xD7))
        return c + 32;
    if (c >= 0x100 && c <= 0x17F && c != 0x130 && c != 0x131 && c != 0x138 && c != 0x149 && c != 0x17F) {
        // Latin Extended-A pairs: even upper, odd lower, except the 0x139-0x148 and
        // 0x179-0x17E runs, which pair odd upper with even lower.
        bool odd_pairs = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
        bool upper = odd_pairs ? (c & 1) : !(c & 1);
        return upper ? c + 1 : c;
    }
    if (c >= 0x391 && c <= 0x3AB && c != 0x3A2)
        return c + 32;
    if (c >= 0x410 && c <= 0x42F)
        return c + 32;
    if (c >= 0x400 && c <= 0x40F)
        return c + 80;
    return c;
}

char16_t ToUpper(char16_t c)
{
    if (c >= u'a' && c <= u'z')
        return c - 32;
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7)
        return c - 32;
    if (c >= 0x100 && c <= 0x17F && c != 0x130 && c != 0x131 && c != 0x138 && c != 0x149 && c != 0x17F) {
        bool odd_pairs = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
        bool lower = odd_pairs ? !(c & 1) : (c & 1);
        return lower ? c - 1 : c;
    }
    if (c >= 0x3B1 && c <= 0x3CB && c != 0x3C2)
        return c - 32;
    if (c >= 0x430 && c <= 0x44F)
        return c - 32;
    if (c >= 0x450 && c <= 0x45F)
        return c - 80;
    return c;
}

bool IsLetter(char16_t c)
{
    return ToLower(c) != ToUpper(c);
}

bool StartsWithIgnoringCase(std::u16string_view text, std::u16string_view prefix)
{
    if (prefix.size() > text.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        if (ToLower(text[i]) != ToLower(prefix[i]))
            return false;
    }
    return true;
}

bool EqualsIgnoringCase(std::u16string_view a, std::u16string_view b)
{
    return a.size() == b.size() && StartsWithIgnoringCase(a, b);
}

bool StartsCapitalisedWord(std::u16string_view before, bool all_words)
{
    size_t end = before.size();
    if (end == 0)
        return true;
    auto blank = [](char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; };
    if (!blank(before[end - 1]))
        return false;
    if (all_words)
        return true;
    size_t i = end;
    while (i > 0 && blank(before[i - 1])) {
        if (before[i - 1] == u'\n')
            return true;
        --i;
    }
    if (i == 0)
        return true;
    char16_t last = before[i - 1];
    return last == u'.' || last == u'!' || last == u'?';
}

}
