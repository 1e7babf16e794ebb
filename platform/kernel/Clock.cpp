#include "kernel/Clock.h"

#include <ctime>

namespace platform {

Clock& Clock::Get()
{
    static auto* clock = new Clock;
    return *clock;
}

int64_t Clock::HostUtcTicks()
{
    timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    return 116444736000000000LL + static_cast<int64_t>(now.tv_sec) * 10000000 + now.tv_nsec / 100;
}

int64_t Clock::SteadyMilliseconds()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

int64_t Clock::UtcTicks()
{
    std::lock_guard<std::mutex> hold(m_lock);
    if (!m_simulated)
        return HostUtcTicks();
    if (!m_running)
        return m_base_ticks;
    return m_base_ticks + (SteadyMilliseconds() - m_anchor_ms) * 10000;
}

DWORD Clock::TickCount()
{
    std::lock_guard<std::mutex> hold(m_lock);
    return static_cast<DWORD>(static_cast<uint64_t>(SteadyMilliseconds() + m_tick_offset_ms)); // wraps, as on the device
}

void Clock::Set(int64_t utc_ticks, bool running)
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_simulated = true;
    m_running = running;
    m_base_ticks = utc_ticks;
    m_anchor_ms = SteadyMilliseconds();
}

void Clock::Advance(int64_t milliseconds)
{
    std::lock_guard<std::mutex> hold(m_lock);
    if (!m_simulated) {
        m_simulated = true;
        m_running = true;
        m_base_ticks = HostUtcTicks();
        m_anchor_ms = SteadyMilliseconds();
    }
    m_base_ticks += milliseconds * 10000;
    m_tick_offset_ms += milliseconds; // the tick count moves with the clock
}

void Clock::UseHost()
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_simulated = false;
}

void Clock::SetTickCount(DWORD value)
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_tick_offset_ms = static_cast<int64_t>(value) - SteadyMilliseconds();
}

}
