// A server's pattern for a form field, compiled and matched against any text: compiling ends with
// a pattern or an error text, matching ends, and a match never lies outside the text.
#include "accounts/Regex.h"

#include "FuzzInput.h"

#include <cstdlib>
#include <string>

namespace {

std::u16string Units(const std::string& bytes)
{
    std::u16string units;
    for (size_t i = 0; i + 1 < bytes.size(); i += 2)
        units += static_cast<char16_t>(static_cast<uint8_t>(bytes[i]) | static_cast<uint8_t>(bytes[i + 1]) << 8);
    return units;
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A byte giving the pattern's length in units, the pattern, then the text.
    FuzzInput input(data, size);
    const size_t patternUnits = input.Byte();
    std::u16string pattern = Units(input.Bytes(2 * patternUnits));
    pattern = pattern.substr(0, pattern.find(u'\0'));
    // Texts as long as a form field takes.
    const std::u16string text = Units(input.Bytes(2 * 64));

    const WCHAR* error = nullptr;
    std::unique_ptr<Regex> regex = Regex::Compile(pattern.c_str(), &error);
    if (!regex) {
        if (!error || !*error)
            std::abort();
        return 0;
    }
    regex->MatchesWhole(text.c_str(), text.size());
    for (size_t node = 0; node < regex->Nodes().size(); ++node) {
        const WCHAR* end = regex->MatchNode(static_cast<int32_t>(node), text.c_str(), -1);
        if (end && (end < text.c_str() || end > text.c_str() + text.size()))
            std::abort();
    }
    return 0;
}
