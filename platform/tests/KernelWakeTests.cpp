// The wake-ups the idle benchmark counts: a blocking call that slept and returned counts once, by
// its kind; one that found its answer at once counts nothing; with the clock held, every wake-up
// of one device time is one instant.
#include <DeviceTest.h>

#include <platform/DeviceSimulator.h>
#include <platform_wake_test.h>
#include <winsock2.h>

#include <windows.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>

#include <unistd.h>

namespace {

using testdevice::DeviceTest;
namespace simulator = platform::simulator;

struct WakeDelta {
    int64_t messages, timers, objects, sockets;
    bool operator==(const WakeDelta&) const = default;
};

std::ostream& operator<<(std::ostream& out, const WakeDelta& d)
{
    return out << "{messages " << d.messages << ", timers " << d.timers << ", objects " << d.objects << ", sockets "
               << d.sockets << "}";
}

PlatformTest_Wakes Wakes()
{
    PlatformTest_Wakes wakes {};
    PlatformTest_GetWakes(&wakes);
    return wakes;
}

WakeDelta Counted(const std::function<void()>& call)
{
    const PlatformTest_Wakes before = Wakes();
    call();
    const PlatformTest_Wakes after = Wakes();
    return { after.messages - before.messages, after.timers - before.timers, after.objects - before.objects,
             after.sockets - before.sockets };
}

// Whether a thread of this process is asleep in the kernel (waiting), as /proc tells.
bool Asleep(pid_t thread)
{
    std::ifstream stat("/proc/self/task/" + std::to_string(thread) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const size_t name_end = text.rfind(')');
    return name_end != std::string::npos && name_end + 2 < text.size() && text[name_end + 2] == 'S';
}

// Runs `release` on another thread once the calling thread has gone to sleep: a loaded machine
// may take longer than any fixed pause to get it there.
class Later {
public:
    explicit Later(std::function<void()> release)
        : m_thread([release, sleeper = gettid()] {
            const auto cap = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            do
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            while (!Asleep(sleeper) && std::chrono::steady_clock::now() < cap);
            release();
        })
    {
    }
    ~Later() { m_thread.join(); }

private:
    std::thread m_thread;
};

class WakeCounts : public DeviceTest { };

TEST_F(WakeCounts, EachBlockingCallThatSleptCountsOnceByItsKind)
{
    HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    const DWORD thread = GetCurrentThreadId();
    MSG msg;
    struct Case {
        const char* name;
        std::function<void()> call;
        WakeDelta expected;
    };
    const Case cases[] = {
        { "an event already set", [&] { SetEvent(event); WaitForSingleObject(event, INFINITE); }, { 0, 0, 0, 0 } },
        { "an event set by another thread",
          [&] {
              Later set([&] { SetEvent(event); });
              WaitForSingleObject(event, INFINITE);
          },
          { 0, 0, 1, 0 } },
        { "a wait that times out", [&] { WaitForSingleObject(event, 5); }, { 0, 0, 1, 0 } },
        { "a zero wait", [&] { WaitForSingleObject(event, 0); }, { 0, 0, 0, 0 } },
        { "Sleep", [&] { Sleep(5); }, { 0, 0, 1, 0 } },
        { "a message already posted",
          [&] {
              PostThreadMessageW(thread, WM_APP, 0, 0);
              GetMessageW(&msg, nullptr, 0, 0);
          },
          { 0, 0, 0, 0 } },
        { "a message posted by another thread",
          [&] {
              Later post([&] { PostThreadMessageW(thread, WM_APP, 0, 0); });
              GetMessageW(&msg, nullptr, 0, 0);
          },
          { 1, 0, 0, 0 } },
        { "a timer",
          [&] {
              const UINT_PTR timer = SetTimer(nullptr, 0, 20, nullptr);
              GetMessageW(&msg, nullptr, 0, 0);
              KillTimer(nullptr, timer);
          },
          { 0, 1, 0, 0 } },
        { "WaitMessage woken by a post",
          [&] {
              Later post([&] { PostThreadMessageW(thread, WM_APP, 0, 0); });
              WaitMessage();
              PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE);
          },
          { 1, 0, 0, 0 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Counted(c.call), c.expected);
    }
    CloseHandle(event);
}

TEST_F(WakeCounts, WakeUpsAtOneHeldDeviceTimeAreOneInstant)
{
    HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    auto wokenBySet = [&] {
        Later set([&] { SetEvent(event); });
        WaitForSingleObject(event, INFINITE);
    };
    simulator::HoldClock();
    const PlatformTest_Wakes before = Wakes();
    wokenBySet();
    wokenBySet();
    EXPECT_EQ(Wakes().instants - before.instants, 1);
    simulator::AdvanceClock(1000);
    wokenBySet();
    EXPECT_EQ(Wakes().instants - before.instants, 2);
    EXPECT_EQ(Wakes().objects - before.objects, 3);
    simulator::RunClock();
    CloseHandle(event);
}

// A socket's select counts its time-out in device time, as every wait does: held with the clock,
// ended by moving it on.
TEST_F(WakeCounts, SelectTimesOutOnTheDeviceClock)
{
    WSADATA data;
    ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &data), 0);
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in a {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ASSERT_EQ(listen(s, 1), 0);
    simulator::HoldClock();
    const PlatformTest_Wakes before = Wakes();
    std::atomic<int> result { -2 };
    std::thread waiter([&] {
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(s, &readable);
        timeval tenSeconds { 10, 0 };
        result = select(0, &readable, nullptr, nullptr, &tenSeconds);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    simulator::AdvanceClock(9000);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(result.load(), -2) << "select ended before its device time was up";
    simulator::AdvanceClock(1000);
    waiter.join();
    EXPECT_EQ(result.load(), 0);
    EXPECT_EQ(Wakes().sockets - before.sockets, 1);
    simulator::RunClock();
    closesocket(s);
    WSACleanup();
}

}
