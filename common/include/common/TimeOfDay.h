// The wall clock as seconds and microseconds since 1970-01-01 UTC, and back to calendar time.
#pragma once

#include <windows.h>

#include <cstdint>

struct TimeOfDay {
    int32_t seconds { 0 };
    int32_t microseconds { 0 }; // 0 to 999,999
};

TimeOfDay& GetTimeOfDay(TimeOfDay& out);
TimeOfDay& CurrentTime(TimeOfDay& out);
// The moment a UTC file time (as GetCurrentFT gives it) stands for: a reading can be kept as it
// came and turned into seconds only when someone asks.
TimeOfDay& TimeOfDayFromFileTime(TimeOfDay& out, const FILETIME& utc);
// Calendar time of a moment since 1970, in UTC or, with toLocal, in the phone's time zone.
SYSTEMTIME& UnixTimeToSystemTime(SYSTEMTIME& out, int64_t seconds, int64_t microseconds, bool toLocal);
