// Letter case of UTF-16 units for the controls: case-insensitive prefix search of combo boxes,
// ES_LOWERCASE/ES_UPPERCASE edits and the capitalising editor. Independent of the C locale.
#pragma once

#include <string_view>

namespace platform::controls {

char16_t ToLower(char16_t c);
char16_t ToUpper(char16_t c);
bool IsLetter(char16_t c);
// True when `text` begins with `prefix`, ignoring case.
bool StartsWithIgnoringCase(std::u16string_view text, std::u16string_view prefix);
bool EqualsIgnoringCase(std::u16string_view a, std::u16string_view b);

// CAPEDIT: whether a letter typed at the end of `before` starts a sentence (or, with
// `all_words`, a word) and so is written in upper case.
bool StartsCapitalisedWord(std::u16string_view before, bool all_words);

}
