// Drives the modal loop of a popup menu from a test.
#pragma once

#include "QueuedInput.h"

#include <toolkit/ControlWindowClass.h>
#include <toolkit/Window.h>

#include <platform_shell_test.h>

#include <functional>
#include <utility>

// Runs `action` from inside the next popup menu's modal loop: a posted message that waits, by
// posting itself again, until a menu is open; input that would open it is handed on meanwhile.
class MenuDriver : public Window {
public:
    MenuDriver() : Window(GetControlWindowClass().Name(), u"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr) { }
    void Post(std::function<void()> action)
    {
        m_action = std::move(action);
        m_waits = 0;
        PostMessageW(hwnd(), WM_APP, 0, 0);
    }
    LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message != WM_APP || !m_action)
            return Window::WindowProc(window, message, wParam, lParam);
        if (platform_test::PopupMenuLevels() == 0) {
            if (++m_waits < 1000)
                PostMessageW(window, WM_APP, 0, 0);
            if (InputWaiting())
                PlatformTest_DispatchQueuedInput();
            return 0;
        }
        auto action = std::move(m_action);
        m_action = nullptr;
        action();
        return 0;
    }

private:
    std::function<void()> m_action;
    int m_waits { 0 };
};
