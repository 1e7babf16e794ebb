#include "ServerTime.h"

#include <cstdio>
#include <cstdlib>

namespace {

constexpr int64_t kMicroseconds = 1000000;

// The value of the leading digits (with an optional sign), as atoi reads it, without overflow.
int32_t LeadingNumber(const std::string& text)
{
    size_t at = 0;
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t'))
        ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '-' || text[at] == '+'))
        negative = text[at++] == '-';
    int64_t value = 0;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at)
        value = std::min<int64_t>(value * 10 + (text[at] - '0'), INT32_MAX);
    return int32_t(negative ? -value : value);
}

} // namespace

std::optional<PacketTime> ServerTime::ParseMessageStamp(const std::string& text)
{
    int seconds = 0;
    int microseconds = 0;
    const int read = std::sscanf(text.c_str(), "%d.%d", &seconds, &microseconds);
    if (read < 1)
        return std::nullopt;
    return PacketTime { seconds, read == 2 ? microseconds : 0 };
}

PacketTime ServerTime::ParseResponseStamp(const std::string& text)
{
    PacketTime stamp;
    stamp.seconds = LeadingNumber(text.substr(0, 10));
    if (text.size() > 10)
        stamp.microseconds = LeadingNumber(text.substr(10, 6));
    return stamp;
}

PacketTime ServerTime::Corrected(PacketTime stamp, PacketTime delta)
{
    int64_t seconds = int64_t(stamp.seconds) - delta.seconds;
    int64_t microseconds = int64_t(stamp.microseconds) - delta.microseconds;
    // Whole seconds at once, a wild server value must not spin a loop: above a second the
    // microseconds end in (0, 1,000,000], below zero in [0, 1,000,000).
    if (microseconds > kMicroseconds) {
        const int64_t carry = (microseconds - 1) / kMicroseconds;
        microseconds -= carry * kMicroseconds;
        seconds += carry;
    } else if (microseconds < 0) {
        const int64_t carry = (-microseconds + kMicroseconds - 1) / kMicroseconds;
        microseconds += carry * kMicroseconds;
        seconds -= carry;
    }
    return PacketTime { int32_t(seconds), int32_t(microseconds) };
}
