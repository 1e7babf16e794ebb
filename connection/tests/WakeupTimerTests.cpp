// The wake-up timer on the simulated phone: armings become user notifications on the timer's
// named event, firings reach OnTimer on this thread and re-arm, stops leave nothing behind.
#include "MessagePump.h"

#include "../../common/tests/TestDevice.h"

#include <api/Api.h>
#include <net/WakeupTimer.h>
#include <net/WakeupWindow.h>
#include <platform/DeviceSimulator.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

namespace simulator = platform::simulator;

namespace {

class CountingTimer : public WakeupTimer {
public:
    void OnTimer() override
    {
        ++firings;
        if (then)
            then(*this);
    }
    int firings { 0 };
    std::function<void(CountingTimer&)> then;
};

int64_t Ticks(const SYSTEMTIME& time)
{
    FILETIME ticks {};
    SystemTimeToFileTime(&time, &ticks);
    return static_cast<int64_t>(static_cast<uint64_t>(ticks.dwHighDateTime) << 32 | ticks.dwLowDateTime);
}

class WakeupTimerTest : public testdevice::DeviceTest {
protected:
    void SetUp() override
    {
        DeviceTest::SetUp();
        simulator::Reset();
        // A stopped clock: the armed delays read back exactly, and only the test moves time on.
        SYSTEMTIME start { 2026, 3, 0, 14, 9, 30, 0, 0 };
        simulator::SetClock(start, false);
    }

    void TearDown() override
    {
        simulator::UseHostClock();
        simulator::Reset();
        // The window's font read settings through the library.
        QV_API_Cleanup();
    }

    // Milliseconds until the one pending notification; -1 when none is pending.
    int64_t ArmedIn()
    {
        auto pending = simulator::PendingNotifications();
        EXPECT_LE(pending.size(), 1u);
        if (pending.empty())
            return -1;
        SYSTEMTIME now;
        GetLocalTime(&now);
        return (Ticks(pending[0].local_start) - Ticks(now)) / 10000;
    }

    bool Pump(const std::function<bool()>& condition, int milliseconds = 10000)
    {
        return pump::Until(condition, std::chrono::milliseconds(milliseconds));
    }

    void PumpFor(int milliseconds) { pump::For(std::chrono::milliseconds(milliseconds)); }

    // The device wakes before the end time: the timer's event is set early.
    static void WakeEarly(const WakeupTimer& timer)
    {
        std::u16string eventName = timer.NotificationName().substr(timer.NotificationName().rfind(u'\\') + 1);
        HANDLE event = OpenEventW(EVENT_ALL_ACCESS, FALSE, eventName.c_str());
        ASSERT_NE(event, nullptr);
        SetEvent(event);
        CloseHandle(event);
    }

    // Whether the last power notice holds (1) or releases (0) unattended mode.
    static std::function<bool()> UnattendedModeIs(DWORD data)
    {
        return [data] {
            auto notices = simulator::PowerNotices();
            return !notices.empty() && notices.back().message == PPN_UNATTENDEDMODE && notices.back().data == data;
        };
    }

    // Waits, without handling it, until a waiter has posted its firing.
    bool FiringQueued()
    {
        HWND window = WakeupWindow::Instance().hwnd();
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        MSG message;
        while (!PeekMessageW(&message, window, WakeupWindow::kFired, WakeupWindow::kFired, PM_NOREMOVE)) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2)); // host time: the device clock is held
        }
        return true;
    }
};

TEST_F(WakeupTimerTest, ArmsANotificationOnItsNamedEventAndFiresWhenDue)
{
    CountingTimer timer;
    timer.Start(5000);
    auto pending = simulator::PendingNotifications();
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(u"\\\\.\\Notifications\\NamedEvents\\" + pending[0].event_name, timer.NotificationName());
    EXPECT_EQ(ArmedIn(), 5000);

    simulator::AdvanceClock(4999);
    PumpFor(200);
    EXPECT_EQ(timer.firings, 0);

    simulator::AdvanceClock(1);
    ASSERT_TRUE(Pump([&] { return timer.firings == 1; }));
    // Re-armed with the same interval before OnTimer ran.
    EXPECT_EQ(ArmedIn(), 5000);
    EXPECT_TRUE(timer.Armed());

    simulator::AdvanceClock(5000);
    ASSERT_TRUE(Pump([&] { return timer.firings == 2; }));
}

TEST_F(WakeupTimerTest, StopDisarms)
{
    CountingTimer timer;
    timer.Start(5000);
    timer.Stop();
    EXPECT_FALSE(timer.Armed());
    EXPECT_EQ(ArmedIn(), -1);
    simulator::AdvanceClock(10000);
    PumpFor(300);
    EXPECT_EQ(timer.firings, 0);
}

TEST_F(WakeupTimerTest, OnTimerMayArmOrStopInstead)
{
    const struct {
        const char* name;
        std::function<void(CountingTimer&)> then;
        int64_t armedAfter;
    } cases[] = {
        { "arms anew", [](CountingTimer& t) { t.Start(2000); }, 2000 },
        { "stops", [](CountingTimer& t) { t.Stop(); }, -1 },
    };
    for (const auto& c : cases) {
        CountingTimer timer;
        timer.then = c.then;
        timer.Start(1000);
        simulator::AdvanceClock(1000);
        ASSERT_TRUE(Pump([&] { return timer.firings == 1; })) << c.name;
        EXPECT_EQ(ArmedIn(), c.armedAfter) << c.name;
        EXPECT_EQ(timer.Interval(), c.armedAfter > 0 ? 2000u : 1000u) << c.name;
    }
}

TEST_F(WakeupTimerTest, ArmingAgainMovesTheEndTime)
{
    const struct {
        const char* name;
        uint32_t moveTo;
    } cases[] = { { "later", 8000 }, { "earlier", 2000 } };
    for (const auto& c : cases) {
        CountingTimer timer;
        timer.Start(5000);
        simulator::AdvanceClock(1000);
        timer.Start(c.moveTo);
        EXPECT_EQ(ArmedIn(), c.moveTo) << c.name;
        simulator::AdvanceClock(c.moveTo - 1);
        PumpFor(200);
        EXPECT_EQ(timer.firings, 0) << c.name;
        simulator::AdvanceClock(1);
        ASSERT_TRUE(Pump([&] { return timer.firings == 1; })) << c.name;
        EXPECT_EQ(ArmedIn(), c.moveTo) << c.name;
        // The first end time has no notification left to fire.
        simulator::AdvanceClock(4000);
        PumpFor(200);
        EXPECT_EQ(timer.firings, c.moveTo <= 4000 ? 2 : 1) << c.name;
    }
}

// A stop right after a move must reach the waiter even as it takes the move (a hang otherwise).
TEST_F(WakeupTimerTest, AStopRightAfterAMoveEndsTheWaiter)
{
    CountingTimer timer;
    for (int i = 0; i < 2000; ++i) {
        timer.Start(5000);
        timer.Start(6000);
        timer.Stop();
    }
    EXPECT_FALSE(timer.Armed());
    EXPECT_EQ(ArmedIn(), -1);
}

TEST_F(WakeupTimerTest, ArmingAgainDuringAnEarlyWakeLetsThePhoneSleep)
{
    CountingTimer timer;
    timer.Start(12000);
    ASSERT_NO_FATAL_FAILURE(WakeEarly(timer));
    ASSERT_TRUE(Pump(UnattendedModeIs(1)));
    timer.Start(30000);
    ASSERT_TRUE(Pump(UnattendedModeIs(0)));
    EXPECT_EQ(ArmedIn(), 30000);
    simulator::AdvanceClock(29999);
    PumpFor(200);
    EXPECT_EQ(timer.firings, 0);
    simulator::AdvanceClock(1);
    ASSERT_TRUE(Pump([&] { return timer.firings == 1; }));
    // Only the early wake held the phone awake.
    EXPECT_EQ(simulator::PowerNotices().size(), 2u);
}

TEST_F(WakeupTimerTest, AFiringQueuedBeforeAStopIsDropped)
{
    CountingTimer timer;
    timer.Start(1000);
    simulator::AdvanceClock(1000);
    ASSERT_TRUE(FiringQueued());
    timer.Stop();
    // The new waiter may get the old one's handle value; the old firing must not pass for it.
    timer.Start(60000);
    PumpFor(300);
    EXPECT_EQ(timer.firings, 0);
    EXPECT_EQ(ArmedIn(), 60000);
}

TEST_F(WakeupTimerTest, AFiringQueuedForADestroyedTimerIsDropped)
{
    auto timer = std::make_unique<CountingTimer>();
    timer->Start(1000);
    simulator::AdvanceClock(1000);
    ASSERT_TRUE(FiringQueued());
    timer.reset();
    PumpFor(300);
    EXPECT_EQ(ArmedIn(), -1);
}

TEST_F(WakeupTimerTest, AnEarlyWakeHoldsUnattendedModeUntilTheEndTime)
{
    CountingTimer timer;
    timer.Start(12000);
    // The device wakes 12 s early.
    ASSERT_NO_FATAL_FAILURE(WakeEarly(timer));
    ASSERT_TRUE(Pump(UnattendedModeIs(1)));
    EXPECT_GE(simulator::IdleTimerResets(), 1);
    PumpFor(200);
    EXPECT_EQ(timer.firings, 0);

    simulator::AdvanceClock(12000);
    ASSERT_TRUE(Pump([&] { return timer.firings == 1; }));
    ASSERT_TRUE(Pump(UnattendedModeIs(0)));
    EXPECT_EQ(simulator::PowerNotices().size(), 2u);
}

}
