// A top-level window filling the screen for controls to live on, a device clock that stands
// still until a test moves it, and input at client coordinates of the host.
#pragma once

#include <toolkit/ControlWindowClass.h>
#include <toolkit/Window.h>

#include <DeviceTest.h>
#include <platform/DeviceSimulator.h>
#include <platform_shell_test.h>
#include <platform_test.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Records the commands, notifications and focus moves its controls send it.
class HostWindow : public Window {
public:
    HostWindow()
        : Window(GetControlWindowClass().Name(), u"", WS_POPUP | WS_VISIBLE, 0, 0, 240, 320, nullptr, nullptr)
    {
    }

    struct Command {
        WORD id;
        HWND control;
    };
    std::vector<Command> commands;
    std::vector<int> notifications; // NMHDR codes
    std::vector<WPARAM> focusMoves; // WM_NEXTDLGCTL: 0 forwards, 1 backwards
    std::vector<std::string> keys;  // keys handed up by a control

protected:
    LRESULT OnCommand(HWND, WORD id, HWND control, WORD) override
    {
        commands.push_back({ id, control });
        return 0;
    }
    LRESULT OnNotify(HWND, int, NMHDR* header) override
    {
        notifications.push_back(static_cast<int>(header->code));
        return 0;
    }
    LRESULT OnNextDlgCtl(HWND, WPARAM backwards, LPARAM) override
    {
        focusMoves.push_back(backwards);
        return 0;
    }
    LRESULT OnKey(HWND, UINT key, BOOL down, SHORT, WORD) override
    {
        if (down)
            keys.push_back(std::to_string(key));
        return 0;
    }
};

class ControlTest : public testdevice::DeviceTest {
protected:
    ControlTest()
    {
        SYSTEMTIME start {};
        start.wYear = 2009;
        start.wMonth = 6;
        start.wDay = 1;
        start.wHour = 12;
        platform::simulator::SetClock(start, false);
        // A bar or input panel left by an earlier test would cover the host's top or bottom.
        platform_test::ResetShell();
    }
    ~ControlTest() override
    {
        testdevice::SaveScreenshotOnFailure("toolkit-");
        platform::simulator::UseHostClock();
    }

    // The stylus at a point of a window's client area.
    static POINT OnScreen(HWND window, int x, int y)
    {
        POINT point { x, y };
        ClientToScreen(window, &point);
        return point;
    }
    // A new press, never the second half of a double tap.
    static void Down(HWND window, int x, int y)
    {
        PlatformTest_AdvanceInputClock(1000);
        POINT p = OnScreen(window, x, y);
        PlatformTest_StylusDown(p.x, p.y);
        PlatformTest_RunUntilIdle();
    }
    static void Move(HWND window, int x, int y)
    {
        POINT p = OnScreen(window, x, y);
        PlatformTest_StylusMove(p.x, p.y);
        PlatformTest_RunUntilIdle();
    }
    static void Up(HWND window, int x, int y)
    {
        POINT p = OnScreen(window, x, y);
        PlatformTest_StylusUp(p.x, p.y);
        PlatformTest_RunUntilIdle();
    }
    static void Tap(HWND window, int x, int y)
    {
        PlatformTest_AdvanceInputClock(1000);
        POINT p = OnScreen(window, x, y);
        PlatformTest_Tap(p.x, p.y);
        PlatformTest_RunUntilIdle();
    }
    static void DoubleTap(HWND window, int x, int y)
    {
        Tap(window, x, y);
        POINT p = OnScreen(window, x, y);
        PlatformTest_Tap(p.x, p.y);
        PlatformTest_RunUntilIdle();
    }
    static void Press(UINT key)
    {
        PlatformTest_KeyPress(key);
        PlatformTest_RunUntilIdle();
    }
    // The key pressed while the modifiers (Shift, Ctrl) are held.
    static void PressWith(const std::vector<UINT>& held, UINT key)
    {
        for (UINT modifier : held)
            PlatformTest_KeyDown(modifier);
        Press(key);
        for (UINT modifier : held)
            PlatformTest_KeyUp(modifier);
        PlatformTest_RunUntilIdle();
    }
    static void Later(DWORD ms) { platform::simulator::AdvanceClock(ms); }

    static COLORREF Pixel(HWND window, int x, int y)
    {
        POINT p = OnScreen(window, x, y);
        return PlatformTest_ScreenPixel(p.x, p.y);
    }

    HostWindow host;
};
