// HWND_BROADCAST and BroadcastSystemMessage reach the top-level windows of another process on the
// same device root; registered message ids agree between the processes.
#include <DeviceTest.h>

#include "kernel/DeviceRoot.h"

#include <windows.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

namespace {

using testdevice::DeviceTest;

std::string flag_path(const char* name)
{
    return platform::RuntimeFolder() + "/" + name;
}

bool wait_for_file(const std::string& path)
{
    for (int i = 0; i < 1000; ++i) {
        if (std::filesystem::exists(path))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// The receiving process: a hidden top-level window that waits for the registered message and
// answers by leaving a file with what arrived.
const testdevice::ChildAction receiver("broadcast-receiver", [] {
    static UINT activate = RegisterWindowMessageW(u"YARVO_ACTIVATE");
    static int received = 0;
    WNDCLASSW cls {};
    cls.lpszClassName = u"BroadcastReceiver";
    cls.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
        if (m == activate && w == 7 && l == 9)
            ++received;
        if (m == WM_SETTINGCHANGE && w == 0xF2)
            ++received;
        return DefWindowProcW(h, m, w, l);
    };
    RegisterClassW(&cls);
    HWND hidden = CreateWindowExW(0, u"BroadcastReceiver", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    if (!hidden)
        return 2;
    std::ofstream(flag_path("receiver-ready")) << "ready";
    SetTimer(hidden, 1, 20000, nullptr); // a bound on the wait
    MSG msg;
    while (received < 2 && GetMessageW(&msg, nullptr, 0, 0)) {
        if (msg.message == WM_TIMER)
            return 3;
        DispatchMessageW(&msg);
    }
    std::ofstream(flag_path("receiver-got")) << received;
    return received == 2 ? 0 : 4;
});

class UserBroadcast : public DeviceTest { };

TEST_F(UserBroadcast, ReachesTheTopLevelWindowsOfAnotherProcess)
{
    int child = testdevice::StartChild("broadcast-receiver");
    ASSERT_GT(child, 0);
    ASSERT_TRUE(wait_for_file(flag_path("receiver-ready")));
    UINT activate = RegisterWindowMessageW(u"YARVO_ACTIVATE");
    EXPECT_TRUE(PostMessageW(HWND_BROADCAST, activate, 7, 9));
    EXPECT_EQ(BroadcastSystemMessage(BSF_POSTMESSAGE, nullptr, WM_SETTINGCHANGE, 0xF2, 0), 1);
    EXPECT_EQ(testdevice::WaitChild(child), 0);
    EXPECT_TRUE(std::filesystem::exists(flag_path("receiver-got")));
}

TEST_F(UserBroadcast, EndedProcessesAreForgotten)
{
    std::string folder = platform::RuntimeFolder() + "/windows";
    std::filesystem::create_directories(folder);
    std::string stale = folder + "/999999";
    std::ofstream(stale) << "999999";
    EXPECT_TRUE(PostMessageW(HWND_BROADCAST, WM_APP, 0, 0));
    EXPECT_FALSE(std::filesystem::exists(stale));
}

}
