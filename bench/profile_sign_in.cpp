// Sign-in to "online" with 10,000 contacts and 200 groups from the development server, beside
// moving the same number of bytes over a loopback socket; the memory the store holds for that
// roster (growth of the resident set, and the process's peak) is reported as counters. The
// handler applying a profile of the same shape in-process shows the store's share of the time.
// The server makes the profile's bytes before the run, so the times are the client's; the last
// benchmark sets them beside the reference, transfer + apply: profile_to_online_x_reference
// from the profile's first byte to "online", sign_in_x_reference for the whole sign-in.
#include "ProfileCommands.h"
#include "ServerList.h"
#include "Session.h"
#include "../connection/tests/TestSession.h"
#include "RosterServer.h"
#include "RosterProfile.h"
#include "OwnDeviceRoot.h"

#include <api/Api.h>
#include <windows.h>
#include <winsock2.h>

#include <benchmark/benchmark.h>

#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

extern char** environ;

namespace {

long ResidentKilobytes()
{
    long pages = 0, resident = 0;
    std::ifstream("/proc/self/statm") >> pages >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

void Pump()
{
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

// Size of the biggest packet body the session received, as its progress reports it, and when its
// first and last bytes came.
struct Progress {
    int64_t largest { 0 };
    std::chrono::steady_clock::time_point first {}, last {};
};

// The total is set after the count of bytes received, so a new packet's first count comes before
// its total and the largest packet's last count after it.
intptr_t OnProgressTotal(void* context, void*)
{
    auto* progress = static_cast<Progress*>(context);
    const int64_t total = QV_GetVariantLong(kVariantPacketProgressTotal);
    if (total > progress->largest) {
        progress->largest = total;
        progress->first = std::chrono::steady_clock::now();
    }
    return 0;
}

intptr_t OnProgressDone(void* context, void*)
{
    auto* progress = static_cast<Progress*>(context);
    if (QV_GetVariantLong(kVariantPacketProgressDone) == progress->largest)
        progress->last = std::chrono::steady_clock::now();
    return 0;
}

double Milliseconds(std::chrono::steady_clock::duration span)
{
    return std::chrono::duration<double, std::milli>(span).count();
}

uint32_t MemberCount(int64_t groupId)
{
    GroupHandle group = QV_GetGroup(groupId, 0);
    uint32_t count = 0;
    if (group)
        QV_GetGroupMembers(group, nullptr, nullptr, &count);
    QV_ReleaseGroup(group);
    return count;
}

uint32_t GroupCount()
{
    uint32_t count = 0;
    int64_t id = 0;
    for (int32_t more = QV_EnumGroupsBegin(&id); more; more = (id = QV_EnumGroupsNext(id)) != 0)
        ++count;
    return count;
}

int64_t g_profileBytes = 0;
bool g_failed = false;
// Milliseconds per run, for the ratios the last benchmark reports.
double g_signInMs = 0, g_profileToOnlineMs = 0, g_applyMs = 0;

// A run that went wrong also fails the program, so the smoke run in the tests notices it.
void Fail(benchmark::State& state, const std::string& why)
{
    g_failed = true;
    state.SkipWithError(why.c_str());
}

void BM_SignInToOnlineWith10000Contacts(benchmark::State& state)
{
    const int port = RosterServer::Instance().Port();
    if (port == 0) {
        Fail(state, "the development server did not start");
        return;
    }
    long storeKilobytes = 0;
    uint32_t contacts = 0, groups = 0;
    // Where the time goes: until the profile's first byte (the sign-in exchange and the server
    // making the profile), receiving it, and applying it until "online".
    double toProfile = 0, receiving = 0, applying = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QV_API_Cleanup();
        QV_SetSettingString("Connection/Servers/List", ("127.0.0.1:" + std::to_string(port)).c_str());
        QV_SetSettingString("connection.user", "bench");
        QV_SetSettingString("connection.pass", "bench");
        Progress progress;
        Subscription* totals = QV_VariantSubscribe(&OnProgressTotal, kVariantPacketProgressTotal, &progress);
        Subscription* counts = QV_VariantSubscribe(&OnProgressDone, kVariantPacketProgressDone, &progress);
        const long before = ResidentKilobytes();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();

        ServerList servers = ServerList::FromSettings();
        auto session = std::make_unique<Session>(servers);
        const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(2);
        while (QV_GetVariantLong(kVariantConnectionState) != Session::Online && std::chrono::steady_clock::now() < end) {
            Pump();
            usleep(200);
        }

        const auto online_at = std::chrono::steady_clock::now();
        state.PauseTiming();
        const bool online = QV_GetVariantLong(kVariantConnectionState) == Session::Online;
        toProfile += Milliseconds(progress.first - start);
        receiving += Milliseconds(progress.last - progress.first);
        applying += Milliseconds(online_at - progress.last);
        storeKilobytes = ResidentKilobytes() - before;
        contacts = MemberCount(0);
        groups = GroupCount();
        g_profileBytes = progress.largest;
        QV_VariantUnsubscribe(totals);
        QV_VariantUnsubscribe(counts);
        session.reset();
        QV_API_Cleanup();
        state.ResumeTiming();
        if (!online) {
            Fail(state, "the sign-in did not reach online");
            return;
        }
    }
    state.SetLabel("profile bytes made by the server before the run: the client's time");
    state.counters["contacts"] = contacts;
    state.counters["groups"] = groups;
    state.counters["profile_bytes"] = double(g_profileBytes);
    state.counters["to_profile_ms"] = benchmark::Counter(toProfile, benchmark::Counter::kAvgIterations);
    state.counters["receive_ms"] = benchmark::Counter(receiving, benchmark::Counter::kAvgIterations);
    state.counters["apply_ms"] = benchmark::Counter(applying, benchmark::Counter::kAvgIterations);
    const double runs = double(state.iterations());
    g_signInMs = (toProfile + receiving + applying) / runs;
    g_profileToOnlineMs = (receiving + applying) / runs;
    state.counters["store_rss_kb"] = double(storeKilobytes);
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_rss_kb"] = double(usage.ru_maxrss);
    state.SetBytesProcessed(int64_t(state.iterations()) * g_profileBytes);
}
BENCHMARK(BM_SignInToOnlineWith10000Contacts)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ApplySignInProfileWith10000Contacts(benchmark::State& state)
{
    const std::string body = RosterProfile();
    double applying = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QV_API_Cleanup();
        TestSession owner;
        Session& session = owner.Start();
        QV_SetVariantLong(kVariantConnectionState, Session::LoggingIn);
        Packet packet("SUB PROFILE");
        packet.SetBody(body);
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        const int applied = OnSubProfile(session, packet);
        applying += Milliseconds(std::chrono::steady_clock::now() - start);
        state.PauseTiming();
        const uint32_t listed = MemberCount(0);
        owner.Stop();
        QV_API_Cleanup();
        state.ResumeTiming();
        if (!applied || listed != 10000) {
            Fail(state, "the contact list holds " + std::to_string(listed));
            return;
        }
    }
    g_applyMs = applying / double(state.iterations());
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(body.size()));
}
BENCHMARK(BM_ApplySignInProfileWith10000Contacts)->Unit(benchmark::kMillisecond);

// The reference: the same number of bytes written by one thread and read by another over a
// loopback socket, in the 4096-byte reads the session makes.
void BM_LoopbackSameBytes(benchmark::State& state)
{
    const size_t total = size_t(g_profileBytes > 0 ? g_profileBytes : 4 << 20);
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
    SOCKET listener = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
    listen(listener, 1);
    int length = sizeof address;
    getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    const std::string bytes(total, 'x');
    double moving = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        SOCKET client = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        std::thread writer([&] {
            SOCKET peer = accept(listener, nullptr, nullptr);
            for (size_t at = 0; at < bytes.size();) {
                const int sent = send(peer, bytes.data() + at, int(std::min<size_t>(65536, bytes.size() - at)), 0);
                if (sent <= 0)
                    break;
                at += size_t(sent);
            }
            closesocket(peer);
        });
        connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address);
        char buffer[4096];
        size_t received = 0;
        for (int got; (got = recv(client, buffer, sizeof buffer, 0)) > 0;)
            received += size_t(got);
        writer.join();
        closesocket(client);
        moving += Milliseconds(std::chrono::steady_clock::now() - start);
        if (received != total)
            Fail(state, "loopback lost bytes");
    }
    closesocket(listener);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(total));
    // The reference: moving the bytes and applying the profile. The sign-in's whole time also
    // holds the exchange before the profile (a round trip and the socket's pause after a notice).
    const double reference = moving / double(state.iterations()) + g_applyMs;
    state.counters["reference_ms"] = reference;
    if (reference > 0 && g_signInMs > 0) {
        state.counters["profile_to_online_x_reference"] = g_profileToOnlineMs / reference;
        state.counters["sign_in_x_reference"] = g_signInMs / reference;
    }
}
BENCHMARK(BM_LoopbackSameBytes)->Unit(benchmark::kMillisecond)->UseRealTime();

}

int main(int argc, char** argv)
{
    return RunBenchmarksOnOwnDeviceRoot(argc, argv, g_failed);
}
