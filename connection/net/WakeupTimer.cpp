#include <net/WakeupTimer.h>

#include <net/UnattendedModeGuard.h>
#include <net/WakeupWindow.h>

#include <common/TextConversion.h>

#include <notify.h>
#include <pm.h>

#include <algorithm>
#include <cstdio>

namespace {

// An early wake-up is waited out in slices, each holding the device awake anew.
constexpr int64_t kEarlyWakeSliceMs = 20000;
constexpr DWORD kJoinSliceMs = 60000;

int64_t LocalTicks(const SYSTEMTIME& time)
{
    FILETIME ticks {};
    SystemTimeToFileTime(&time, &ticks);
    return static_cast<int64_t>(static_cast<uint64_t>(ticks.dwHighDateTime) << 32 | ticks.dwLowDateTime);
}

int64_t LocalTicksNow()
{
    SYSTEMTIME now;
    GetLocalTime(&now);
    return LocalTicks(now);
}

}

WakeupTimer::WakeupTimer()
{
    WakeupWindow::Instance();
    char hex[32];
    std::snprintf(hex, sizeof hex, "%llx", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(this)));
    WideString name = Utf8ToWide(hex);
    m_notificationName = u"\\\\.\\Notifications\\NamedEvents\\" + std::u16string(name.c_str());
    m_event = CreateEventW(nullptr, FALSE, FALSE, name.c_str());
}

WakeupTimer::~WakeupTimer()
{
    Stop();
    if (m_event)
        CloseHandle(m_event);
}

void WakeupTimer::Start(uint32_t milliseconds)
{
    m_interval = milliseconds;
    int64_t end = LocalTicksNow() + static_cast<int64_t>(milliseconds) * 10000;
    FILETIME endTicks { static_cast<DWORD>(end), static_cast<DWORD>(static_cast<uint64_t>(end) >> 32) };
    SYSTEMTIME endTime {};
    FileTimeToSystemTime(&endTicks, &endTime);
    if (!Rearm(endTime)) {
        Stop();
        // A set left by the last arming (its end time passed while the waiter's own wait ran out)
        // would wake the next waiter at once, as if early.
        EventModify(m_event, EVENT_RESET);
        {
            std::lock_guard<std::mutex> hold(m_lock);
            m_endTime = endTime;
            m_rearmed = false;
            m_posted = false;
        }
        m_window = WakeupWindow::Instance().hwnd();
        m_waiter = CreateThread(nullptr, 0, &WakeupTimer::Waiter, this, CREATE_SUSPENDED, nullptr);
        if (!m_waiter)
            return;
        ResumeThread(m_waiter);
    }
    SetNotification();
}

bool WakeupTimer::Rearm(const SYSTEMTIME& endTime)
{
    if (!m_waiter || m_window != WakeupWindow::Instance().hwnd())
        return false;
    // The old end time must not wake the waiter once it waits for the new one.
    ClearNotification();
    {
        std::lock_guard<std::mutex> hold(m_lock);
        // Its firing is on its way: Stop drops it and a new waiter takes over.
        if (m_posted)
            return false;
        m_endTime = endTime;
        m_rearmed = true;
        // Set under the lock, so the waiter's reset as it takes the move never leaves it set.
        EventModify(m_event, EVENT_SET);
    }
    return true;
}

bool WakeupTimer::TakeRearm()
{
    std::lock_guard<std::mutex> hold(m_lock);
    if (!m_rearmed)
        return false;
    m_rearmed = false;
    EventModify(m_event, EVENT_RESET);
    return true;
}

void WakeupTimer::SetNotification()
{
    CE_NOTIFICATION_TRIGGER trigger {};
    trigger.dwSize = 52;
    trigger.dwType = CNT_TIME;
    trigger.lpszApplication = m_notificationName.data();
    {
        std::lock_guard<std::mutex> hold(m_lock);
        trigger.stStartTime = m_endTime;
    }
    CE_USER_NOTIFICATION silent {};
    m_notification = CeSetUserNotificationEx(nullptr, &trigger, &silent);
}

void WakeupTimer::ClearNotification()
{
    if (m_notification) {
        CeClearUserNotification(m_notification);
        CloseHandle(m_notification);
        m_notification = nullptr;
    }
}

void WakeupTimer::Stop()
{
    m_stopping = true;
    ClearNotification();
    if (m_waiter) {
        EventModify(m_event, EVENT_SET);
        while (WaitForSingleObject(m_waiter, kJoinSliceMs) == WAIT_TIMEOUT) {
        }
        EventModify(m_event, EVENT_RESET);
        CloseHandle(m_waiter);
        m_waiter = nullptr;
        // A firing the waiter posted before it saw the stop would name a handle just closed.
        WakeupWindow::Instance().DropFirings(this);
    }
    m_stopping = false;
}

void WakeupTimer::OnWaiterEnded(HANDLE waiter)
{
    if (waiter != m_waiter)
        return;
    CloseHandle(m_waiter);
    m_waiter = nullptr;
    Start(m_interval);
    OnTimer();
}

DWORD WINAPI WakeupTimer::Waiter(LPVOID timer)
{
    static_cast<WakeupTimer*>(timer)->RunWaiter();
    return 0;
}

int64_t WakeupTimer::MillisecondsLeft()
{
    std::lock_guard<std::mutex> hold(m_lock);
    return (LocalTicks(m_endTime) - LocalTicksNow()) / 10000;
}

void WakeupTimer::RunWaiter()
{
    bool wait = true;
    for (;;) {
        // Checked before waiting too: taking a move resets the event, and with it a stop's set.
        if (m_stopping)
            return;
        if (wait)
            WaitForSingleObject(m_event, INFINITE);
        if (m_stopping)
            return;
        // Moved to a new end time: wait for its notification, unless that has fired already
        // (its set went with the reset).
        if (TakeRearm()) {
            wait = MillisecondsLeft() > 0;
            continue;
        }
        wait = true;
        if (WaitOutEarlyWake())
            return;
    }
}

bool WakeupTimer::RearmPending()
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_rearmed;
}

bool WakeupTimer::WaitOutEarlyWake()
{
    UnattendedModeGuard awake;
    for (int64_t left = MillisecondsLeft(); left > 0; left = MillisecondsLeft()) {
        // Woken before the end time: stay up and wait out the rest.
        awake.Hold();
        SystemIdleTimerReset();
        WaitForSingleObject(m_event, static_cast<DWORD>(std::min(left, kEarlyWakeSliceMs)));
        if (m_stopping)
            return true;
        // The event stays set for the move, so the waiter's next wait returns at once.
        if (RearmPending())
            return false;
    }
    {
        std::lock_guard<std::mutex> hold(m_lock);
        // Moved just as the end time came: the new one counts.
        if (m_rearmed)
            return false;
        m_posted = true;
    }
    // The UI thread stored both before resuming this thread and changes them only after this post
    // arrived or this thread ended.
    PostMessageW(m_window, WakeupWindow::kFired, reinterpret_cast<WPARAM>(this), reinterpret_cast<LPARAM>(m_waiter));
    return true;
}
