// The three parts of a "SUB PROFILE" body: the Salsa20 IV, the data map and the enciphered
// resume key. The counts come from the server's headers and are checked against the body.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

struct SubProfileParts {
    std::string_view iv;
    std::string_view map;
    std::string_view resumeKey;
};

class SubProfileBody {
public:
    // The IV needs this many bytes before the cipher can be set up from it.
    static constexpr int32_t kIvBytes = 8;

    // Nothing when the counts do not fit the body (a negative count, more than the body holds,
    // or an IV to be set up from fewer than 8 bytes): such a body does not parse.
    static std::optional<SubProfileParts> Split(std::string_view body, int32_t ivCount, int32_t resumeKeyCount);
};
