#include <common/TextConversion.h>

#include <memory>
#include <new>

namespace {

WideString ConvertToWide(const char* text, size_t length)
{
    std::unique_ptr<WCHAR[]> buffer(new (std::nothrow) WCHAR[length + 1]);
    if (!buffer)
        return {};
    buffer[0] = 0;
    // The whole text with its terminator: the conversion ends the result itself.
    if (MultiByteToWideChar(CP_UTF8, 0, text, -1, buffer.get(), static_cast<int>(length + 1)) == 0)
        return {};
    return WideString(buffer.get());
}

template <typename T>
std::string FormatDecimal(T value)
{
    using Unsigned = std::make_unsigned_t<T>;
    // The magnitude in unsigned arithmetic reaches the most negative value without overflow.
    Unsigned magnitude = value < 0 ? Unsigned(0) - static_cast<Unsigned>(value) : static_cast<Unsigned>(value);
    char digits[24];
    size_t n = 0;
    do {
        digits[n++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    std::string text;
    if (value < 0)
        text.push_back('-');
    while (n > 0)
        text.push_back(digits[--n]);
    return text;
}

bool IsReplacedUnit(char16_t unit)
{
    if (unit >= 0xE000 && unit <= 0xF8FF)
        return true;
    return unit >= 1 && unit <= 31 && unit != 9 && unit != 10 && unit != 13;
}

}

WideString Utf8StringToWide(const std::string& text)
{
    return ConvertToWide(text.c_str(), text.size());
}

WideString Utf8ToWide(const char* text)
{
    if (!text)
        return {};
    return ConvertToWide(text, std::char_traits<char>::length(text));
}

std::string WideToUtf8(const WideString& text)
{
    int size = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    if (size == 0)
        return kUnconvertibleText;
    std::string out(static_cast<size_t>(size), '\0');
    if (WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, out.data(), size, nullptr, nullptr) == 0)
        return kUnconvertibleText;
    out.resize(std::char_traits<char>::length(out.c_str()));
    return out;
}

void ReplaceControlCharacters(WideString& text)
{
    for (char16_t& unit : text) {
        if (IsReplacedUnit(unit))
            unit = u' ';
    }
}

WideString ShortenText(const WideString& text, size_t longest, size_t kept)
{
    if (text.size() <= longest)
        return text;
    if (kept > 0 && kept <= text.size() && text[kept - 1] >= 0xD800 && text[kept - 1] < 0xDC00)
        --kept;
    return text.substr(0, kept) + u"...";
}

void SplitString(const WideString& text, const WideString& delimiter, std::vector<WideString>& pieces)
{
    if (text.empty() || delimiter.empty()) {
        if (!text.empty())
            pieces.push_back(text);
        return;
    }
    size_t start = 0;
    for (size_t found = text.find(delimiter); found != WideString::npos; found = text.find(delimiter, start)) {
        pieces.push_back(text.substr(start, found - start));
        start = found + delimiter.size();
    }
    pieces.push_back(text.substr(start));
}

std::string IntToString(int32_t value)
{
    return FormatDecimal(value);
}

std::string Int64ToString(int64_t value)
{
    return FormatDecimal(value);
}
