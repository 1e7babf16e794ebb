// Signed in with 1,000 contacts and the contact list on screen, then ten minutes of device time
// with nothing to do: how often the program's threads wake (the UI thread's timers and messages,
// the socket worker, the wake-up timer's waiters) beside the keep-alive's pings in the same time.
// The device clock is held and moved on a second at a time; after each step the program is let
// settle, so everything one step wakes counts as one wake-up of the phone. Goal: wake-ups per
// minute equal to pings per minute, the pings' answers riding on the pings' wakes.
#include "ProgramBench.h"
#include "RosterServer.h"
#include "ServerList.h"
#include "Session.h"

#include "contacts/ContactList.h"
#include "shell/ComponentTable.h"
#include "shell/MainWindow.h"

#include <api/Api.h>
#include <platform/DeviceSimulator.h>
#include <windows.h>

#include <platform_test.h>
#include <platform_wake_test.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

namespace {

constexpr int kIdleMinutes = 10;
constexpr DWORD kStepMs = 1000;

bool g_failed = false;
int g_pingAnswers = 0;

// The server's "P", handled as the session does, and counted: idle, each answers one ping.
int CountedPing(Session& session, Packet&)
{
    ++g_pingAnswers;
    session.OnServerPing();
    return 1;
}

int64_t ThreadWakes(const PlatformTest_Wakes& w)
{
    return w.messages + w.timers + w.objects + w.sockets;
}

PlatformTest_Wakes Wakes()
{
    PlatformTest_Wakes wakes {};
    PlatformTest_GetWakes(&wakes);
    return wakes;
}

// Host time for the program to finish what a step woke: no further wake-up for a while, and
// for longer once something woke, since a ping's answer may still be on its way from the server.
void Settle()
{
    const int64_t start = ThreadWakes(Wakes());
    int64_t seen = start;
    for (int quiet = 0; quiet < (seen == start ? 3 : 10);) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        const int64_t now = ThreadWakes(Wakes());
        quiet = now == seen ? quiet + 1 : 0;
        seen = now;
    }
}

bool SignIn(RosterServer& server, std::unique_ptr<Session>& session)
{
    QV_SetSettingString("Connection/Servers/List", ("127.0.0.1:" + std::to_string(server.Port())).c_str());
    QV_SetSettingString("connection.user", "idle");
    QV_SetSettingString("connection.pass", "idle");
    GetMainWindow();
    GetContactList();
    ServerList servers = ServerList::FromSettings();
    session = std::make_unique<Session>(servers);
    const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (QV_GetVariantLong(kVariantConnectionState) != Session::Online) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        PlatformTest_RunUntilIdle();
        usleep(200);
    }
    // What the sign-in still has under way (stored messages, the list's first paint) is done
    // before the idle time starts.
    Settle();
    PlatformTest_RunUntilIdle();
    return true;
}

void BM_IdleTenMinutesSignedInWith1000Contacts(benchmark::State& state)
{
    RosterServer server("idle.json", "idle");
    if (server.Port() == 0) {
        g_failed = true;
        state.SkipWithError("the development server did not start");
        return;
    }
    PlatformTest_Wakes before {}, after {};
    int pings = 0;
    bool online = false;
    for (auto _ : state) {
        QV_API_Cleanup();
        std::unique_ptr<Session> session;
        if (!SignIn(server, session)) {
            g_failed = true;
            state.SkipWithError("no sign-in");
            return;
        }
        session->SetCommandHandler("P", &CountedPing);
        g_pingAnswers = 0;
        platform::simulator::HoldClock();
        PlatformTest_RunUntilIdle();
        Settle();
        before = Wakes();
        // This thread is the program's UI thread; another moves the clock on and ends its loop.
        const DWORD uiThread = GetCurrentThreadId();
        std::thread clock([uiThread, &after] {
            for (int step = 0; step < kIdleMinutes * 60 * 1000 / int(kStepMs); ++step) {
                platform::simulator::AdvanceClock(kStepMs);
                Settle();
            }
            after = Wakes(); // the wake-up that ends the loop is the benchmark's, not the program's
            PostThreadMessageW(uiThread, WM_QUIT, 0, 0);
        });
        MSG message;
        while (GetMessageW(&message, nullptr, 0, 0)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        clock.join();
        pings = g_pingAnswers;
        online = QV_GetVariantLong(kVariantConnectionState) == Session::Online;
        platform::simulator::RunClock();
        DeleteComponent(Components().contactList);
        DeleteComponent(Components().mainWindow);
        session.reset();
        PlatformTest_RunUntilIdle();
        QV_API_Cleanup();
    }
    if (!online || pings == 0) {
        g_failed = true;
        state.SkipWithError("the connection did not stay up on its pings");
        return;
    }
    const double minutes = kIdleMinutes;
    state.counters["pings_per_min"] = pings / minutes;
    state.counters["wakeups_per_min"] = double(after.instants - before.instants) / minutes;
    state.counters["x_pings"] = double(after.instants - before.instants) / pings;
    state.counters["thread_wakes_per_min"] = double(ThreadWakes(after) - ThreadWakes(before)) / minutes;
    state.counters["ui_messages_per_min"] = double(after.messages - before.messages) / minutes;
    state.counters["ui_timers_per_min"] = double(after.timers - before.timers) / minutes;
    state.counters["waits_per_min"] = double(after.objects - before.objects) / minutes;
    state.counters["socket_waits_per_min"] = double(after.sockets - before.sockets) / minutes;
}
BENCHMARK(BM_IdleTenMinutesSignedInWith1000Contacts)->Unit(benchmark::kMillisecond)->Iterations(1);

}

int main(int argc, char** argv)
{
    return RunProgramBenchmarks(argc, argv, g_failed);
}
