// HWND_BROADCAST and BroadcastSystemMessage reach the top-level windows of another process on the
// same device root; registered message ids agree between the processes; window handles are unique
// on the device, and a process invalidates and posts to another's windows.
#include <DeviceTest.h>

#include "kernel/DeviceRoot.h"

#include <windows.h>

#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>
#include <vector>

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

// Windows that count their paints and what was posted to them.
int g_paints = 0;
int g_posted = 0;

HWND painted_window()
{
    WNDCLASSW cls {};
    cls.lpszClassName = u"PaintCounter";
    cls.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
        if (m == WM_PAINT) {
            PAINTSTRUCT ps;
            BeginPaint(h, &ps);
            EndPaint(h, &ps);
            ++g_paints;
            return 0;
        }
        if (m == WM_APP + 1 && w == 42)
            ++g_posted;
        return DefWindowProcW(h, m, w, l);
    };
    RegisterClassW(&cls);
    return CreateWindowExW(0, u"PaintCounter", u"", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
}

// Pumps this thread's messages until the condition holds; false after 10 s.
bool pump_until(const std::function<bool()>& condition)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&msg);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

uint32_t read_handle(const char* name)
{
    uint32_t value = 0;
    std::ifstream(flag_path(name)) >> value;
    return value;
}

HWND as_hwnd(uint32_t value)
{
    return reinterpret_cast<HWND>(static_cast<uintptr_t>(value));
}

// The other process: its window invalidates the parent's, then waits to be painted again and
// posted to by the parent.
const testdevice::ChildAction neighbour("window-neighbour", [] {
    HWND mine = painted_window();
    if (!mine || !pump_until([] { return g_paints == 1; }))
        return 2;
    if (!InvalidateRect(as_hwnd(read_handle("parent-window")), nullptr, TRUE))
        return 3;
    std::ofstream(flag_path("child-window")) << static_cast<uint32_t>(reinterpret_cast<uintptr_t>(mine));
    return pump_until([] { return g_paints == 2 && g_posted == 1; }) ? 0 : 4;
});

const testdevice::ChildAction ends_at_once("ends-at-once", [] { return 0; });

TEST_F(UserBroadcast, WindowHandlesTakeASlotNoLiveProcessHolds)
{
    // Every slot of the device's table held by a live process but one left by an ended process;
    // the slot this process id would have picked is taken too.
    int ended = testdevice::StartChild("ends-at-once");
    ASSERT_GT(ended, 0);
    ASSERT_EQ(testdevice::WaitChild(ended), 0);
    const int32_t live = getppid();
    std::vector<int32_t> slots(2047, live);
    const size_t left = (static_cast<uint32_t>(getpid()) % 2047 + 5) % 2047;
    slots[left] = ended;
    std::string folder = platform::RuntimeFolder() + "/windows";
    std::filesystem::create_directories(folder);
    std::ofstream(folder + "/slots", std::ios::binary)
        .write(reinterpret_cast<const char*>(slots.data()), static_cast<std::streamsize>(slots.size() * sizeof(int32_t)));

    HWND window = painted_window();
    ASSERT_NE(window, nullptr);
    uintptr_t handle = reinterpret_cast<uintptr_t>(window);
    EXPECT_EQ(handle >> 20, left + 1);
    EXPECT_EQ(handle & 1, 0u);
    EXPECT_LT(handle, uintptr_t(1) << 32);
    DestroyWindow(window);
}

TEST_F(UserBroadcast, ProcessesInvalidateAndPostToEachOthersWindows)
{
    g_paints = 0;
    HWND mine = painted_window();
    ASSERT_NE(mine, nullptr);
    ASSERT_TRUE(pump_until([] { return g_paints == 1; }));
    std::ofstream(flag_path("parent-window")) << static_cast<uint32_t>(reinterpret_cast<uintptr_t>(mine));
    int child = testdevice::StartChild("window-neighbour");
    ASSERT_GT(child, 0);

    // The other process's invalidation paints this window.
    ASSERT_TRUE(wait_for_file(flag_path("child-window")));
    EXPECT_TRUE(pump_until([] { return g_paints == 2; }));
    HWND theirs = as_hwnd(read_handle("child-window"));
    EXPECT_NE(reinterpret_cast<uintptr_t>(theirs) >> 20, reinterpret_cast<uintptr_t>(mine) >> 20) << "handles unique on the device";

    // And this one's paints and posts reach the other.
    RECT part { 10, 10, 20, 20 };
    EXPECT_TRUE(InvalidateRect(theirs, &part, TRUE));
    EXPECT_TRUE(PostMessageW(theirs, WM_APP + 1, 42, 0));
    EXPECT_EQ(testdevice::WaitChild(child), 0);

    // Its process has ended: the handle reaches nothing.
    EXPECT_FALSE(InvalidateRect(theirs, nullptr, TRUE));
    EXPECT_FALSE(PostMessageW(theirs, WM_APP + 1, 42, 0));
    DestroyWindow(mine);
}

}
