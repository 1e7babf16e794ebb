// The module's hidden window through which wake-up waiters hand their firings to the UI thread:
// WM_APP with the timer in wParam and the waiter's thread handle in lParam.
#pragma once

#include <toolkit/Window.h>

class WakeupTimer;

class WakeupWindow final : public Window {
public:
    static constexpr UINT kFired = WM_APP;

    static WakeupWindow& Instance();
    // Takes the timer's firings still queued out of the queue; those of other timers are handled.
    void DropFirings(WakeupTimer* timer);

    LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    WakeupWindow();
};
