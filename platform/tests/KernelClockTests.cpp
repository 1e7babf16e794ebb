// The device clock: one per device root, shared by its processes. Held still, the system time,
// the tick count and every kind of wait stand with it; moved on, they all move together.
#include <DeviceTest.h>

#include <platform/DeviceSimulator.h>
#include <platform_test.h>
#include <windows.h>

#include <sys/wait.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

namespace {

namespace simulator = platform::simulator;
using namespace std::chrono_literals;

const SYSTEMTIME kHeldAt { 2026, 3, 0, 14, 9, 30, 0, 0 };

int64_t ticks_of(const FILETIME& ft)
{
    return static_cast<int64_t>((static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime);
}

int64_t utc_ms()
{
    SYSTEMTIME st;
    GetSystemTime(&st);
    FILETIME ft;
    SystemTimeToFileTime(&st, &ft);
    return ticks_of(ft) / 10000;
}

// True once `done` holds, looking for up to `host` of host time.
bool eventually(const std::function<bool()>& done, std::chrono::milliseconds host = 5000ms)
{
    auto end = std::chrono::steady_clock::now() + host;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

class DeviceClock : public testdevice::DeviceTest {
protected:
    void TearDown() override { simulator::UseHostClock(); }
};

TEST_F(DeviceClock, HeldStandsStillForEveryReaderAndMovesAllTogether)
{
    simulator::SetClock(kHeldAt, false);
    int64_t utc = utc_ms();
    DWORD tick = GetTickCount();
    LARGE_INTEGER counter;
    QueryPerformanceCounter(&counter);
    std::this_thread::sleep_for(30ms);
    EXPECT_EQ(utc_ms(), utc);
    EXPECT_EQ(GetTickCount(), tick);
    LARGE_INTEGER again;
    QueryPerformanceCounter(&again);
    EXPECT_EQ(again.QuadPart, counter.QuadPart);

    simulator::AdvanceClock(1500);
    EXPECT_EQ(utc_ms(), utc + 1500);
    EXPECT_EQ(GetTickCount(), tick + 1500);

    // Let run again, it goes on from where it stood.
    simulator::RunClock();
    std::this_thread::sleep_for(20ms);
    simulator::HoldClock();
    EXPECT_GE(utc_ms() - utc, 1520);
    EXPECT_LT(utc_ms() - utc, 1500 + 5000);
    EXPECT_NEAR(static_cast<int64_t>(GetTickCount() - tick), utc_ms() - utc, 1); // each rounds down on its own
}

TEST_F(DeviceClock, SystemTimeFollowsTheClockAcrossMidnightAndBack)
{
    struct Step {
        const char* what;
        std::function<void()> move;
        SYSTEMTIME expected;
    };
    const Step steps[] = {
        { "held at a leap day's last millisecond", [] { simulator::SetClock({ 2024, 2, 0, 29, 23, 59, 59, 999 }, false); },
          { 2024, 2, 4, 29, 23, 59, 59, 999 } },
        { "moved on into March", [] { simulator::AdvanceClock(1); }, { 2024, 3, 5, 1, 0, 0, 0, 0 } },
        { "set back a day and a half", [] { simulator::SetClock({ 2024, 2, 0, 28, 12, 0, 0, 0 }, false); },
          { 2024, 2, 3, 28, 12, 0, 0, 0 } },
        { "set on past the year's end", [] { simulator::SetClock({ 2024, 12, 0, 31, 23, 59, 59, 999 }, false); },
          { 2024, 12, 2, 31, 23, 59, 59, 999 } },
        { "moved on into the new year", [] { simulator::AdvanceClock(1); }, { 2025, 1, 3, 1, 0, 0, 0, 0 } },
    };
    for (const auto& step : steps) {
        step.move();
        SYSTEMTIME st {};
        GetSystemTime(&st);
        EXPECT_EQ(memcmp(&st, &step.expected, sizeof st), 0)
            << step.what << ": " << st.wYear << "-" << st.wMonth << "-" << st.wDay << " (" << st.wDayOfWeek << ") "
            << st.wHour << ":" << st.wMinute << ":" << st.wSecond << "." << st.wMilliseconds;
        FILETIME read {}, expected {};
        GetCurrentFT(&read);
        SystemTimeToFileTime(&step.expected, &expected);
        EXPECT_EQ(ticks_of(read), ticks_of(expected)) << step.what;
    }
}

// Held where the host's clock stood, the clock is almost surely between two milliseconds: the
// file time reading drops the rest, as the calendar one does.
TEST_F(DeviceClock, FileTimeReadingIsTheSystemTimeInWholeMilliseconds)
{
    simulator::HoldClock();
    SYSTEMTIME st;
    GetSystemTime(&st);
    FILETIME calendar {}, read {};
    ASSERT_TRUE(SystemTimeToFileTime(&st, &calendar));
    GetCurrentFT(&read);
    EXPECT_EQ(ticks_of(read), ticks_of(calendar));
}

// A wait of 1000 ms of device time, run on a thread of its own.
struct Wait {
    const char* name;
    std::function<void()> run;
};

DWORD WINAPI run_wait(LPVOID parameter)
{
    (*static_cast<std::function<void()>*>(parameter))();
    return 0;
}

TEST_F(DeviceClock, WaitsEndWhenTheHeldClockReachesThem)
{
    HANDLE never = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    const Wait waits[] = {
        { "Sleep", [] { Sleep(1000); } },
        { "WaitForSingleObject", [never] { EXPECT_EQ(WaitForSingleObject(never, 1000), static_cast<DWORD>(WAIT_TIMEOUT)); } },
        { "SetTimer",
          [] {
              UINT_PTR id = SetTimer(nullptr, 0, 1000, nullptr);
              MSG msg;
              while (GetMessageW(&msg, nullptr, 0, 0) && !(msg.message == WM_TIMER && msg.wParam == id)) {
              }
              KillTimer(nullptr, id);
          } },
    };
    for (const Wait& w : waits) {
        SCOPED_TRACE(w.name);
        simulator::SetClock(kHeldAt, false);
        std::function<void()> body = w.run;
        HANDLE thread = CreateThread(nullptr, 0, run_wait, &body, 0, nullptr);
        ASSERT_NE(thread, nullptr);
        std::this_thread::sleep_for(100ms);
        simulator::AdvanceClock(999);
        std::this_thread::sleep_for(50ms);
        // The thread's own wait is in device time: ask with no time-out at all.
        EXPECT_EQ(WaitForSingleObject(thread, 0), static_cast<DWORD>(WAIT_TIMEOUT)) << "ended before its time";
        simulator::AdvanceClock(1);
        EXPECT_TRUE(eventually([&] { return WaitForSingleObject(thread, 0) == WAIT_OBJECT_0; })) << "never ended";
        CloseHandle(thread);
    }
    CloseHandle(never);
}

TEST_F(DeviceClock, TimersOfTheTestThreadFireOnlyAsTheClockMoves)
{
    simulator::SetClock(kHeldAt, false);
    static int fired = 0;
    fired = 0;
    UINT_PTR id = SetTimer(nullptr, 0, 250, [](HWND, UINT, UINT_PTR, DWORD) { ++fired; });
    std::this_thread::sleep_for(300ms);
    PlatformTest_RunUntilIdle();
    EXPECT_EQ(fired, 0);
    simulator::AdvanceClock(250);
    PlatformTest_RunUntilIdle();
    EXPECT_EQ(fired, 1);
    simulator::AdvanceClock(500); // a late timer fires once, not once per missed period
    PlatformTest_RunUntilIdle();
    EXPECT_EQ(fired, 2);
    KillTimer(nullptr, id);
}

std::string flag(const char* name)
{
    return testdevice::Root() + "/" + name;
}

// The other process: it sees the held clock, sleeps 5 s of device time (moved on by the parent),
// then moves the clock itself.
const testdevice::ChildAction g_clock_child("device clock", [] {
    if (utc_ms() != [] {
            SYSTEMTIME st = kHeldAt;
            FILETIME ft;
            SystemTimeToFileTime(&st, &ft);
            return static_cast<int64_t>((static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime) / 10000;
        }())
        return 2;
    std::ofstream(flag("child-sleeps")) << "1";
    Sleep(5000);
    simulator::AdvanceClock(250);
    return 0;
});

TEST_F(DeviceClock, IsOneForTheProcessesOfTheRoot)
{
    simulator::SetClock(kHeldAt, false);
    int64_t utc = utc_ms();
    int child = testdevice::StartChild("device clock");
    ASSERT_GT(child, 0);
    ASSERT_TRUE(eventually([] { return std::filesystem::exists(flag("child-sleeps")); }, 20000ms));
    std::this_thread::sleep_for(100ms);
    simulator::AdvanceClock(4999);
    std::this_thread::sleep_for(100ms);
    int status = 0;
    EXPECT_EQ(waitpid(child, &status, WNOHANG), 0) << "the child's sleep ended before its time";
    simulator::AdvanceClock(1);
    EXPECT_EQ(testdevice::WaitChild(child), 0);
    EXPECT_EQ(utc_ms(), utc + 5000 + 250) << "the child moved this process's clock";
}

TEST_F(DeviceClock, AnotherRootHasAClockOfItsOwn)
{
    simulator::SetClock(kHeldAt, false);
    int64_t held = utc_ms();
    std::string other = testdevice::ScratchPath("other-root");
    PlatformTest_SetDeviceRoot(other.c_str());
    SYSTEMTIME st;
    GetSystemTime(&st);
    time_t host = time(nullptr);
    tm utc;
    gmtime_r(&host, &utc);
    EXPECT_EQ(st.wYear, utc.tm_year + 1900) << "a fresh root follows the host";
    PlatformTest_SetDeviceRoot(root.c_str());
    EXPECT_EQ(utc_ms(), held);
}

}
