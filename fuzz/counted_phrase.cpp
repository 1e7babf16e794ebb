// Phrases with a number as language files give them: any text, any count. A text is used as a
// format only when printf takes it with one int safely; the result never grows far past the text.
#include <language/CountedPhrase.h>

#include "FuzzInput.h"

#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput input(data, size);
    uint32_t bits = 0;
    for (int i = 0; i < 4; ++i)
        bits = bits << 8 | input.Byte();
    int count = static_cast<int>(bits);
    std::string phrase = input.Bytes(size);
    phrase = phrase.substr(0, phrase.find('\0'));
    std::string shown = FormatCount(phrase.c_str(), count);
    // Widths and precisions are at most two digits, and "%%" only shrinks.
    if (shown.size() > phrase.size() + 2 * 99 + 16)
        std::abort();
    return 0;
}
