#include "ServerTime.h"

#include <algorithm>
#include <climits>

namespace {

constexpr int64_t kMicroseconds = 1000000;

// The leading number (blanks, an optional sign, digits) as atoi and "%d" read it, but
// saturated instead of overflowing; `end` gets where it stopped, none when no digit was read.
std::optional<int32_t> ReadNumber(std::string_view text, size_t& end)
{
    size_t at = 0;
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t'))
        ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '-' || text[at] == '+'))
        negative = text[at++] == '-';
    const size_t digits = at;
    int64_t value = 0;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at)
        value = std::min<int64_t>(value * 10 + (text[at] - '0'), INT32_MAX);
    end = at;
    if (at == digits)
        return std::nullopt;
    return int32_t(negative ? -value : value);
}

int32_t LeadingNumber(std::string_view text)
{
    size_t end = 0;
    return ReadNumber(text, end).value_or(0);
}

} // namespace

std::optional<PacketTime> ServerTime::ParseMessageStamp(std::string_view text)
{
    size_t end = 0;
    const std::optional<int32_t> seconds = ReadNumber(text, end);
    if (!seconds)
        return std::nullopt;
    int32_t microseconds = 0;
    if (end < text.size() && text[end] == '.')
        microseconds = ReadNumber(text.substr(end + 1), end).value_or(0);
    return PacketTime { *seconds, microseconds };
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
    // A saturated stamp stays at the end of the range instead of wrapping to the other end.
    if (seconds > INT32_MAX)
        return PacketTime { INT32_MAX, 0 };
    if (seconds < INT32_MIN)
        return PacketTime { INT32_MIN, 0 };
    return PacketTime { int32_t(seconds), int32_t(microseconds) };
}
