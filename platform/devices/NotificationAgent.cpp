#include "devices/NotificationAgent.h"
#include "devices/SystemPower.h"
#include "kernel/Clock.h"
#include "kernel/KernelObject.h"
#include "kernel/SyncObjects.h"

#include <thread>

namespace platform {

namespace {

const std::u16string kNamedEvents = u"\\\\.\\Notifications\\NamedEvents\\";

int64_t ticks_of(const SYSTEMTIME& st)
{
    FILETIME ft {};
    SystemTimeToFileTime(&st, &ft);
    return static_cast<int64_t>((static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime);
}

SYSTEMTIME local_time()
{
    SYSTEMTIME st;
    GetLocalTime(&st);
    return st;
}

int64_t local_now()
{
    return ticks_of(local_time());
}

class Notification : public KernelObject {
public:
    explicit Notification(uint64_t id) : id(id) { }
    uint64_t id { 0 };
};

}

NotificationAgent& NotificationAgent::Get()
{
    static auto* agent = new NotificationAgent;
    return *agent;
}

void NotificationAgent::StartIfNeeded()
{
    if (m_running)
        return;
    m_running = true;
    Clock::Get().Watch([] { NotificationAgent::Get().Poke(); });
    std::thread([this] { Run(); }).detach();
}

uint64_t NotificationAgent::Add(const std::u16string& event_name, const SYSTEMTIME& local_start)
{
    std::lock_guard<std::mutex> hold(m_lock);
    uint64_t id = m_next_id++;
    m_entries[id] = Entry { event_name, local_start, ticks_of(local_start), local_time() };
    StartIfNeeded();
    m_changed.notify_all();
    return id;
}

bool NotificationAgent::Replace(uint64_t id, const std::u16string& event_name, const SYSTEMTIME& local_start)
{
    std::lock_guard<std::mutex> hold(m_lock);
    auto it = m_entries.find(id);
    if (it == m_entries.end())
        return false;
    it->second = Entry { event_name, local_start, ticks_of(local_start), local_time() };
    m_changed.notify_all();
    return true;
}

bool NotificationAgent::Remove(uint64_t id)
{
    bool removed = false;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        removed = m_entries.erase(id) > 0;
    }
    // One taken out to fire sets its event before this returns: a caller that resets the event
    // afterwards is not woken by it late.
    std::lock_guard<std::mutex> firing(m_fire_lock);
    return removed;
}

std::vector<simulator::PendingNotification> NotificationAgent::Pending()
{
    std::lock_guard<std::mutex> hold(m_lock);
    std::vector<simulator::PendingNotification> out;
    for (const auto& [id, e] : m_entries)
        out.push_back({ e.event_name, e.local_start, e.local_set });
    return out;
}

int NotificationAgent::FireAll()
{
    std::lock_guard<std::mutex> firing(m_fire_lock);
    std::vector<std::u16string> names;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        for (const auto& [id, e] : m_entries)
            names.push_back(e.event_name);
        m_entries.clear();
    }
    Fire(names);
    return static_cast<int>(names.size());
}

void NotificationAgent::FireDue()
{
    // Taken first, it also waits for what the agent's thread took out and is setting now.
    std::lock_guard<std::mutex> firing(m_fire_lock);
    std::vector<std::u16string> due;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        int64_t next = 0;
        due = TakeDue(local_now(), next);
    }
    Fire(due);
}

std::vector<std::u16string> NotificationAgent::TakeDue(int64_t now, int64_t& next)
{
    std::vector<std::u16string> due;
    next = INT64_MAX;
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        if (it->second.local_ticks <= now) {
            due.push_back(it->second.event_name);
            it = m_entries.erase(it);
        } else {
            next = std::min(next, it->second.local_ticks);
            ++it;
        }
    }
    return due;
}

void NotificationAgent::Fire(const std::vector<std::u16string>& names)
{
    for (const auto& name : names) {
        WakeForNotification(name);
        SetNamedEvent(name);
    }
}

void NotificationAgent::Poke()
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_changed.notify_all();
}

void NotificationAgent::Run()
{
    for (;;) {
        std::unique_lock<std::mutex> firing(m_fire_lock);
        std::unique_lock<std::mutex> hold(m_lock);
        int64_t now = local_now();
        int64_t next = INT64_MAX;
        std::vector<std::u16string> due = TakeDue(now, next);
        if (!due.empty()) {
            hold.unlock();
            Fire(due);
            continue;
        }
        firing.unlock();
        // Ticks are 100 ns. Look again at the due time in device time, or within a second while
        // the clock runs (the host's clock or zone may move under it); a held clock only moves by
        // a change, which pokes this.
        auto& clock = Clock::Get();
        int64_t device_due = next == INT64_MAX ? INT64_MAX : clock.Now() + (next - now) * 100;
        auto host_due = clock.HostDeadline(std::min(device_due, clock.Now() + 1000 * kClockMillisecond));
        if (host_due)
            m_changed.wait_until(hold, *host_due);
        else
            m_changed.wait(hold);
    }
}

}

using namespace platform;

HANDLE CeSetUserNotificationEx(HANDLE replace, CE_NOTIFICATION_TRIGGER* trigger, CE_USER_NOTIFICATION*)
{
    if (!trigger || (trigger->dwType != CNT_TIME && trigger->dwType != CNT_PERIOD) || !trigger->lpszApplication) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    FILETIME check;
    if (!SystemTimeToFileTime(&trigger->stStartTime, &check)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::u16string application(trigger->lpszApplication);
    if (application.size() <= kNamedEvents.size() || application.compare(0, kNamedEvents.size(), kNamedEvents) != 0) {
        SetLastError(ERROR_NOT_SUPPORTED); // only named events can be signalled on this device
        return nullptr;
    }
    std::u16string name = application.substr(kNamedEvents.size());
    if (replace) {
        auto existing = LookupHandleAs<Notification>(replace);
        if (existing && NotificationAgent::Get().Replace(existing->id, name, trigger->stStartTime))
            return replace;
    }
    uint64_t id = NotificationAgent::Get().Add(name, trigger->stStartTime);
    return AddHandle(std::make_shared<Notification>(id));
}

BOOL CeClearUserNotification(HANDLE notification)
{
    auto existing = LookupHandleAs<Notification>(notification);
    if (!existing) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    NotificationAgent::Get().Remove(existing->id); // one that already fired has nothing left to cancel
    return TRUE;
}

namespace platform::simulator {

std::vector<PendingNotification> PendingNotifications()
{
    return NotificationAgent::Get().Pending();
}

int FireNotifications()
{
    return NotificationAgent::Get().FireAll();
}

}
