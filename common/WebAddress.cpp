#include <common/WebAddress.h>

#include <array>

namespace {

template <typename Char>
bool StartsWithIgnoringCase(std::basic_string_view<Char> text, std::string_view prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        Char unit = text[i];
        if (unit >= 'A' && unit <= 'Z')
            unit = static_cast<Char>(unit - 'A' + 'a');
        if (unit != static_cast<Char>(prefix[i]))
            return false;
    }
    return true;
}

template <typename Char>
bool StartsWith(std::basic_string_view<Char> text, std::string_view prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (text[i] != static_cast<Char>(prefix[i]))
            return false;
    return true;
}

template <typename Char>
bool IsWebAddressOf(std::basic_string_view<Char> target)
{
    static constexpr std::array<std::string_view, 4> kSchemes { "http://", "https://", "ftp://", "ftps://" };
    for (std::string_view scheme : kSchemes)
        if (StartsWithIgnoringCase(target, scheme))
            return true;
    // The shell completes only these two spellings, and only with something after the dot.
    return target.size() > 4 && (StartsWith(target, "www.") || StartsWith(target, "WWW."));
}

}

bool IsWebAddress(std::u16string_view target)
{
    return IsWebAddressOf(target);
}

bool IsWebAddress(std::string_view target)
{
    return IsWebAddressOf(target);
}
