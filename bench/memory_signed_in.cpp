// The memory of the library and the plug-in signed in with 10,000 contacts and 200 groups (the
// development server's roster, applied by the sign-in handler) and holding 1,000 unread messages
// of a few hundred bytes each (handed to the message handler as the server sends them), beside
// the raw size of that data: the profile's bytes and the messages' bodies. Each run is one
// sign-in into a library without state, after one session made and ended so that the
// platform's own first-use costs are not counted; the counters give the growth of the resident
// set over the run, the process's peak, and the growth over the raw size.
#include "MessageCommands.h"
#include "ProfileCommands.h"
#include "Session.h"
#include "../connection/tests/TestSession.h"
#include "OwnDeviceRoot.h"
#include "RosterProfile.h"

#include <api/Api.h>

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int kMessages = 1000;

long ResidentKilobytes()
{
    long pages = 0, resident = 0;
    std::ifstream("/proc/self/statm") >> pages >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// A message of 200 to 500 bytes from one of the contacts, whole in one packet.
Packet MessageFrom(int n)
{
    Packet packet("MESG");
    packet.SetHeaderUInt64("Mesg-Id", uint64_t(5000000 + n));
    packet.SetHeaderUInt64("Source-Id", uint64_t(kRosterFirstId + (n * 7) % kRosterContacts));
    packet.SetHeader("Content-Type", "text/plain");
    packet.SetHeader("Timestamp", "1765490000.250000");
    packet.SetHeader("Last", "1");
    packet.SetBody(std::string(200 + (n * 37) % 300, char('a' + n % 26)));
    return packet;
}

bool g_failed = false;

void BM_SignedInWith10000ContactsAnd1000Messages(benchmark::State& state)
{
    const std::string profile = RosterProfile();
    std::vector<Packet> messages;
    size_t messageBytes = 0;
    for (int n = 0; n < kMessages; ++n) {
        messages.push_back(MessageFrom(n));
        messageBytes += messages.back().Body().size();
    }
    // What the first session costs whatever it holds (the platform's windows and screen, code
    // first run) is paid before the count starts.
    TestSession().Start();
    long growth = 0;
    for (auto _ : state) {
        QV_API_Cleanup();
        const long before = ResidentKilobytes();
        TestSession owner;
        Session& session = owner.Start();
        QV_SetVariantLong(kVariantConnectionState, Session::LoggingIn);
        bool applied = false;
        {
            // The packet goes once handled, as the connection lets go of it.
            Packet packet("SUB PROFILE");
            packet.SetBody(profile);
            applied = OnSubProfile(session, packet) != 0;
        }
        for (Packet& message : messages) {
            Packet copy = message;
            OnMesg(session, copy);
        }
        growth = ResidentKilobytes() - before;
        const int32_t unread = QV_GetVariantLong(kVariantUnreadCount);
        owner.Stop();
        QV_API_Cleanup();
        if (!applied || unread != kMessages) {
            g_failed = true;
            state.SkipWithError("the profile or the messages did not arrive");
            return;
        }
    }
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    const double rawKilobytes = double(profile.size() + messageBytes) / 1024;
    state.counters["raw_kb"] = rawKilobytes;
    state.counters["growth_kb"] = double(growth);
    state.counters["peak_rss_kb"] = double(usage.ru_maxrss);
    state.counters["growth_per_raw"] = double(growth) / rawKilobytes;
}
BENCHMARK(BM_SignedInWith10000ContactsAnd1000Messages)->Unit(benchmark::kMillisecond)->Iterations(1);

}

int main(int argc, char** argv)
{
    return RunBenchmarksOnOwnDeviceRoot(argc, argv, g_failed);
}
