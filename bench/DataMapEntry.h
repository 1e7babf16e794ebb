// Encoded data-map entries for the benchmarks' generated profiles.
#pragma once

#include <algorithm>
#include <string>

// One encoded entry; a value longer than one entry holds goes on in entries with the same key.
inline std::string Entry(const std::string& key, const std::string& value)
{
    std::string out;
    size_t at = 0;
    do {
        const size_t piece = std::min<size_t>(65535, value.size() - at);
        out += key;
        out.push_back('\0');
        out.push_back(char((piece >> 8) & 0xFF));
        out.push_back(char(piece & 0xFF));
        out.append(value, at, piece);
        at += piece;
    } while (at < value.size());
    return out;
}
