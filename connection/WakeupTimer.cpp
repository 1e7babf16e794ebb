#include "WakeupTimer.h"

#include <common/TextConversion.h>

#include <cstdio>
#include <set>

namespace {

// Timers alive in this module: a firing for a timer already destroyed is dropped.
std::set<WakeupTimer*>& LiveTimers()
{
    static std::set<WakeupTimer*> timers;
    return timers;
}

}

WakeupTimer::WakeupTimer()
{
    LiveTimers().insert(this);
}

WakeupTimer::~WakeupTimer()
{
    Stop();
    LiveTimers().erase(this);
}

HWND WakeupTimer::Window()
{
    static HWND window = nullptr;
    if (!IsWindow(window)) {
        // Named per module: each module that builds these classes keeps its own window procedure.
    char name[64];
    std::snprintf(name, sizeof name, "QV_WAKEUP_%p", reinterpret_cast<void*>(&WakeupTimer::WindowProc));
    WideString className = Utf8ToWide(name);
        WNDCLASSW windowClass {};
        windowClass.lpfnWndProc = &WakeupTimer::WindowProc;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = className.c_str();
        RegisterClassW(&windowClass);
        window = CreateWindowExW(0, className.c_str(), u"", 0, 0, 0, 0, 0, nullptr, nullptr, windowClass.hInstance, nullptr);
    }
    return window;
}

void WakeupTimer::Start(uint32_t milliseconds)
{
    m_interval = milliseconds;
    SetTimer(Window(), reinterpret_cast<UINT_PTR>(this), milliseconds, nullptr);
    m_armed = true;
}

void WakeupTimer::Stop()
{
    if (m_armed)
        KillTimer(Window(), reinterpret_cast<UINT_PTR>(this));
    m_armed = false;
}

void WakeupTimer::Fire()
{
    // Every firing is followed by a new arming of the same interval unless OnTimer changes it.
    Start(m_interval);
    OnTimer();
}

LRESULT CALLBACK WakeupTimer::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_TIMER) {
        auto* timer = reinterpret_cast<WakeupTimer*>(wParam);
        if (LiveTimers().count(timer) && timer->m_armed)
            timer->Fire();
        else
            KillTimer(window, wParam);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}
