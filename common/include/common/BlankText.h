// Whether a text shows nothing: every unit of it a space, a line or paragraph break, a tab or an
// invisible separator (the Unicode white space, the zero-width space and joiner, the byte-order
// mark). Such a text is no name and no message.
#pragma once

#include <string_view>

inline bool IsBlankUnit(char16_t unit)
{
    return (unit >= 0x09 && unit <= 0x0D) || unit == 0x20 || unit == 0x85 || unit == 0xA0 || unit == 0x1680
        || (unit >= 0x2000 && unit <= 0x200B) || unit == 0x2028 || unit == 0x2029 || unit == 0x202F
        || unit == 0x205F || unit == 0x2060 || unit == 0x3000 || unit == 0xFEFF;
}

inline bool IsBlank(std::u16string_view text)
{
    for (char16_t unit : text)
        if (!IsBlankUnit(unit))
            return false;
    return true;
}
