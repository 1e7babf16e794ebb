// The notification agent: sets the named event of each time notification once its local
// start time has come. The local clock is read afresh every second at least, so a change of
// clock or time zone moves a notification instead of losing it, and each fires exactly once.
#pragma once

#include <platform/DeviceSimulator.h>

#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace platform {

class NotificationAgent {
public:
    static NotificationAgent& Get();

    uint64_t Add(const std::u16string& event_name, const SYSTEMTIME& local_start);
    bool Replace(uint64_t id, const std::u16string& event_name, const SYSTEMTIME& local_start);
    bool Remove(uint64_t id);
    std::vector<simulator::PendingNotification> Pending();
    int FireAll();
    // Fires, on the calling thread, every notification due by the clock now; one the agent's
    // thread took out to fire has been set too when it returns. A clock moved by hand fires what
    // became due before the mover goes on.
    void FireDue();
    // Looks at the clock again now (it was set or moved).
    void Poke();

private:
    struct Entry {
        std::u16string event_name;
        SYSTEMTIME local_start {};
        int64_t local_ticks { 0 };
        SYSTEMTIME local_set {};
    };
    void Run();
    void StartIfNeeded(); // under m_lock
    // Takes the entries due by `now` out (under m_lock); `next` is the earliest left, or INT64_MAX.
    std::vector<std::u16string> TakeDue(int64_t now, int64_t& next);
    static void Fire(const std::vector<std::u16string>& names); // under m_fire_lock only

    std::mutex m_lock;
    // Held from taking due entries out until their events are set, so a notification removed
    // while it fires is set before Remove returns. Taken before m_lock, never while holding it:
    // setting an event may wake the device, and the clock's change pokes this under m_lock.
    std::mutex m_fire_lock;
    std::condition_variable m_changed;
    std::map<uint64_t, Entry> m_entries;
    uint64_t m_next_id { 1 };
    bool m_running { false };
};

}
