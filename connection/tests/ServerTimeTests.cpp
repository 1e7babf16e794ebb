#include "ServerTime.h"

#include <gtest/gtest.h>

TEST(ServerTime, MessageStampsReadMicrosecondsAsACount)
{
    const struct {
        const char* text;
        std::optional<PacketTime> stamp;
    } cases[] = {
        { "1700000000.5", PacketTime { 1700000000, 5 } },
        { "1700000000.250000", PacketTime { 1700000000, 250000 } },
        { "1700000000", PacketTime { 1700000000, 0 } },
        { "12.", PacketTime { 12, 0 } },
        { "", std::nullopt },
        { "soon", std::nullopt },
        { "-12.5", PacketTime { -12, 5 } },
        // Beyond 32 bits a wild value saturates rather than overflowing.
        { "99999999999.99999999999", PacketTime { INT32_MAX, INT32_MAX } },
        { "-99999999999", PacketTime { -INT32_MAX, 0 } },
    };
    for (const auto& c : cases)
        EXPECT_EQ(ServerTime::ParseMessageStamp(c.text), c.stamp) << c.text;
}

TEST(ServerTime, ResponseStampsReadOnlyTheCharactersPresent)
{
    const struct {
        const char* text;
        PacketTime stamp;
    } cases[] = {
        { "1700000000123456", { 1700000000, 123456 } },
        { "1700000000.123456", { 1700000000, 0 } },
        { "17000000001234567", { 1700000000, 123456 } },
        { "1700000000", { 1700000000, 0 } },
        { "17000", { 17000, 0 } },
        { "170000000012", { 1700000000, 12 } },
        { "", { 0, 0 } },
    };
    for (const auto& c : cases)
        EXPECT_EQ(ServerTime::ParseResponseStamp(c.text), c.stamp) << c.text;
}

TEST(ServerTime, CorrectionKeepsMicrosecondsInRangeAndSaturatedStampsSaturated)
{
    const struct {
        PacketTime stamp;
        PacketTime delta;
        PacketTime corrected;
    } cases[] = {
        { { 100, 500 }, { 10, 200 }, { 90, 300 } },
        { { 100, 100 }, { 10, 200 }, { 89, 999900 } },
        { { 100, 100 }, { -10, -999950 }, { 111, 50 } },
        { { 100, 0 }, { 0, -1000000 }, { 100, 1000000 } },
        { { 0, 2000000000 }, { 0, 0 }, { 1999, 1000000 } },
        { { 5, 1000001 }, { 0, 0 }, { 6, 1 } },
        { { 5, -1000000 }, { 0, 0 }, { 4, 0 } },
        { { 0, -2000000000 }, { 0, 0 }, { -2000, 0 } },
        // A saturated stamp stays saturated: wrapped, it would date a message to 1901 or 2038.
        { { INT32_MAX, 0 }, { -10, 0 }, { INT32_MAX, 0 } },
        { { INT32_MAX, INT32_MAX }, { 0, 0 }, { INT32_MAX, 0 } },
        { { -INT32_MAX, 0 }, { 10, 0 }, { INT32_MIN, 0 } },
        { { -INT32_MAX, -INT32_MAX }, { 0, 0 }, { INT32_MIN, 0 } },
    };
    for (const auto& c : cases)
        EXPECT_EQ(ServerTime::Corrected(c.stamp, c.delta), c.corrected) << c.stamp.seconds << "." << c.stamp.microseconds;
}
