#include <net/WakeupWindow.h>

#include <net/WakeupTimer.h>

#include <toolkit/ControlWindowClass.h>

WakeupWindow& WakeupWindow::Instance()
{
    static WakeupWindow* window = new WakeupWindow();
    if (!IsWindow(window->hwnd())) {
        delete window;
        window = new WakeupWindow();
    }
    return *window;
}

WakeupWindow::WakeupWindow()
    : Window(GetControlWindowClass().Name(), u"", 0, 0, 0, 0, 0, nullptr, GetModuleHandleW(nullptr))
{
}

void WakeupWindow::DropFirings(WakeupTimer* timer)
{
    MSG message;
    while (PeekMessageW(&message, hwnd(), kFired, kFired, PM_REMOVE)) {
        if (reinterpret_cast<WakeupTimer*>(message.wParam) != timer)
            DispatchMessageW(&message);
    }
}

LRESULT WakeupWindow::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != kFired)
        return Window::WindowProc(window, message, wParam, lParam);
    reinterpret_cast<WakeupTimer*>(wParam)->OnWaiterEnded(reinterpret_cast<HANDLE>(lParam));
    return 0;
}
