// The GPS side on the simulated phone: the presence check after loading, the device opened only in
// the GPS mode and for two polls at a time, and which fixes count.
#include "LocationTest.h"

#include "GpsLocationProvider.h"
#include "LocationNames.h"
#include "LocationPlugin.h"
#include "LocationProviderManager.h"

namespace {

using locationtest::LocationTest;
namespace simulator = platform::simulator;

class GpsProviderTest : public LocationTest {
protected:
    void SetUp() override
    {
        LocationTest::SetUp();
        simulator::Set("gps", "present");
        simulator::Set("gps.fix", "51.5 -0.12 4.0 5.0 7");
    }

    void TearDown() override
    {
        delete LocationPlugin::Existing();
        LocationTest::TearDown();
    }

    // The plug-in in `mode`, opted in, without its providers (the test makes its own).
    void UseMode(int32_t mode)
    {
        SignInAs(1001);
        QV_SetSettingLong(kSettingLocationOptIn, 1);
        QV_SetSettingString(kSettingLocationLastUser, "1001");
        LocationPlugin::Get().SetLocationMode(mode, false);
    }

    static int Count(const std::vector<std::string>& texts, const std::string& prefix)
    {
        int n = 0;
        for (const auto& text : texts)
            n += text.rfind(prefix, 0) == 0;
        return n;
    }
};

TEST_F(GpsProviderTest, PresenceIsCheckedOnceAfterLoadingAndTheDeviceOpensOnlyInTheGpsMode)
{
    UseMode(kLocationModeBeacons);
    LocationProviderManager& manager = LocationProviderManager::Get();
    GpsLocationProvider& gps = manager.Gps();
    EXPECT_FALSE(manager.GpsAvailable());
    EXPECT_FALSE(gps.DeviceOpen()) << "opened for the check, closed at once";
    Advance(GpsLocationProvider::kPresenceCheckMilliseconds);
    EXPECT_TRUE(gps.Present());
    EXPECT_TRUE(manager.GpsAvailable());
    manager.StartAll();
    EXPECT_FALSE(gps.DeviceOpen()) << "mode 2 never opens the device";
    EXPECT_FALSE(gps.IsActive());

    LocationPlugin::Get().SetLocationMode(kLocationModeGps, false);
    manager.StartAll();
    EXPECT_TRUE(gps.DeviceOpen());
    EXPECT_TRUE(gps.IsActive());
    manager.StopAll();
    EXPECT_FALSE(gps.DeviceOpen());
    const auto texts = simulator::RecordTexts("gps");
    EXPECT_EQ(Count(texts, "state"), 1) << "one presence check";
    EXPECT_EQ(Count(texts, "open #"), 2);
    EXPECT_EQ(Count(texts, "close #"), 2);
    const auto power = simulator::RecordTexts("power");
    EXPECT_EQ(Count(power, "set GPD0:"), Count(power, "release GPD0:")) << "no power held for a closed receiver";
    delete &manager;
}

TEST_F(GpsProviderTest, TwoPollsPerStartThenTheDeviceIsClosed)
{
    UseMode(kLocationModeGps);
    GpsLocationProvider gps;
    Advance(GpsLocationProvider::kPresenceCheckMilliseconds);
    ASSERT_TRUE(gps.DeviceOpen()) << "present in the GPS mode: the check opens it";
    EXPECT_TRUE(gps.Refresh());
    EXPECT_TRUE(gps.Refresh());
    EXPECT_FALSE(gps.DeviceOpen());
    EXPECT_FALSE(gps.Refresh());
    LocationReading reading;
    EXPECT_FALSE(gps.GetReading(reading));
    gps.Start();
    EXPECT_TRUE(gps.Refresh());
}

TEST_F(GpsProviderTest, WhichFixesCount)
{
    const struct {
        const char* fix;
        bool taken;
        const char* accuracy;
    } cases[] = {
        { "51.5 -0.12 4.0 5.0 7", true, "10.000000" },
        { "51.5 -0.12 30.0 5.0 7", true, "75.000000" },
        { "51.5 -0.12 30.1 5.0 7", false, nullptr },
        { "90 180.5 1.0 1.0 4", true, "2.500000" },
        { "-90.5 10 1.0 1.0 4", false, nullptr },
        { "10 -180.5 1.0 1.0 4", false, nullptr },
    };
    UseMode(kLocationModeGps);
    GpsLocationProvider gps;
    Advance(GpsLocationProvider::kPresenceCheckMilliseconds);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fix);
        simulator::Set("gps.fix", c.fix);
        gps.Start();
        EXPECT_EQ(gps.Refresh(), c.taken);
        LocationReading reading;
        ASSERT_EQ(gps.GetReading(reading), c.taken);
        if (c.taken) {
            EXPECT_EQ(reading.kind, "GPS");
            EXPECT_EQ(reading.accuracy, c.accuracy);
        }
    }
    simulator::Set("gps.fix", "51.5 -0.12 4.0 5.0 7");
    gps.Start();
    LocationReading reading;
    ASSERT_TRUE(gps.Refresh());
    ASSERT_TRUE(gps.GetReading(reading));
    EXPECT_EQ(reading.latitude, "51.500000");
    EXPECT_EQ(reading.longitude, "-0.120000");
    EXPECT_EQ(reading.satellites, "7 Satellites");

    simulator::Set("gps.fix", "");
    gps.Start();
    EXPECT_FALSE(gps.Refresh()) << "no fix received";
    simulator::Set("gps.fix", "51.5 -0.12 4.0 5.0 7");
    Advance(GpsLocationProvider::kMaximumFixAge + 1000, 1000);
    gps.Start();
    EXPECT_FALSE(gps.Refresh()) << "a fix older than 25 s";
}

TEST_F(GpsProviderTest, TheLongerRecordsOfNewerDrivers)
{
    simulator::Set("gps.device_size", "332");
    simulator::Set("gps.position_size", "376");
    UseMode(kLocationModeGps);
    GpsLocationProvider gps;
    Advance(GpsLocationProvider::kPresenceCheckMilliseconds);
    EXPECT_TRUE(gps.Present());
    EXPECT_TRUE(gps.Refresh());
    const auto texts = simulator::RecordTexts("gps");
    EXPECT_EQ(Count(texts, "state 216 -> 87"), 1);
    EXPECT_EQ(Count(texts, "state 332 -> 0"), 1);
}

TEST_F(GpsProviderTest, WhatCountsAsAReceiver)
{
    const struct {
        const char* name;
        const char* key;
        const char* value;
        bool present;
        bool polled;
    } cases[] = {
        { "on", "gps.state", "on", true, true },
        { "no library", "gps", "absent", false, false },
        { "device off", "gps.state", "off", false, true },
        { "state unknown and unnamed", "gps.state", "unknown", false, true },
        { "state unknown with a named driver", "gps.state", "unknown-named", true, true },
        { "open fails", "gps.open", "fails", false, false },
    };
    UseMode(kLocationModeGps);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        simulator::Reset();
        simulator::Set("gps", "present");
        simulator::Set("gps.fix", "51.5 -0.12 4.0 5.0 7");
        simulator::Set(c.key, c.value);
        GpsLocationProvider gps;
        Advance(GpsLocationProvider::kPresenceCheckMilliseconds);
        EXPECT_EQ(gps.Present(), c.present);
        gps.Start();
        EXPECT_EQ(gps.Refresh(), c.polled) << "the GPS mode opens whatever device answers";
    }
}

}
