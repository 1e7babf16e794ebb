// Periodic callbacks for objects that are not windows. Every timer runs on the one hidden
// TimerHost window, with the Timer object's address as its identifier.
#pragma once

#include "toolkit/Window.h"

class Timer {
public:
    Timer() = default;
    // Stops the timer, so a destroyed one never fires.
    virtual ~Timer();
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

    virtual void OnTimer() = 0;

    // OnTimer runs every `milliseconds` on this thread's loop until stopped; a running timer
    // starts over with the new period.
    void StartTimer(UINT milliseconds);
    // Stopping makes no host: where none was made, no timer runs (a destructor during shutdown
    // must not make a window).
    void StopTimer();

    UINT_PTR Id() const { return reinterpret_cast<UINT_PTR>(this); }
};

class TimerHost final : public Window {
public:
    // The module's host, created on first use: a hidden top-level window that is never shown.
    static TimerHost& Instance();
    // Null until Instance made one, and again after it was destroyed.
    static TimerHost* Existing();

    ~TimerHost() override;

protected:
    LRESULT OnTimer(HWND window, UINT_PTR id) override;

private:
    TimerHost();
};
