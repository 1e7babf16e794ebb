// A bridge of 5,000 contacts coming on ("BRIDGE ON", then its "BRIDGE CONTACT" list) beside the
// same 5,000 contacts applied for the user's own service, in the same run; x_own is the ratio
// (goal: within 2).
#include "DataMapEntry.h"
#include "OwnDeviceRoot.h"
#include "BridgeManager.h"
#include "ServiceTypeRegistry.h"
#include "Session.h"
#include "../connection/tests/TestSession.h"

#include <api/Api.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

constexpr int kContacts = 5000;
constexpr uint64_t kBridgeId = 7;

bool g_failed = false;
double g_ownAlone = 0;

// The "contacts" map of a list of 5,000, as the server sends it for either service.
std::string ContactList()
{
    std::string contacts;
    for (int n = 0; n < kContacts; ++n) {
        const std::string id = std::to_string(100000 + n);
        contacts += Entry(id, Entry("Nickname", "User " + id) + Entry("Online-Status", std::to_string(n % 3))
                                  + Entry("Status", "Status of " + id) + Entry("Username", "user" + id + "@testnet")
                                  + Entry("contact", "1"));
    }
    return contacts;
}

uint32_t ListedContacts()
{
    GroupHandle group = QV_GetGroup(0, 0);
    uint32_t count = 0;
    if (group)
        QV_GetGroupMembers(group, nullptr, nullptr, &count);
    QV_ReleaseGroup(group);
    return count;
}

double SecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// One iteration's time, when the whole list arrived; otherwise the run fails.
bool Counted(benchmark::State& state, double seconds, uint32_t listed, double& total)
{
    if (listed != kContacts) {
        g_failed = true;
        state.SkipWithError(("the list holds " + std::to_string(listed)).c_str());
        return false;
    }
    state.SetIterationTime(seconds);
    total += seconds;
    return true;
}

void Report(benchmark::State& state, double total, bool own)
{
    const double each = total / static_cast<double>(state.iterations());
    if (own)
        g_ownAlone = each;
    else if (g_ownAlone > 0)
        state.counters["x_own"] = each / g_ownAlone;
}

void BM_OwnServiceContacts5000(benchmark::State& state)
{
    const std::string contacts = ContactList();
    double total = 0;
    for (auto _ : state) {
        QV_API_Cleanup();
        TestSession owner;
        Session& session = owner.Start();
        QV_SetVariantLong(kVariantConnectionState, Session::Online);
        const auto start = std::chrono::steady_clock::now();
        session.ApplyContacts(0, contacts.data(), int32_t(contacts.size()));
        const double seconds = SecondsSince(start);
        const uint32_t listed = ListedContacts();
        owner.Stop();
        QV_API_Cleanup();
        if (!Counted(state, seconds, listed, total))
            return;
    }
    Report(state, total, true);
}
BENCHMARK(BM_OwnServiceContacts5000)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_BridgeComingOnWith5000Contacts(benchmark::State& state)
{
    const std::string contacts = ContactList();
    const std::string list = Entry(std::to_string(kBridgeId), Entry("contacts", contacts));
    const std::string types = Entry("1", Entry("avatar-type", "image/png") + Entry("capability", "3")
                                             + Entry("desc", "Test network") + Entry("service", "testnet"));
    const std::string description = Entry("bridge-type", "1") + Entry("enabled", "0") + Entry("username", "me@testnet");
    double total = 0;
    for (auto _ : state) {
        QV_API_Cleanup();
        TestSession owner;
        Session& session = owner.Start();
        ServiceTypeRegistry registry;
        session.SetServiceTypes(&registry);
        auto manager = std::make_unique<BridgeManager>(session, registry);
        registry.SetManager(manager.get());
        QV_SetVariantLong(kVariantConnectionState, Session::Online);
        session.ApplySupportedServices(types.data(), int32_t(types.size()));
        manager->OnBridgeEntry(kBridgeId, description);
        Packet on("BRIDGE ON");
        on.SetHeaderUInt64("Bridge-Id", kBridgeId);
        Packet packet("BRIDGE CONTACT");
        packet.SetBody(list);
        const auto start = std::chrono::steady_clock::now();
        session.HandlePacket(on);
        session.HandlePacket(packet);
        const double seconds = SecondsSince(start);
        const uint32_t listed = ListedContacts();
        registry.SetManager(nullptr);
        manager.reset();
        session.SetServiceTypes(nullptr);
        registry.Clear();
        owner.Stop();
        QV_API_Cleanup();
        if (!Counted(state, seconds, listed, total))
            return;
    }
    Report(state, total, false);
}
BENCHMARK(BM_BridgeComingOnWith5000Contacts)->Unit(benchmark::kMillisecond)->UseManualTime();

}

int main(int argc, char** argv)
{
    return RunBenchmarksOnOwnDeviceRoot(argc, argv, g_failed);
}
