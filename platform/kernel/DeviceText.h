// Conversions between the device's UTF-16 text and the host's UTF-8 text.
#pragma once

#include <windows.h>

#include <string>

namespace platform {

std::string Utf8FromWide(const WCHAR* text);
std::string Utf8FromWide(const std::u16string& text);
std::u16string WideFromUtf8(const std::string& text);
// ASCII-only folding, as the device's file system and registry compare names.
char16_t FoldCase(char16_t unit);
bool EqualsIgnoringCase(const std::u16string& a, const std::u16string& b);
int CompareIgnoringCase(const std::u16string& a, const std::u16string& b);
// The ASCII run of a number after leading white space, at most `limit` units, for the C library's
// parsers; `skipped` receives the white space's length.
std::string NarrowNumber(const WCHAR* text, size_t limit, size_t& skipped);

}
