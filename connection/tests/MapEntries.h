// Data maps written byte by byte as the server sends them, independently of the library's own
// encoder: key, zero, 16-bit big-endian length, value.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace maptext {

inline std::string Entry(const std::string& key, const std::string& value)
{
    std::string out = key;
    out.push_back('\0');
    out.push_back(char((value.size() >> 8) & 0xFF));
    out.push_back(char(value.size() & 0xFF));
    return out + value;
}

using Pairs = std::vector<std::pair<std::string, std::string>>;

inline std::string Map(const Pairs& pairs)
{
    std::string out;
    for (const auto& [key, value] : pairs)
        out += Entry(key, value);
    return out;
}

}
