// A one-shot timer that survives device sleep: each arming registers a user notification that
// sets the timer's named event at the end time, and a waiter thread hands the firing to the UI
// thread through the module's WakeupWindow. Every firing re-arms the same interval before
// OnTimer runs, unless OnTimer arms or stops the timer itself. Arming again while a waiter waits
// hands it the new end time: the keep-alive re-arms on every packet, and a thread each time would
// cost far more than the packet.
#pragma once

#include <windows.h>

#include <atomic>
#include <mutex>
#include <cstdint>
#include <string>

class WakeupTimer {
public:
    WakeupTimer();
    virtual ~WakeupTimer();
    WakeupTimer(const WakeupTimer&) = delete;
    WakeupTimer& operator=(const WakeupTimer&) = delete;

    // Arms for now + milliseconds, replacing any earlier arming.
    void Start(uint32_t milliseconds);
    // Disarms; returns once the waiter thread has ended.
    void Stop();

    bool Armed() const { return m_waiter != nullptr; }
    uint32_t Interval() const { return m_interval; }
    const std::u16string& NotificationName() const { return m_notificationName; }

protected:
    virtual void OnTimer() = 0;

private:
    friend class WakeupWindow;
    // UI thread: a waiter posted its firing.
    void OnWaiterEnded(HANDLE waiter);
    static DWORD WINAPI Waiter(LPVOID timer);
    void RunWaiter();
    // UI thread: moves a waiting waiter to a new end time; false when there is none to move.
    bool Rearm(const SYSTEMTIME& endTime);
    // Waiter: whether the end time moved since it last looked; taking it clears the event's set.
    bool TakeRearm();
    bool RearmPending();
    // Waiter: holds the phone awake until the end time and posts the firing; false when the end
    // time moved meanwhile, true when this waiter is done.
    bool WaitOutEarlyWake();
    void SetNotification();
    void ClearNotification();
    int64_t MillisecondsLeft();

    HANDLE m_waiter { nullptr };
    HANDLE m_notification { nullptr };
    HANDLE m_event { nullptr };
    HWND m_window { nullptr };
    std::u16string m_notificationName;
    uint32_t m_interval { 0 };
    std::atomic<bool> m_stopping { false };
    // Shared by the UI thread and the waiter.
    std::mutex m_lock;
    SYSTEMTIME m_endTime {};
    bool m_rearmed { false };
    bool m_posted { false };
};
