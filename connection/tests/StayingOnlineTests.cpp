// Staying online against the development server: pings and their deadlines, a dead connection
// noticed, the reconnect back-off, and resuming a dropped session. The phone's clock is stopped
// so that the armed delays read back exactly and only the test moves time on.
#include "EventCounter.h"
#include "NativeServiceFunctions.h"
#include "ServerFixture.h"

#include <net/SocketNotifyWindow.h>
#include <platform/DeviceSimulator.h>
#include <platform_fault_test.h>
#include <winsock2.h>

#include <functional>
#include <optional>
#include <utility>

using servertest::SessionTest;

namespace simulator = platform::simulator;

namespace {

struct Ping {
    uint64_t ps { 0 };
    std::optional<int32_t> interval;
};

int64_t Ticks(const SYSTEMTIME& time)
{
    FILETIME ticks {};
    SystemTimeToFileTime(&time, &ticks);
    return static_cast<int64_t>(static_cast<uint64_t>(ticks.dwHighDateTime) << 32 | ticks.dwLowDateTime);
}

// A header's value in the server's JSON form of a packet's headers: "name": "value".
std::optional<std::string> HeaderValue(const std::string& headers, const std::string& name)
{
    std::string key = "\"" + name + "\": \"";
    size_t at = headers.find(key);
    if (at == std::string::npos)
        return std::nullopt;
    at += key.size();
    return headers.substr(at, headers.find('"', at) - at);
}


class StayingOnline : public SessionTest {
protected:
    void TearDown() override
    {
        if (m_holdBoxTimer)
            KillTimer(nullptr, m_holdBoxTimer);
        s_boxHolder = nullptr;
        PlatformTest_FailCalls("send", 0, 0, 0);
        // The clock runs again first: the socket's reader ends between its pauses.
        simulator::UseHostClock();
        SessionTest::TearDown();
        simulator::Reset();
    }

    // The next message box stays open until the connection's close has reached the session (the
    // state reads `closed`); `whileOpen` runs once, when it shows. The phone's clock runs while
    // the box waits, so the socket's reader takes the close, and is held again as the box is
    // answered, so that nothing armed meanwhile fires before the test looks at it.
    void HoldTheNextBoxUntilClosed(int32_t closed, std::function<void()> whileOpen = {})
    {
        answerBoxes = false;
        passTimeWhenIdle = false;
        simulator::RunClock();
        m_closedState = closed;
        m_whileBoxOpen = std::move(whileOpen);
        s_boxHolder = this;
        m_holdBoxTimer = SetTimer(nullptr, 0, 20, &StayingOnline::HoldBox);
    }
    size_t boxesAnsweredClosed { 0 };

    // The session's answer to the server's answer to its next "LOGON" fails to go: the one send
    // after that "LOGON" (each fits one send call).
    void FailTheAnswerToTheNextLogon()
    {
        m_statesBefore = states.size();
        PlatformTest_FailCalls("send", 1, 1, WSAENOBUFS);
    }
    // Waits until that loss is taken; where the states after that "LOGON" begin.
    size_t AfterTheLogonLost()
    {
        size_t loggingIn = 0;
        EXPECT_TRUE(PumpUntil([&] {
            auto logon = std::find(states.begin() + std::ptrdiff_t(m_statesBefore), states.end(), 40);
            loggingIn = size_t(logon - states.begin()) + 1;
            return logon != states.end() && states.back() == 130;
        }));
        PumpFor(300);
        return loggingIn;
    }
    // From any connection, signed in or not.
    size_t LogonsReceived()
    {
        const std::string answer = Control(R"({"cmd": "received", "command": "LOGON"})");
        size_t count = 0;
        for (size_t at = answer.find("\"index\""); at != std::string::npos; at = answer.find("\"index\"", at + 1))
            ++count;
        return count;
    }

    // Device time then moves only as the test moves it, and in small steps while pumping for
    // the server (see PumpUntil).
    void StopClock()
    {
        SYSTEMTIME now;
        GetSystemTime(&now);
        simulator::SetClock(now, false);
        passTimeWhenIdle = true;
    }

    // The delay the session's timer was armed with, in milliseconds; -1 when it is not armed.
    int64_t ArmedIn()
    {
        auto pending = simulator::PendingNotifications();
        if (pending.size() != 1)
            return -1;
        return (Ticks(pending[0].local_start) - Ticks(pending[0].local_set)) / 10000;
    }

    // Milliseconds from now until the timer fires; -1 when it is not armed.
    int64_t DueIn()
    {
        auto pending = simulator::PendingNotifications();
        if (pending.size() != 1)
            return -1;
        SYSTEMTIME now;
        GetLocalTime(&now);
        return (Ticks(pending[0].local_start) - Ticks(now)) / 10000;
    }

    // When the timer fires (local time, 100 ns); 0 when it is not armed.
    int64_t DueAt()
    {
        auto pending = simulator::PendingNotifications();
        return pending.size() == 1 ? Ticks(pending[0].local_start) : 0;
    }

    bool WaitUntilArmedIn(int64_t milliseconds)
    {
        return PumpUntil([&] { return ArmedIn() == milliseconds; }, 10);
    }

    // Moves the clock on to the timer's end.
    void RunTimerOut()
    {
        int64_t left = DueIn();
        ASSERT_GT(left, 0);
        simulator::AdvanceClock(static_cast<DWORD>(left));
    }

    // Signs in with `refusing` first on the list: the loss there waits the first back-off, and
    // the next entry takes the sign-in.
    void SignInPastARefusingServer(int refusing)
    {
        UseServers({ refusing, ports[0] });
        WriteCredentials(user.c_str(), user.c_str());
        QV_SetSettingLong("Connection/NoAutoDial", 1);
        StopClock();
        LoadAndStart();
        ASSERT_TRUE(PumpUntil([&] { return QV_GetVariantLong(kVariantConnectionState) == 130 && ArmedIn() == 5000; }, 20));
        RunTimerOut();
        ASSERT_TRUE(WaitForState(100));
    }

    std::vector<Ping> PingsReceived()
    {
        std::string answer = Control(R"({"cmd": "received", "user": ")" + user + R"(", "command": "P"})");
        std::vector<Ping> pings;
        const std::string opening = "\"headers\": {";
        for (size_t at = answer.find(opening); at != std::string::npos; at = answer.find(opening, at + 1)) {
            std::string block = answer.substr(at + opening.size(), answer.find('}', at) - at - opening.size());
            Ping ping;
            if (auto ps = HeaderValue(block, "ps"))
                ping.ps = std::stoull(*ps);
            if (auto interval = HeaderValue(block, "i"))
                ping.interval = std::stoi(*interval);
            pings.push_back(ping);
        }
        return pings;
    }

    size_t Received(const std::string& command)
    {
        std::string answer =
            Control(R"({"cmd": "received", "user": ")" + user + R"(", "command": ")" + command + R"("})");
        size_t count = 0;
        for (size_t at = answer.find("\"index\""); at != std::string::npos; at = answer.find("\"index\"", at + 1))
            ++count;
        return count;
    }

    // Signs in on a stopped clock and waits until the server's "P" after the sign-in has armed the
    // next ping.
    void SignIn(const std::vector<std::string>& serverOptions = {})
    {
        StartServer(serverOptions);
        std::vector<int> servers = ports;
        servers.insert(servers.end(), spareServers.begin(), spareServers.end());
        UseServers(servers);
        WriteCredentials(user.c_str(), user.c_str());
        StopClock();
        LoadAndStart();
        ASSERT_TRUE(WaitForState(100));
        ASSERT_TRUE(WaitUntilArmedIn(30000));
    }

    // Lets the timer run out round after round; each ping's "I" (none without power saving) is
    // the wait before the next one.
    void ExpectPingRounds(int32_t powerSave, const std::vector<std::optional<int32_t>>& intervals)
    {
        QV_SetSettingLong("advanced.powersave", powerSave);
        SignIn();
        size_t signedIn = states.size();
        for (size_t round = 0; round < intervals.size(); ++round) {
            RunTimerOut();
            ASSERT_TRUE(PumpUntil([&] { return PingsReceived().size() == round + 1; }, 10)) << "round " << round;
            // The server's answer arms the next ping.
            ASSERT_TRUE(WaitUntilArmedIn(int64_t(intervals[round].value_or(30)) * 1000)) << "round " << round;
        }
        std::vector<Ping> pings = PingsReceived();
        ASSERT_EQ(pings.size(), intervals.size());
        for (size_t i = 0; i < pings.size(); ++i) {
            EXPECT_EQ(pings[i].interval, intervals[i]) << "ping " << i;
            if (i > 0) {
                EXPECT_GT(pings[i].ps, pings[i - 1].ps) << "each ping counts the answer to the one before";
            }
        }
        EXPECT_EQ(states.size(), signedIn) << "the session stayed online";
    }

    // The waits armed after each of `rounds` refused connections in a row. (A server that takes
    // the connection and closes it starts the sequence again: it did connect.)
    std::vector<int64_t> ReconnectWaits(int32_t powerSave, size_t rounds)
    {
        // Nothing listens there: every attempt fails to connect.
        m_needsServer = false;
        UseServers({ hostsockets::FreePort() });
        WriteCredentials(user.c_str(), user.c_str());
        QV_SetSettingLong("Connection/NoAutoDial", 1);
        QV_SetSettingLong("advanced.powersave", powerSave);
        StopClock();
        LoadAndStart();
        std::vector<int64_t> waits;
        auto losses = [&] { return size_t(std::count(states.begin(), states.end(), 130)); };
        for (size_t round = 0; round < rounds; ++round) {
            if (!PumpUntil([&] { return losses() == round + 1 && ArmedIn() > 0; }, 20)) {
                std::string seen;
                for (int32_t state : states)
                    seen += std::to_string(state) + " ";
                ADD_FAILURE() << "round " << round << ": states " << seen << "armed " << ArmedIn();
                break;
            }
            waits.push_back(ArmedIn());
            // The attempt that follows may fail and wait again within one round of pumping, so
            // the next round counts losses rather than looking for a state other than waiting.
            simulator::AdvanceClock(static_cast<DWORD>(DueIn()));
        }
        return waits;
    }

    std::vector<int32_t> StatesSince(size_t first) const
    {
        return std::vector<int32_t>(states.begin() + static_cast<std::ptrdiff_t>(first), states.end());
    }

    // An account with no messages waiting: nothing but the "P" follows its sign-in.
    std::string user { "bob" };
    // Entries of the server list after the server's own.
    std::vector<int> spareServers;

private:
    size_t m_statesBefore { 0 };
    static void CALLBACK HoldBox(HWND, UINT, UINT_PTR, DWORD)
    {
        StayingOnline* self = s_boxHolder;
        if (!self || !platform_test::MessageBoxWindow())
            return;
        if (auto whileOpen = std::exchange(self->m_whileBoxOpen, nullptr))
            whileOpen();
        if (QV_GetVariantLong(kVariantConnectionState) != self->m_closedState)
            return;
        simulator::HoldClock();
        self->passTimeWhenIdle = true;
        ++self->boxesAnsweredClosed;
        platform_test::AnswerMessageBox(IDOK);
    }

    static inline StayingOnline* s_boxHolder = nullptr;
    UINT_PTR m_holdBoxTimer { 0 };
    int32_t m_closedState { 0 };
    std::function<void()> m_whileBoxOpen;
};

TEST_F(StayingOnline, PingsWithPowerSavingAnnounceAGrowingInterval)
{
    // Pings at 30, 60, 90, 120 and 160 s of connection age: a third of the age, at least 30.
    ExpectPingRounds(1, { 30, 30, 30, 40, 53 });
}

TEST_F(StayingOnline, PingsWithoutPowerSavingCarryNoInterval)
{
    ExpectPingRounds(0, { std::nullopt, std::nullopt, std::nullopt });
}

TEST_F(StayingOnline, APacketBetweenPingsDoesNotStopThem)
{
    SignIn();
    size_t signedIn = states.size();
    // An unknown command re-arms for the interval and 30 s, and the ping still goes out.
    Control(R"({"cmd": "push", "user": ")" + user + R"(", "command": "NOOP"})");
    ASSERT_TRUE(WaitUntilArmedIn(60000));
    RunTimerOut();
    ASSERT_TRUE(PumpUntil([&] { return PingsReceived().size() == 1; }, 10));
    ASSERT_TRUE(WaitUntilArmedIn(30000));
    EXPECT_EQ(states.size(), signedIn);
}

TEST_F(StayingOnline, ThePocketPCStaysAwakeWhileTheSessionIsNotOffline)
{
    // The device keeps every notice of the process: only this test's own are looked at.
    const size_t earlier = simulator::PowerNotices().size();
    SignIn();
    auto unattended = [earlier] {
        std::vector<DWORD> held;
        const std::vector<simulator::PowerNotice> notices = simulator::PowerNotices();
        for (size_t i = earlier; i < notices.size(); ++i) {
            if (notices[i].message == PPN_UNATTENDEDMODE)
                held.push_back(notices[i].data);
        }
        return held;
    };
    // Held once from the first state on, whatever the states that follow.
    EXPECT_EQ(unattended(), (std::vector<DWORD> { 1 }));
    EXPECT_GE(simulator::IdleTimerResets(), int(states.size()));
    Control(R"({"cmd": "drop", "user": ")" + user + R"("})");
    ASSERT_TRUE(WaitForState(130));
    // Let go at 0, held again while waiting to reconnect.
    EXPECT_EQ(unattended(), (std::vector<DWORD> { 1, 0, 1 }));
    simulator::RunClock(); // stopping waits for the socket's reader, which pauses in device time
    QV_PluginStopAll();
    EXPECT_EQ(unattended().back(), 0u);
}

TEST_F(StayingOnline, AMessageBringsAPingFiveSecondsAfterIt)
{
    SignIn();
    auto inject = [&](const char* text) {
        Control(R"({"cmd": "inject_message", "from": "alice", "to": ")" + user + R"(", "text": ")" + text + R"("})");
    };
    EventCounter arrivals(kEventMessagesNew);
    inject("first");
    ASSERT_TRUE(PumpUntil([&] { return arrivals.count == 1; }));
    EXPECT_EQ(ArmedIn(), 5000);
    // A second message 2 s later does not move the ping.
    int64_t due = DueAt();
    simulator::AdvanceClock(2000);
    inject("second");
    ASSERT_TRUE(PumpUntil([&] { return arrivals.count == 2; }));
    EXPECT_EQ(DueAt(), due);
    RunTimerOut();
    ASSERT_TRUE(PumpUntil([&] { return PingsReceived().size() == 1; }, 10));
    // Power saving measures the connection's age from the last message.
    EXPECT_EQ(PingsReceived()[0].interval, 30);
}

TEST_F(StayingOnline, ASilentServerIsNoticedAndLeft)
{
    SignIn({ "--no-ping-answer" });
    size_t signedIn = states.size();
    RunTimerOut();
    ASSERT_TRUE(PumpUntil([&] { return PingsReceived().size() == 1; }, 10));
    // No answer: the silence check closes the connection after the interval and 30 s.
    ASSERT_TRUE(WaitUntilArmedIn(60000));
    simulator::AdvanceClock(static_cast<DWORD>(DueIn() - 1));
    PumpFor(300);
    EXPECT_EQ(QV_GetVariantLong(kVariantConnectionState), 100);
    simulator::AdvanceClock(1);
    ASSERT_TRUE(WaitForState(130, 10));
    EXPECT_EQ(StatesSince(signedIn), (std::vector<int32_t> { 0, 130 }));
    ASSERT_TRUE(WaitUntilArmedIn(5000));
    RunTimerOut();
    ASSERT_TRUE(WaitForState(100, 20));
    std::vector<int32_t> after = StatesSince(signedIn);
    ASSERT_GE(after.size(), 5u);
    EXPECT_EQ(std::vector<int32_t>(after.begin(), after.begin() + 5), (std::vector<int32_t> { 0, 130, 10, 30, 40 }));
}

TEST_F(StayingOnline, AServerThatNeverAnswersIsLeftAfterTheSilenceCheck)
{
    hostsockets::Peer mute;
    UseServers({ mute.port });
    WriteCredentials(user.c_str(), user.c_str());
    QV_SetSettingLong("Connection/NoAutoDial", 1);
    m_needsServer = false;
    StopClock();
    LoadAndStart();
    ASSERT_TRUE(WaitForState(40));
    // No packet for the ping interval and 30 s more: the connection is closed and retried.
    ASSERT_TRUE(WaitUntilArmedIn(30000));
    RunTimerOut();
    ASSERT_TRUE(WaitUntilArmedIn(30000));
    PumpFor(200);
    EXPECT_EQ(QV_GetVariantLong(kVariantConnectionState), 40);
    RunTimerOut();
    ASSERT_TRUE(WaitForState(130));
    EXPECT_EQ(states, (std::vector<int32_t> { 30, 40, 0, 130 }));
}

TEST_F(StayingOnline, ReconnectsWithAGrowingBackoffWithPowerSaving)
{
    EXPECT_EQ(ReconnectWaits(1, 5), (std::vector<int64_t> { 5000, 10000, 20000, 30000, 30000 }));
}

TEST_F(StayingOnline, ReconnectsEveryFiveSecondsWithoutPowerSaving)
{
    EXPECT_EQ(ReconnectWaits(0, 3), (std::vector<int64_t> { 5000, 5000, 5000 }));
}

TEST_F(StayingOnline, ASuccessfulConnectStartsTheBackoffAgain)
{
    StartServer({ "--dead-port", "0" });
    // The refused server first: the loss moves on to the next one.
    ASSERT_NO_FATAL_FAILURE(SignInPastARefusingServer(deadPorts[0]));
    Control(R"({"cmd": "drop", "user": ")" + user + R"("})");
    ASSERT_TRUE(WaitForState(130));
    EXPECT_TRUE(WaitUntilArmedIn(5000));
}

TEST_F(StayingOnline, ADroppedSessionIsResumedWithoutSigningInAgain)
{
    // Nothing listens on the next entry: while the session can be resumed, the same server is
    // tried again.
    spareServers = { hostsockets::FreePort() };
    SignIn();
    EventCounter endings(kEventSessionEnded);
    size_t signedIn = states.size();
    Control(R"({"cmd": "drop", "user": ")" + user + R"("})");
    ASSERT_TRUE(WaitForState(130));
    ASSERT_TRUE(WaitUntilArmedIn(5000));
    RunTimerOut();
    ASSERT_TRUE(WaitForState(100));
    // No profile synchronisation (50, 60, 70): the server kept the session.
    EXPECT_EQ(StatesSince(signedIn), (std::vector<int32_t> { 0, 130, 10, 30, 40, 140, 100 }));
    EXPECT_EQ(endings.count, 0);
    std::string logons = Control(R"({"cmd": "received", "command": "LOGON"})");
    EXPECT_NE(logons.find("\"sub-id\": \"1003\""), std::string::npos) << logons;
    // The server's "P" after the resume schedules the pings again.
    EXPECT_TRUE(WaitUntilArmedIn(30000));
}

// A close that comes while a handler holds a packet ends that connection once: one step of the
// back-off, one step along the server list, one end of the session.
TEST_F(StayingOnline, AnAnswerThatCannotBeSentEndsTheConnectionOnce)
{
    // Nothing listens on the second entry: the attempt after the loss goes there, one step on.
    spareServers = { hostsockets::FreePort() };
    StartServer();
    UseServers({ ports[0], spareServers[0] });
    WriteCredentials(user.c_str(), user.c_str());
    StopClock();
    EventCounter endings(kEventSessionEnded);
    FailTheAnswerToTheNextLogon();
    LoadAndStart();
    const size_t loggingIn = AfterTheLogonLost();
    EXPECT_EQ(StatesSince(loggingIn), (std::vector<int32_t> { 0, 130 }));
    EXPECT_EQ(endings.count, 1);
    EXPECT_EQ(ArmedIn(), 5000);

    RunTimerOut();
    auto losses = [&] {
        const std::vector<int32_t> since = StatesSince(loggingIn);
        return std::count(since.begin(), since.end(), 130);
    };
    ASSERT_TRUE(PumpUntil([&] { return losses() == 2; }));
    EXPECT_EQ(LogonsReceived(), 1u) << "the attempt after the loss went to the next entry";
}

// The resume's answer fails to go: the session waits to resume again rather than stay announced
// as resuming on a connection that is gone.
TEST_F(StayingOnline, AResumeThatCannotBeSentWaitsToResumeAgain)
{
    SignIn();
    EventCounter endings(kEventSessionEnded);
    Control(R"({"cmd": "drop", "user": ")" + user + R"("})");
    ASSERT_TRUE(WaitForState(130));
    FailTheAnswerToTheNextLogon();
    RunTimerOut();
    const size_t loggingIn = AfterTheLogonLost();
    EXPECT_EQ(StatesSince(loggingIn), (std::vector<int32_t> { 0, 130 }));
    EXPECT_EQ(ArmedIn(), 5000);
    RunTimerOut();
    ASSERT_TRUE(WaitForState(100));
    EXPECT_EQ(endings.count, 0) << "the session was resumed";
}

enum class Box { Throttle, LogonFailed, ProxyRefused };

struct BoxCase {
    const char* name;
    Box box;
    // The state the close leaves, and the states from the box's packet on.
    int32_t closed;
    std::vector<int32_t> states;
    int endings;
    // The reconnect armed; -1 for none.
    int64_t armed;
    friend void PrintTo(const BoxCase& c, std::ostream* out) { *out << c.name; }
};

class ClosedUnderABox : public StayingOnline, public testing::WithParamInterface<BoxCase> { };

TEST_P(ClosedUnderABox, APeerThatGoesWhileTheBoxIsOpenEndsTheConnectionOnce)
{
    const BoxCase& c = GetParam();
    if (c.box == Box::ProxyRefused) {
        // The server stands in for the proxy, and refuses the tunnel.
        StartServer();
        Control(R"({"cmd": "faults", "proxy_status": 403})");
        QV_SetSettingLong("Connection/Proxy/Type", 1);
        QV_SetSettingString("Connection/Proxy/Host", "127.0.0.1");
        QV_SetSettingLong("Connection/Proxy/Port", ports[0]);
        WriteCredentials(user.c_str(), user.c_str());
    } else
        SignIn();
    EventCounter endings(kEventSessionEnded);
    const size_t before = states.size();
    if (c.box == Box::Throttle) {
        QV_SetVariantLong(kVariantPrivileges, kPrivilegeTester);
        HoldTheNextBoxUntilClosed(c.closed, [&] { Control(R"({"cmd": "drop", "user": ")" + user + R"("})"); });
        Control(R"({"cmd": "throttle", "user": ")" + user + R"(", "duration": 11})");
    } else if (c.box == Box::LogonFailed) {
        // The server closes the connection after it.
        HoldTheNextBoxUntilClosed(c.closed);
        Control(R"({"cmd": "logon_failed", "user": ")" + user + R"(", "reason": "Login incorrect"})");
    } else {
        HoldTheNextBoxUntilClosed(c.closed);
        LoadAndStart();
    }
    ASSERT_TRUE(PumpUntil([&] { return boxesAnsweredClosed == 1; }, 30));
    PumpFor(300);
    std::vector<int32_t> since = StatesSince(before);
    if (c.box == Box::ProxyRefused) {
        // From the tunnel asked for on.
        auto asked = std::find(since.begin(), since.end(), 35);
        ASSERT_NE(asked, since.end());
        since.erase(since.begin(), asked + 1);
    }
    EXPECT_EQ(since, c.states);
    EXPECT_EQ(endings.count, c.endings);
    // The clock ran while the box was open, so the program's reading and the agent's may
    // fall either side of a millisecond.
    if (c.armed < 0)
        EXPECT_EQ(ArmedIn(), -1);
    else {
        EXPECT_LE(ArmedIn(), c.armed);
        EXPECT_GE(ArmedIn(), c.armed - 1);
    }
}

// Online with a resume key, the session waits to resume; the other two end it.
INSTANTIATE_TEST_SUITE_P(Table, ClosedUnderABox, testing::Values(
    BoxCase { "Throttle", Box::Throttle, 130, { 0, 130 }, 0, 5000 },
    BoxCase { "LogonFailed", Box::LogonFailed, 0, { 0 }, 1, -1 },
    BoxCase { "ProxyRefused", Box::ProxyRefused, 0, { 0 }, 1, -1 }),
    [](const testing::TestParamInfo<BoxCase>& info) { return std::string(info.param.name); });

TEST_F(StayingOnline, ARefusedResumeEndsTheSessionAndSignsInAfresh)
{
    SignIn();
    EventCounter endings(kEventSessionEnded);
    size_t signedIn = states.size();
    Control(R"({"cmd": "drop", "user": ")" + user + R"("})");
    ASSERT_TRUE(WaitForState(130));
    // The server no longer knows the key: it challenges the "LOGON" as a new sign-in.
    Control(R"({"cmd": "faults", "refuse_resume": "fresh"})");
    RunTimerOut();
    ASSERT_TRUE(WaitForState(100));
    EXPECT_EQ(StatesSince(signedIn), (std::vector<int32_t> { 0, 130, 10, 30, 40, 50, 60, 100 }));
    EXPECT_EQ(endings.count, 1);
    ServiceData record = PrimaryRecord();
    EXPECT_NE(record.state, 0);
}

TEST_F(StayingOnline, ALossAfterTheResumeWindowEndsTheSession)
{
    SignIn();
    EventCounter endings(kEventSessionEnded);
    size_t signedIn = states.size();
    Control(R"({"cmd": "drop", "user": ")" + user + R"("})");
    ASSERT_TRUE(WaitForState(130));
    // The reconnect comes only after the 300 s of the resume window, and is lost at once.
    Control(R"({"cmd": "faults", "drop_on_recv": ["LOGON"]})");
    simulator::AdvanceClock(301000);
    ASSERT_TRUE(PumpUntil([&] { return endings.count == 1; }));
    ASSERT_TRUE(WaitUntilArmedIn(5000));
    RunTimerOut();
    ASSERT_TRUE(WaitForState(100));
    EXPECT_EQ(StatesSince(signedIn),
              (std::vector<int32_t> { 0, 130, 10, 30, 40, 0, 130, 10, 30, 40, 50, 60, 100 }));
    std::string logons = Control(R"({"cmd": "received", "command": "LOGON"})");
    // Signed in, resume tried, fresh sign-in: only the middle one names the session.
    size_t first = logons.find("\"sub-id\"");
    EXPECT_NE(first, std::string::npos) << logons;
    EXPECT_EQ(logons.find("\"sub-id\"", first + 1), std::string::npos) << logons;
}

// What a request's caller is told: each result code, and whether a text came with it.
struct Answers {
    std::vector<int64_t> codes;
    std::vector<bool> withText;

    static intptr_t Record(void* self, RequestResult* result)
    {
        auto* answers = static_cast<Answers*>(self);
        answers->codes.push_back(result->code);
        answers->withText.push_back(result->text != nullptr);
        return 0;
    }

    // A map tile: a request the server answers with a result code.
    void AskForTile()
    {
        TileQuery query {};
        query.size = sizeof query;
        query.x = 1;
        query.y = 2;
        query.zoom = 3;
        query.callback = &Answers::Record;
        query.userData = this;
        QV_CallFunction(kFunctionGetTile, &query);
    }
};

TEST_F(StayingOnline, ARequestMadeWhileWaitingToResumeIsSentWhenTheSessionResumes)
{
    SignIn();
    Control(R"({"cmd": "drop", "user": ")" + user + R"("})");
    ASSERT_TRUE(WaitForState(130));
    Answers answers;
    answers.AskForTile();
    PumpFor(100);
    EXPECT_TRUE(answers.codes.empty()) << "it waits for the resume";
    RunTimerOut();
    ASSERT_TRUE(WaitForState(100));
    ASSERT_TRUE(PumpUntil([&] { return !answers.codes.empty(); }, 10));
    EXPECT_EQ(answers.codes, (std::vector<int64_t> { 0 }));
    EXPECT_EQ(Received("TILE"), 1u);
}

TEST_F(StayingOnline, ARequestPendingWhenTheSessionEndsFailsWithCode100)
{
    SignIn();
    Control(R"({"cmd": "drop", "user": ")" + user + R"("})");
    ASSERT_TRUE(WaitForState(130));
    Answers answers;
    answers.AskForTile();
    Control(R"({"cmd": "faults", "refuse_resume": "fresh"})");
    RunTimerOut();
    ASSERT_TRUE(WaitForState(100));
    EXPECT_EQ(answers.codes, (std::vector<int64_t> { 100 }));
    EXPECT_EQ(answers.withText, (std::vector<bool> { false }));
    EXPECT_EQ(Received("TILE"), 0u);
}

TEST_F(StayingOnline, GoingOfflineWhileWaitingToReconnectEndsTheSession)
{
    SignIn();
    EventCounter endings(kEventSessionEnded);
    Control(R"({"cmd": "drop", "user": ")" + user + R"("})");
    ASSERT_TRUE(WaitForState(130));
    ASSERT_GT(ArmedIn(), 0);
    ServiceHandle service = QV_GetPrimaryService();
    char name[64];
    std::snprintf(name, sizeof name, kServiceSetPresenceStatus, static_cast<void*>(service));
    QV_ReleaseService(service);
    int32_t offline = 0;
    EXPECT_EQ(QV_CallFunction(name, &offline), 1);
    EXPECT_EQ(QV_GetVariantLong(kVariantConnectionState), 0);
    EXPECT_EQ(endings.count, 1);
    EXPECT_EQ(ArmedIn(), -1) << "no reconnect is armed";
    const char* logons = R"({"cmd": "received", "command": "LOGON"})";
    std::string before = Control(logons);
    simulator::AdvanceClock(60000);
    PumpFor(300);
    EXPECT_EQ(QV_GetVariantLong(kVariantConnectionState), 0);
    EXPECT_EQ(Control(logons), before);
}

}

namespace {

// True once the socket worker's news that it connected waits in the thread's queue, undelivered.
bool ConnectedNoticeQueued()
{
    MSG message;
    return PeekMessageW(&message, nullptr, SocketNotifyWindow::kConnected, SocketNotifyWindow::kConnected, PM_NOREMOVE) != 0;
}

}

TEST_F(StayingOnline, GoingOfflineWhileConnectingIgnoresTheWorkersLateNews)
{
    // The server takes the connection and says nothing; the client goes offline before it has
    // heard that the connection is up.
    hostsockets::Peer mute;
    UseServers({ mute.port });
    WriteCredentials(user.c_str(), user.c_str());
    QV_SetSettingLong("Connection/NoAutoDial", 1);
    m_needsServer = false;
    LoadAndStart();
    ASSERT_EQ(QV_GetVariantLong(kVariantConnectionState), 30);
    mute.Accept();
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!ConnectedNoticeQueued() && std::chrono::steady_clock::now() < end)
        usleep(2000);
    ASSERT_TRUE(ConnectedNoticeQueued());

    EventCounter endings(kEventSessionEnded);
    ServiceHandle service = QV_GetPrimaryService();
    char name[64];
    std::snprintf(name, sizeof name, kServiceSetPresenceStatus, static_cast<void*>(service));
    QV_ReleaseService(service);
    int32_t offline = 0;
    EXPECT_EQ(QV_CallFunction(name, &offline), 1);
    PumpFor(500);
    EXPECT_EQ(QV_GetVariantLong(kVariantConnectionState), 0);
    EXPECT_EQ(states, (std::vector<int32_t> { 30, 0 })) << "the closed attempt never signs in";
    EXPECT_EQ(endings.count, 1) << "the session ends once";
    EXPECT_EQ(mute.Read(), "") << "nothing is sent on the closed connection";
}

namespace {

// Where the plug-in stops while it is not connected, and how it gets there.
struct StopCase {
    const char* name;
    int32_t state;
    friend void PrintTo(const StopCase& c, std::ostream* out) { *out << c.name; }
};

class StopWhileNotConnected : public StayingOnline, public testing::WithParamInterface<StopCase> { };

}

TEST_P(StopWhileNotConnected, EndsTheSessionFailsWhatIsPendingAndTheNextStartSignsIn)
{
    const StopCase& c = GetParam();
    m_needsServer = false;
    if (c.state == 10) {
        // The data connection never answers.
        simulator::SetDataConnection(simulator::DataConnection::TimesOut);
        UseServers({ hostsockets::FreePort() });
    } else {
        QV_SetSettingLong("Connection/NoAutoDial", 1);
        if (c.state == 30) {
            // The server's name never resolves.
            simulator::MapHost("stuck.example", "hang");
            QV_SetSettingString("Connection/Servers/List", "stuck.example:1");
        } else
            UseServers({ hostsockets::FreePort() });
    }
    WriteCredentials(user.c_str(), user.c_str());
    StopClock();
    LoadAndStart();
    ASSERT_TRUE(WaitForState(c.state));
    Answers answers;
    answers.AskForTile();
    ASSERT_TRUE(answers.codes.empty()) << "the request waits for the session";
    EventCounter endings(kEventSessionEnded);
    const size_t before = states.size();
    QV_PluginStopAll();
    EXPECT_EQ(QV_GetVariantLong(kVariantConnectionState), 0);
    EXPECT_EQ(endings.count, 1);
    EXPECT_EQ(answers.codes, (std::vector<int64_t> { 100 }));
    EXPECT_EQ(ArmedIn(), -1) << "no reconnect is left armed";

    // The automatic sign-in of the next start is not held up by a state left behind.
    QV_PluginStartAll();
    EXPECT_EQ(StatesSince(before), (std::vector<int32_t> { 0, c.state == 10 ? 10 : 30 }));
}

INSTANTIATE_TEST_SUITE_P(Table, StopWhileNotConnected, testing::Values(
    StopCase { "Dialling", 10 },
    StopCase { "Connecting", 30 },
    StopCase { "WaitingToReconnect", 130 }),
    [](const testing::TestParamInfo<StopCase>& info) { return std::string(info.param.name); });

TEST_F(StayingOnline, TheServerListLastsForTheRunAcrossAStopAndAStart)
{
    // Nothing listens on the first entry. The list is built when the library loads: after a stop
    // and a start the session goes on from the entry it reached, whatever the setting says by then.
    const int refusing = hostsockets::FreePort();
    StartServer();
    ASSERT_NO_FATAL_FAILURE(SignInPastARefusingServer(refusing));
    QV_PluginStopAll();
    UseServers({ refusing });
    const size_t stopped = states.size();
    QV_PluginStartAll();
    ASSERT_TRUE(WaitForState(100));
    const std::vector<int32_t> since = StatesSince(stopped);
    EXPECT_EQ(std::count(since.begin(), since.end(), 130), 0) << "an attempt went to the first entry again";
}
