#include <common/TimeOfDay.h>

#include <gtest/gtest.h>

#include <time.h>

namespace {

// The host clock the device clock follows when nothing moves it. (std::time reads a coarser
// clock that can still show the previous second.)
time_t HostSeconds()
{
    timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    return now.tv_sec;
}

TEST(TimeOfDay, AgreesWithTheSystemClock)
{
    TimeOfDay now;
    time_t before = HostSeconds();
    CurrentTime(now);
    time_t after = HostSeconds();
    EXPECT_GE(now.seconds, before);
    EXPECT_LE(now.seconds, after);
    EXPECT_GE(now.microseconds, 0);
    EXPECT_LT(now.microseconds, 1000000);
}

TEST(TimeOfDay, UnixTimeConvertsToCalendarTimeInUtc)
{
    struct Case {
        int64_t seconds;
        int64_t microseconds;
        WORD year, month, day, hour, minute, second, milliseconds;
    };
    const Case cases[] = {
        { 0, 0, 1970, 1, 1, 0, 0, 0, 0 },
        { 1, 0, 1970, 1, 1, 0, 0, 1, 0 },
        { 951782400, 250000, 2000, 2, 29, 0, 0, 0, 250 },
        { 2147483647, 999999, 2038, 1, 19, 3, 14, 7, 999 },
        { 4102444800, 0, 2100, 1, 1, 0, 0, 0, 0 },
    };
    for (const auto& c : cases) {
        SYSTEMTIME t {};
        UnixTimeToSystemTime(t, c.seconds, c.microseconds, false);
        EXPECT_EQ(t.wYear, c.year) << c.seconds;
        EXPECT_EQ(t.wMonth, c.month) << c.seconds;
        EXPECT_EQ(t.wDay, c.day) << c.seconds;
        EXPECT_EQ(t.wHour, c.hour) << c.seconds;
        EXPECT_EQ(t.wMinute, c.minute) << c.seconds;
        EXPECT_EQ(t.wSecond, c.second) << c.seconds;
        EXPECT_EQ(t.wMilliseconds, c.milliseconds) << c.seconds;
    }
}

TEST(TimeOfDay, RoundTripsThroughCalendarTime)
{
    // One second after the epoch, as calendar time and back through the file time the clock reads.
    SYSTEMTIME t {};
    UnixTimeToSystemTime(t, 1, 0, false);
    FILETIME ticks;
    ASSERT_TRUE(SystemTimeToFileTime(&t, &ticks));
    uint64_t value = static_cast<uint64_t>(ticks.dwHighDateTime) << 32 | ticks.dwLowDateTime;
    EXPECT_EQ(value, 116444736000000000ULL + 10000000ULL);
}

}
