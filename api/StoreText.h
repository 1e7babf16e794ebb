#pragma once

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

// Record texts given as null pointers are stored as the empty text.
inline std::string_view TextOf(const char* text)
{
    return text ? std::string_view(text) : std::string_view();
}

// The MD5 digest of the bytes as 32 lower-case hexadecimal digits.
std::string Md5Hex(std::string_view bytes);

// Copies text into a fixed field, cut to fit and always terminated.
template <size_t N>
void CopyToField(char (&field)[N], std::string_view text)
{
    size_t n = text.size() < N - 1 ? text.size() : N - 1;
    if (n)
        std::memcpy(field, text.data(), n);
    field[n] = 0;
}
