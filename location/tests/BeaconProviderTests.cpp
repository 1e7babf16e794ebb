// The beacon side on the simulated phone: the serving cell from the radio's answers (filled in
// from the operator and signal queries when the cell leaves them out), the strongest access points
// of the WiFi scans, and the manager's count of refreshes in flight.
#include "LocationTest.h"

#include "BeaconProviderManager.h"
#include "GpsLocationProvider.h"
#include "LocationNames.h"
#include "RilBeaconProvider.h"
#include "WifiBeaconProvider.h"

#include <toolkit/Timer.h>

#include <memory>

namespace {

using locationtest::LocationTest;
namespace simulator = platform::simulator;

std::vector<std::string> Ids(const BeaconReadingSet& readings)
{
    std::vector<std::string> ids;
    for (const auto& reading : readings)
        ids.push_back(reading.beacon.type + " " + reading.beacon.id + " " + std::to_string(reading.signal) + " "
                      + reading.beacon.name);
    return ids;
}

class BeaconProviderTest : public LocationTest {
protected:
    // One refresh of the provider to its end; its readings.
    template<class Provider>
    std::vector<std::string> RefreshedReadings(Provider& provider, bool expectStarted = true)
    {
        provider.Start();
        EXPECT_EQ(provider.Refresh(), expectStarted);
        Advance(Provider::kRefreshMilliseconds, 500);
        BeaconReadingSet readings;
        provider.ListBeacons(readings);
        return Ids(readings);
    }
};

TEST_F(BeaconProviderTest, CellFromTheRadioAndTheOperatorAndSignalQueries)
{
    const struct {
        const char* name;
        const char* cell;
        const char* numericOperator;
        const char* signal;
        std::vector<std::string> readings;
    } cases[] = {
        { "all in the cell's answer", "mcc=234 mnc=15 lac=1000 cell=4321 rx=20", nullptr, nullptr,
          { "Cell 234-15-1000-4321 20 Primary Cell" } },
        { "operator fills the codes", "lac=7 cell=9 rx=3", "23415", nullptr, { "Cell 234-15-7-9 3 Primary Cell" } },
        { "six-digit operator", "lac=7 cell=9 rx=3", "310260", nullptr, { "Cell 3102-60-7-9 3 Primary Cell" } },
        { "country below 200 is ignored", "mcc=199 mnc=1 lac=7 cell=9 rx=3", "23415", nullptr,
          { "Cell 234-15-7-9 3 Primary Cell" } },
        { "country below 200 without an operator", "mcc=199 mnc=1 lac=7 cell=9 rx=3", nullptr, nullptr, {} },
        { "signal from its own query", "mcc=234 mnc=15 lac=1 cell=2", nullptr, "-71", { "Cell 234-15-1-2 -71 Primary Cell" } },
        { "no signal at all", "mcc=234 mnc=15 lac=1 cell=2", nullptr, nullptr, {} },
        { "no area", "mcc=234 mnc=15 cell=2 rx=5", nullptr, nullptr, {} },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        simulator::Reset();
        simulator::Set("radio.cell", c.cell);
        if (c.numericOperator)
            simulator::Set("radio.operator", c.numericOperator);
        if (c.signal)
            simulator::Set("radio.signal", c.signal);
        RilBeaconProvider provider;
        EXPECT_EQ(RefreshedReadings(provider), c.readings);
    }
}

TEST_F(BeaconProviderTest, CellAnswersAfterTheTimeOutAreDroppedAndANewRefreshStartsClean)
{
    simulator::Set("radio.cell", "mcc=234 mnc=15 lac=1 cell=2 rx=5");
    simulator::Set("radio.delay", "7000");
    RilBeaconProvider provider;
    EXPECT_TRUE(RefreshedReadings(provider).empty());
    Advance(2000);
    BeaconReadingSet late;
    provider.ListBeacons(late);
    EXPECT_TRUE(late.empty()) << "an answer after the time-out counts for nothing";
    EXPECT_EQ(simulator::RecordTexts("radio").back().rfind("answer ", 0), 0u) << "it did come";

    simulator::Set("radio.delay", "50");
    EXPECT_EQ(RefreshedReadings(provider), std::vector<std::string> { "Cell 234-15-1-2 5 Primary Cell" });
}

TEST_F(BeaconProviderTest, NoRadioMakesNoRequestAndStopGivesThePowerBack)
{
    simulator::Set("radio", "off");
    RilBeaconProvider provider;
    EXPECT_TRUE(RefreshedReadings(provider, false).empty());
    provider.Stop();
    const auto power = simulator::RecordTexts("power");
    ASSERT_EQ(power.size(), 2u);
    EXPECT_EQ(power[0].rfind("set RIL1: D0", 0), 0u);
    EXPECT_EQ(power[1].rfind("release RIL1:", 0), 0u);
}

TEST_F(BeaconProviderTest, WifiKeepsTheFiveStrongestInfrastructureAccessPoints)
{
    simulator::Set("wifi", "present");
    const char* points[] = {
        "1 001122334401 -40 infra Home", "1 001122334402 -90 infra Far",  "1 001122334403 -55 adhoc Party",
        "1 001122334404 -60 infra Cafe", "1 001122334405 -70 infra Shop", "1 001122334406 -65 infra Bus",
        "1 001122334407 -80 infra Park", "1 001122334408 -85 infra Bank",
    };
    int n = 0;
    for (const char* point : points)
        simulator::Set("wifi.ap." + std::to_string(n++), point);
    for (const char* format : { "104", "196" }) {
        SCOPED_TRACE(format);
        simulator::Set("wifi.format", format);
        WifiBeaconProvider provider;
        EXPECT_EQ(RefreshedReadings(provider), (std::vector<std::string> {
                                                   "WiFi 001122334401 -40 SSID: Home",
                                                   "WiFi 001122334404 -60 SSID: Cafe",
                                                   "WiFi 001122334405 -70 SSID: Shop",
                                                   "WiFi 001122334406 -65 SSID: Bus",
                                                   "WiFi 001122334407 -80 SSID: Park",
                                               }));
    }
}

TEST_F(BeaconProviderTest, WifiMergesOneAccessPointSeenByTwoInterfaces)
{
    simulator::Set("wifi", "present");
    simulator::Set("wifi.interfaces", "{A} {B}");
    simulator::Set("wifi.ap.a", "1 AABBCCDDEEFF -50 infra Office");
    simulator::Set("wifi.ap.b", "2 AABBCCDDEEFF -52 infra Office");
    simulator::Set("wifi.ap.c", "2 0A0B0C0D0E0F -75 infra Lobby");
    WifiBeaconProvider provider;
    EXPECT_EQ(RefreshedReadings(provider), (std::vector<std::string> {
                                               "WiFi 0A0B0C0D0E0F -75 SSID: Lobby",
                                               "WiFi AABBCCDDEEFF -50 SSID: Office",
                                           }));
}

TEST_F(BeaconProviderTest, WifiWithoutItsLibraryOrScansContributesNothing)
{
    const struct {
        const char* name;
        std::vector<std::pair<const char*, const char*>> settings;
        bool enabled;
        bool started;
    } cases[] = {
        { "no library", {}, false, false },
        { "no interface", { { "wifi", "present" }, { "wifi.interfaces", "none" } }, true, false },
        { "scan refused", { { "wifi", "present" }, { "wifi.refresh", "refused" } }, true, false },
        { "no radio queries", { { "wifi", "present" }, { "wifi.oids", "no" } }, true, true },
        { "no list", { { "wifi", "present" }, { "wifi.list", "none" } }, true, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        simulator::Reset();
        simulator::Set("wifi.ap.0", "1 001122334401 -40 infra Home");
        for (const auto& [key, value] : c.settings)
            simulator::Set(key, value);
        WifiBeaconProvider provider;
        EXPECT_TRUE(RefreshedReadings(provider, c.started).empty());
        EXPECT_EQ(provider.Enabled(), c.enabled);
    }
}

TEST_F(BeaconProviderTest, ManagerCompletesOnceEveryProviderHasEnded)
{
    simulator::Set("radio.cell", "mcc=234 mnc=15 lac=1 cell=2 rx=5");
    simulator::Set("wifi", "present");
    simulator::Set("wifi.ap.0", "1 001122334401 -40 infra Home");
    int completions = 0;
    Subscription* complete = QV_EventSubscribe(
        [](void* context, void*) -> intptr_t {
            ++*static_cast<int*>(context);
            return 0;
        },
        kEventBeaconRefreshComplete, &completions, 0);
    BeaconProviderManager& manager = BeaconProviderManager::Get();
    manager.RefreshAll();
    EXPECT_EQ(completions, 1) << "no provider started: complete at once";

    manager.StartAll();
    manager.RefreshAll();
    EXPECT_EQ(manager.Pending(), 2);
    Advance(RilBeaconProvider::kRefreshMilliseconds - 100);
    EXPECT_EQ(completions, 1);
    Advance(200);
    EXPECT_EQ(completions, 2);
    EXPECT_EQ(manager.Pending(), 0);
    BeaconReadingSet readings;
    for (const auto& provider : manager.Providers())
        provider->ListBeacons(readings);
    EXPECT_EQ(readings.size(), 2u);

    manager.StopAll();
    for (const auto& provider : manager.Providers())
        EXPECT_FALSE(provider->Enabled());
    delete &manager;
    EXPECT_EQ(BeaconProviderManager::Existing(), nullptr);
    QV_EventUnsubscribe(complete);
}

// At shutdown the module's timer window may go before the providers: one going after it, with a
// time-out still running or none ever started, makes no window again.
TEST_F(BeaconProviderTest, ProvidersGoingAfterTheTimerWindowMakeNoNewOne)
{
    simulator::Set("radio.cell", "mcc=234 mnc=15 lac=1 cell=2 rx=5");
    simulator::Set("wifi", "present");
    simulator::Set("wifi.ap.0", "1 001122334401 -40 infra Home");
    simulator::Set("gps", "present");
    struct Case {
        const char* name;
        std::function<std::unique_ptr<PositionProvider>()> make;
        bool timed; // a refresh starts its time-out
    };
    const Case cases[] = {
        { "cell", [] { return std::make_unique<RilBeaconProvider>(); }, true },
        { "wifi", [] { return std::make_unique<WifiBeaconProvider>(); }, true },
        { "gps, not in its mode", [] { return std::make_unique<GpsLocationProvider>(); }, false },
    };
    for (const Case& c : cases) {
        std::unique_ptr<PositionProvider> provider = c.make();
        provider->Start();
        if (c.timed) {
            EXPECT_TRUE(provider->Refresh()) << c.name;
            EXPECT_NE(TimerHost::Existing(), nullptr) << c.name << ": its time-out runs";
        }
        delete TimerHost::Existing();
        provider.reset();
        EXPECT_EQ(TimerHost::Existing(), nullptr) << c.name;
    }
}

}
