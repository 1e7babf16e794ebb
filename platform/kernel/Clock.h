// The device's clocks: the UTC clock behind GetSystemTime/GetLocalTime and the tick count.
// Both follow the host unless the device simulator sets them (a start value, running or
// frozen, advanced by hand; a tick count near its wrap).
#pragma once

#include <windows.h>

#include <mutex>

namespace platform {

class Clock {
public:
    static Clock& Get();

    int64_t UtcTicks();   // 100 ns since 1601
    DWORD TickCount();

    void Set(int64_t utc_ticks, bool running);
    void Advance(int64_t milliseconds);
    void UseHost();
    void SetTickCount(DWORD value);

private:
    static int64_t HostUtcTicks();
    static int64_t SteadyMilliseconds();

    std::mutex m_lock;
    bool m_simulated { false };
    bool m_running { true };
    int64_t m_base_ticks { 0 };
    int64_t m_anchor_ms { 0 };
    int64_t m_tick_offset_ms { 0 };
};

}
