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

    std::mutex m_lock;
    // Held from taking due entries out until their events are set (taken after m_lock, never
    // while waiting on it), so a notification removed while it fires is set before Remove returns.
    std::mutex m_fire_lock;
    std::condition_variable m_changed;
    std::map<uint64_t, Entry> m_entries;
    uint64_t m_next_id { 1 };
    bool m_running { false };
};

}
