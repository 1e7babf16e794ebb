// The server's time stamps as its packets write them, and their correction by the difference
// between the server's clock and the phone's.
#pragma once

#include <net/Packet.h>

#include <optional>
#include <string>
#include <string_view>

class ServerTime {
public:
    // A message's "Timestamp": seconds, a point, then a count of microseconds ("5" is 5 us).
    // Nothing when not even the seconds read; microseconds 0 when only they do.
    static std::optional<PacketTime> ParseMessageStamp(std::string_view text);
    // A "RESPONSE"'s "Timestamp": up to ten characters of seconds, then up to six of microseconds,
    // each read for its leading digits; only the characters present are read.
    static PacketTime ParseResponseStamp(const std::string& text);
    // The stamp minus the server time delta, microseconds brought back into 0 to 1,000,000.
    static PacketTime Corrected(PacketTime stamp, PacketTime delta);
};
