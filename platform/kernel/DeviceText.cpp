#include "kernel/DeviceText.h"

#include <cwctype>

namespace platform {

std::string Utf8FromWide(const WCHAR* text)
{
    return text ? Utf8FromWide(std::u16string(text)) : std::string();
}

std::string Utf8FromWide(const std::u16string& text)
{
    if (text.empty())
        return {};
    int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n, nullptr, nullptr);
    return out;
}

std::u16string WideFromUtf8(const std::string& text)
{
    if (text.empty())
        return {};
    int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::u16string out(static_cast<size_t>(n), u'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n);
    return out;
}

char16_t FoldCase(char16_t unit)
{
    return towlower(static_cast<WCHAR>(unit));
}

int CompareIgnoringCase(const std::u16string& a, const std::u16string& b)
{
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        char16_t x = FoldCase(a[i]);
        char16_t y = FoldCase(b[i]);
        if (x != y)
            return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

bool EqualsIgnoringCase(const std::u16string& a, const std::u16string& b)
{
    return a.size() == b.size() && CompareIgnoringCase(a, b) == 0;
}

}
