// A one-shot timer that re-arms itself with the same interval after every firing; OnTimer runs
// on the UI thread. Driven by a window timer of the module's hidden wake-up window.
#pragma once

#include <windows.h>

#include <cstdint>

class WakeupTimer {
public:
    WakeupTimer();
    virtual ~WakeupTimer();
    WakeupTimer(const WakeupTimer&) = delete;
    WakeupTimer& operator=(const WakeupTimer&) = delete;

    void Start(uint32_t milliseconds);
    void Stop();
    bool Armed() const { return m_armed; }

protected:
    virtual void OnTimer() = 0;

private:
    static HWND Window();
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void Fire();

    uint32_t m_interval { 0 };
    bool m_armed { false };
};
