// A one-shot timer that survives device sleep: each arming registers a user notification that
// sets the timer's named event at the end time, and a waiter thread hands the firing to the UI
// thread through the module's WakeupWindow. Every firing re-arms the same interval before
// OnTimer runs, unless OnTimer arms or stops the timer itself.
#pragma once

#include <windows.h>

#include <atomic>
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
    int64_t MillisecondsLeft() const;

    HANDLE m_waiter { nullptr };
    HANDLE m_notification { nullptr };
    HANDLE m_event { nullptr };
    HWND m_window { nullptr };
    std::u16string m_notificationName;
    SYSTEMTIME m_endTime {};
    uint32_t m_interval { 0 };
    std::atomic<bool> m_stopping { false };
};
