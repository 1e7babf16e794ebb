#include "toolkit/Timer.h"

#include "toolkit/ControlWindowClass.h"

namespace {

TimerHost*& HostSlot()
{
    static TimerHost* host = nullptr;
    return host;
}

}

Timer::~Timer()
{
    StopTimer();
}

void Timer::StartTimer(UINT milliseconds)
{
    SetTimer(TimerHost::Instance().hwnd(), Id(), milliseconds, nullptr);
}

void Timer::StopTimer()
{
    if (TimerHost* host = TimerHost::Existing())
        KillTimer(host->hwnd(), Id());
}

TimerHost::TimerHost()
    : Window(GetControlWindowClass().Name(), u"", 0, 0, 0, 0, 0, nullptr, GetModuleHandleW(nullptr))
{
}

TimerHost::~TimerHost()
{
    HostSlot() = nullptr;
}

TimerHost& TimerHost::Instance()
{
    TimerHost*& host = HostSlot();
    if (!host)
        host = new TimerHost();
    return *host;
}

TimerHost* TimerHost::Existing()
{
    return HostSlot();
}

LRESULT TimerHost::OnTimer(HWND, UINT_PTR id)
{
    reinterpret_cast<Timer*>(id)->OnTimer();
    return 0;
}
