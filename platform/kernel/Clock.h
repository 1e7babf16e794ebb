// The device's clock: the UTC clock behind GetSystemTime/GetLocalTime, the tick count, and the
// device time that timers, Sleep and wait time-outs count in. One clock serves every process of
// a device root: its state lives in a small shared file in the root's run-time folder, so a test
// or a script that holds it still or moves it on does so for every process at once.
//
// It follows the host until told otherwise: set to a time (running on from it or held still),
// moved on by hand, held and let run again. Waits turn a device deadline into a host deadline
// and are woken to look again whenever the clock changes in any process of the root.
#pragma once

#include <windows.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace platform {

class Clock {
public:
    static Clock& Get();

    int64_t UtcTicks(); // 100 ns since 1601
    DWORD TickCount();
    // Device time in nanoseconds: it only moves forward, and stands still while the clock is held.
    int64_t Now();
    // The host's steady time at which Now() reaches `device_time`; none while the clock is held.
    std::optional<std::chrono::steady_clock::time_point> HostDeadline(int64_t device_time);
    bool Running();
    // The device sleeps: its clock goes on and its wake-ups come, but no timer fires until it
    // resumes. Shared by the root's processes, like the rest of the clock.
    bool Suspended();
    bool SetSuspended(bool suspended); // whether it was

    void Set(int64_t utc_ticks, bool running);
    void Advance(int64_t milliseconds);
    void SetRunning(bool running);
    void UseHost();
    void SetTickCount(DWORD value);

    // `wake` runs (on any thread, with no clock lock held) whenever the clock changes in any
    // process of the device root, or this process moves to another root: a waiter looks again.
    void Watch(void (*wake)());

    struct State; // shared between the root's processes

private:
    Clock() = default;
    State& state();
    [[gnu::noinline]] State& Remap();
    State* Map(int64_t earliest); // under m_map_lock
    template<class Change>
    void Modify(Change change);
    void Changed();
    void RunWatcher();

    std::mutex m_map_lock;
    State* m_state { nullptr };
    // The state and the root it belongs to, published together so a reading takes no lock.
    // Every one stays, as the mappings do: a reader may still hold it.
    struct Published {
        State* state;
        unsigned generation;
    };
    std::atomic<const Published*> m_published { nullptr };
    std::vector<std::unique_ptr<Published>> m_publications;
    int m_fd { -1 };
    unsigned m_root_generation { 0 };
    std::mutex m_write_lock;
    std::mutex m_watch_lock;
    std::vector<void (*)()> m_watchers;
    bool m_watcher_started { false };
};

// Device milliseconds as Clock::Now() counts them.
constexpr int64_t kClockMillisecond = 1000000;

}
