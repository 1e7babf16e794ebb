// Text between the UTF-8 of the protocol and stored files and the platform's UTF-16, and the
// small text helpers every deliverable shares. Narrow strings hold UTF-8, wide ones UTF-16 units.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

using WideString = std::u16string;

// What WideToUtf8 yields when the platform cannot convert; callers store or send it unchanged.
inline constexpr const char* kUnconvertibleText = "** could not convert to multi-byte **";

WideString Utf8StringToWide(const std::string& text);
WideString Utf8ToWide(const char* text);
std::string WideToUtf8(const WideString& text);

// Turns control characters (but tab, line feed and carriage return) and private-use characters
// into spaces, so pasted or typed text cannot smuggle invisible codes into messages.
void ReplaceControlCharacters(WideString& text);

// The text when it has at most `longest` units, else its first `kept` units (never half of a
// surrogate pair) followed by "...": a label that must fit.
WideString ShortenText(const WideString& text, size_t longest, size_t kept);

// Appends the pieces of text between delimiters; an empty text appends nothing.
void SplitString(const WideString& text, const WideString& delimiter, std::vector<WideString>& pieces);

// The value of a hexadecimal digit of either case; -1 for any other character.
constexpr int HexDigitValue(char32_t c)
{
    return (c >= '0' && c <= '9') ? int(c - '0')
        : (c >= 'a' && c <= 'f')  ? int(c - 'a' + 10)
        : (c >= 'A' && c <= 'F')  ? int(c - 'A' + 10)
                                  : -1;
}

std::string IntToString(int32_t value);
std::string Int64ToString(int64_t value);
