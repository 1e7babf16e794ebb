#include "ToolkitTest.h"

#include <toolkit/Timer.h>

#include <platform/DeviceSimulator.h>

#include <algorithm>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

class RecordingTimer : public Timer {
public:
    RecordingTimer(std::string name, std::vector<std::string>& log)
        : m_name(std::move(name))
        , m_log(log)
    {
    }
    void OnTimer() override { m_log.push_back(m_name); }

private:
    std::string m_name;
    std::vector<std::string>& m_log;
};

class TimerTest : public ToolkitTest {
protected:
    TimerTest()
    {
        SYSTEMTIME start {};
        start.wYear = 2009;
        start.wMonth = 6;
        start.wDay = 1;
        platform::simulator::SetClock(start, false);
    }
    ~TimerTest() override { platform::simulator::UseHostClock(); }

    void TearDown() override
    {
        delete TimerHost::Existing();
        ToolkitTest::TearDown();
    }

    // Runs the thread's messages until the condition holds, moving the held device clock on a
    // little each round, so timers come due whether they count device time or the host's.
    static bool RunUntil(const std::function<bool()>& condition)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!condition()) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            platform::simulator::AdvanceClock(5);
            MSG message;
            while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
                DispatchMessageW(&message);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }

    size_t Count(const std::string& name) const { return static_cast<size_t>(std::count(log.begin(), log.end(), name)); }

    std::vector<std::string> log;
};

TEST_F(TimerTest, TheHostIsOneHiddenWindowMadeOnFirstUse)
{
    EXPECT_EQ(TimerHost::Existing(), nullptr);
    TimerHost& host = TimerHost::Instance();
    EXPECT_EQ(&TimerHost::Instance(), &host);
    EXPECT_EQ(TimerHost::Existing(), &host);
    EXPECT_FALSE(IsWindowVisible(host.hwnd()));
    EXPECT_EQ(GetParent(host.hwnd()), nullptr);
    delete &host;
    EXPECT_EQ(TimerHost::Existing(), nullptr) << "a destroyed host is made again on next use";

    // Stopping, as every timer's destructor does, makes none: teardown after the host went
    // must not make a window again.
    {
        RecordingTimer idle("idle", log);
        idle.StopTimer();
    }
    EXPECT_EQ(TimerHost::Existing(), nullptr);
}

TEST_F(TimerTest, TwoTimersFireIndependentlyAndADeletedOneNeverFires)
{
    RecordingTimer fast("fast", log);
    RecordingTimer slow("slow", log);
    auto doomed = std::make_unique<RecordingTimer>("doomed", log);
    fast.StartTimer(15);
    slow.StartTimer(600000);
    doomed->StartTimer(15);
    doomed.reset();
    ASSERT_TRUE(RunUntil([&] { return Count("fast") >= 3; }));
    EXPECT_EQ(Count("slow"), 0u) << "each timer keeps its own period";

    // The other way round: the slow one sped up, the fast one stopped.
    fast.StopTimer();
    slow.StartTimer(15);
    log.clear();
    ASSERT_TRUE(RunUntil([&] { return Count("slow") >= 3; }));
    EXPECT_EQ(Count("fast"), 0u);
    EXPECT_EQ(Count("doomed"), 0u);
}

TEST_F(TimerTest, ATimerDeletedByAnotherInTheSameTurnDoesNotFire)
{
    // A firing that deletes a second timer whose period is also up.
    auto victim = std::make_unique<RecordingTimer>("victim", log);
    struct Killer : Timer {
        std::unique_ptr<RecordingTimer>* target;
        std::vector<std::string>* log;
        void OnTimer() override
        {
            log->push_back("killer");
            target->reset();
            StopTimer();
        }
    } killer;
    killer.target = &victim;
    killer.log = &log;
    killer.StartTimer(10);
    victim->StartTimer(10);
    ASSERT_TRUE(RunUntil([&] { return Count("killer") == 1 && !victim; }));
    const size_t before = Count("victim");
    RecordingTimer witness("witness", log);
    witness.StartTimer(10);
    ASSERT_TRUE(RunUntil([&] { return Count("witness") >= 3; }));
    EXPECT_EQ(Count("victim"), before);
    EXPECT_EQ(Count("killer"), 1u);
}

}
