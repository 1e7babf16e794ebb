#include <common/TimeOfDay.h>

namespace {

// 100-ns ticks and seconds from 1601-01-01, the file time epoch, to 1970-01-01.
constexpr int64_t kEpochTicks = 116444736000000000LL;
constexpr int64_t kEpochSeconds = 11644473600LL;

}

TimeOfDay& GetTimeOfDay(TimeOfDay& out)
{
    FILETIME now;
    GetCurrentFT(&now);
    return TimeOfDayFromFileTime(out, now);
}

TimeOfDay& TimeOfDayFromFileTime(TimeOfDay& out, const FILETIME& utc)
{
    int64_t value = (static_cast<int64_t>(utc.dwHighDateTime) << 32 | utc.dwLowDateTime) - kEpochTicks;
    int64_t microseconds = value / 10;
    out.seconds = static_cast<int32_t>(microseconds / 1000000);
    out.microseconds = static_cast<int32_t>(microseconds % 1000000);
    return out;
}

TimeOfDay& CurrentTime(TimeOfDay& out)
{
    return GetTimeOfDay(out);
}

SYSTEMTIME& UnixTimeToSystemTime(SYSTEMTIME& out, int64_t seconds, int64_t microseconds, bool toLocal)
{
    uint64_t value = static_cast<uint64_t>(((seconds + kEpochSeconds) * 1000000 + microseconds) * 10);
    FILETIME ticks { static_cast<DWORD>(value), static_cast<DWORD>(value >> 32) };
    if (toLocal) {
        FILETIME local;
        FileTimeToLocalFileTime(&ticks, &local);
        ticks = local;
    }
    FileTimeToSystemTime(&ticks, &out);
    return out;
}
