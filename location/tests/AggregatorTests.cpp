// The reports in the automatic modes: every beacon and fix of one refresh in one "PLS SUBMIT",
// sent again only when it changed, when the server has not confirmed it by a profile update, or
// after an hour; the first fix becomes the own profile location.
#include "LocationTest.h"

#include "LocationNames.h"
#include "LocationPlugin.h"
#include "ProviderAggregator.h"
#include "RilBeaconProvider.h"

#include <api/OwnedHandle.h>

namespace {

using locationtest::LocationTest;
namespace simulator = platform::simulator;

// A report's body as "key=value" lines, each beacon or fix as "key: type id/lat,lng,acc sig".
std::vector<std::string> ReportEntries(const std::string& packet)
{
    std::vector<std::string> out;
    const size_t body = packet.find("\n\n");
    if (body == std::string::npos)
        return out;
    OwnedDataMap report = OwnedDataMap::FromBytes(std::string_view(packet).substr(body + 2));
    report.ForEach([&](const char* key, std::string_view value) {
        if (std::string(key) == "v") {
            out.push_back("v=" + std::string(value));
            return;
        }
        OwnedDataMap entry = OwnedDataMap::FromBytes(value);
        std::string text = std::string(key) + ":";
        for (const char* field : { "type", "id", "sig", "lat", "lng", "acc" }) {
            if (const char* v = QV_GetDataMapString(entry.Get(), field))
                text += std::string(" ") + v;
        }
        out.push_back(text);
    });
    return out;
}

class AggregatorTest : public LocationTest {
protected:
    void SetUp() override
    {
        LocationTest::SetUp();
        m_refreshes = QV_EventSubscribe(&AggregatorTest::OnRefreshed, kEventAllProvidersRefreshed, this, 0);
        simulator::Set("radio.cell", "mcc=234 mnc=15 lac=1000 cell=4321 rx=20");
        SignInAs(1001);
        QV_SetSettingLong(kSettingLocationOptIn, 1);
        QV_SetSettingString(kSettingLocationLastUser, "1001");
        QV_SetSettingLong(kSettingLocationMode, kLocationModeBeacons);
        LocationPlugin::Get().Start();
    }

    void TearDown() override
    {
        QV_EventUnsubscribe(m_refreshes);
        delete LocationPlugin::Existing();
        LocationTest::TearDown();
    }

    // Signs in; the switch to the stored mode starts a cycle whose report follows the refresh.
    void SignIn()
    {
        SetConnectionState(100);
        Advance(RilBeaconProvider::kRefreshMilliseconds + 100, 500);
    }

    // Device time on to the next wake-up that refreshes, and through its refresh.
    void NextCycle()
    {
        const int before = m_refreshCount;
        ASSERT_TRUE(AdvanceUntil([&] { return m_refreshCount > before; }, 3 * ProviderAggregator::kCycleMilliseconds));
    }

    // The server's answer to a report: the own location in the profile, a moment after it went.
    void Confirm()
    {
        Advance(1000);
        QV_EventRaise(kEventUserDataUpdated, nullptr);
    }

    int m_refreshCount { 0 };

private:
    static intptr_t OnRefreshed(void* context, void*)
    {
        ++static_cast<AggregatorTest*>(context)->m_refreshCount;
        return 0;
    }

    Subscription* m_refreshes { nullptr };
};

TEST_F(AggregatorTest, OneCellAndThreeAccessPointsInOneReport)
{
    simulator::Set("wifi", "present");
    simulator::Set("wifi.ap.0", "1 0000000000A1 -40 infra One");
    simulator::Set("wifi.ap.1", "1 0000000000B2 -50 infra Two");
    simulator::Set("wifi.ap.2", "1 0000000000C3 -60 infra Three");
    SignIn();
    ASSERT_EQ(sent.size(), 1u);
    const std::string& packet = sent[0];
    const size_t body = packet.find("\n\n") + 2;
    char head[64];
    std::snprintf(head, sizeof head, "PLS SUBMIT\nContent-Length: %zu\nMesg-Id: ", packet.size() - body);
    EXPECT_EQ(packet.rfind(head, 0), 0u) << packet;
    EXPECT_EQ(ReportEntries(packet), (std::vector<std::string> {
                                         "Beacon0: Cell c234-15-1000-4321 20",
                                         "Beacon1: WiFi w0000000000A1 -40",
                                         "Beacon2: WiFi w0000000000B2 -50",
                                         "Beacon3: WiFi w0000000000C3 -60",
                                         "v=1",
                                     }));
}

TEST_F(AggregatorTest, AConfirmedReportIsNotRepeatedWithinTheHour)
{
    SignIn();
    ASSERT_EQ(sent.size(), 1u);
    SetOwnLocation(51.5f, -0.12f);
    Confirm();
    NextCycle();
    EXPECT_EQ(sent.size(), 1u) << "unchanged and confirmed";

    simulator::Set("radio.cell", "mcc=234 mnc=15 lac=1000 cell=9999 rx=20");
    NextCycle();
    const DWORD movedAt = GetTickCount();
    ASSERT_EQ(sent.size(), 2u) << "the phone moved to another cell";
    EXPECT_EQ(ReportEntries(sent[1])[0], "Beacon0: Cell c234-15-1000-9999 20");

    Confirm();
    ASSERT_TRUE(AdvanceUntil([&] { return sent.size() > 2; }, 2 * ProviderAggregator::kResendSeconds * 1000, 10000));
    const DWORD waited = GetTickCount() - movedAt;
    EXPECT_GT(waited, ProviderAggregator::kResendSeconds * 1000) << "the same report only after an hour";
    EXPECT_LT(waited, (ProviderAggregator::kResendSeconds + 300) * 1000) << "a cycle soon after the hour sends it";
    EXPECT_EQ(ReportEntries(sent.back())[0], "Beacon0: Cell c234-15-1000-9999 20");
}

TEST_F(AggregatorTest, AnUnconfirmedOrRefusedReportIsSentAgain)
{
    SignIn();
    ASSERT_EQ(sent.size(), 1u);
    NextCycle();
    EXPECT_EQ(sent.size(), 2u) << "no profile update since it went";
    EXPECT_EQ(sent[1].substr(sent[1].find("\n\n")), sent[0].substr(sent[0].find("\n\n")));

    online = false;
    SetOwnLocation(51.5f, -0.12f);
    Confirm();
    simulator::Set("radio.cell", "mcc=234 mnc=15 lac=1 cell=2 rx=3");
    NextCycle();
    EXPECT_EQ(sent.size(), 2u);
    online = true;
    NextCycle();
    ASSERT_EQ(sent.size(), 3u) << "the refused report goes once the connection takes it";
    EXPECT_EQ(ReportEntries(sent[2])[0], "Beacon0: Cell c234-15-1-2 3");
}

TEST_F(AggregatorTest, AFixBecomesTheOwnLocationAndGoesIntoTheReport)
{
    simulator::Set("radio", "off");
    simulator::Set("gps", "present");
    simulator::Set("gps.fix", "48.85 2.35 2.0 3.0 6");
    // The receiver is looked for when the plug-in starts.
    LocationPlugin::Get().Stop();
    LocationPlugin::Get().Start();
    QV_SetSettingLong(kSettingLocationMode, kLocationModeGps);
    SetConnectionState(100);
    Advance(3000, 500);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(ReportEntries(sent[0]), (std::vector<std::string> { "Loc0: GPS 48.850000 2.350000 5.000000", "v=1" }));
    LocationData own {};
    own.size = sizeof own;
    ASSERT_NE(QV_GetLocationData(static_cast<DataMapHandle>(QV_GetVariantPtr(kVariantUserData)), &own), 0);
    EXPECT_NEAR(own.latitude, 48.85f, 1e-4);
    EXPECT_NEAR(own.longitude, 2.35f, 1e-4);
    EXPECT_NEAR(own.accuracy, 5.0f, 1e-4);
}

TEST_F(AggregatorTest, NothingHeardSendsNothingAndLeavingTheModesStopsTheCycles)
{
    simulator::Set("radio", "off");
    SignIn();
    NextCycle();
    EXPECT_TRUE(sent.empty());

    simulator::Set("radio", "on");
    LocationPlugin::Get().SetLocationMode(kLocationModeManual, true);
    EXPECT_FALSE(ProviderAggregator::Existing()->Armed());
    const int refreshes = m_refreshCount;
    Advance(3 * ProviderAggregator::kCycleMilliseconds, 10000);
    EXPECT_EQ(m_refreshCount, refreshes) << "no more wake-ups";
    EXPECT_TRUE(sent.empty());
}

}
