// The plug-in object in the test process: the connection drives the mode, the mode needs the
// signed-in user's opt-in, leaving the modes clears what the server knows, movements rescan, and
// the "loc" section's rights are kept consistent.
#include "LocationTest.h"

#include "BeaconProviderManager.h"
#include "LocationNames.h"
#include "LocationOptInDialog.h"
#include "LocationPlugin.h"
#include "ProviderAggregator.h"
#include "RilBeaconProvider.h"

#include <platform_test.h>

namespace {

using locationtest::LocationTest;
namespace simulator = platform::simulator;

class LocationPluginTest : public LocationTest {
protected:
    void SetUp() override
    {
        LocationTest::SetUp();
        for (const char* name : { kEventLocationShow, kEventLocationHide, kEventLocationModeChanged })
            m_watches.push_back(QV_EventSubscribe(&LocationPluginTest::OnEvent, name, this, 0));
        plugin = &LocationPlugin::Get();
        plugin->Start();
    }

    void TearDown() override
    {
        for (Subscription* watch : m_watches)
            QV_EventUnsubscribe(watch);
        if (LocationOptInDialog* dialog = LocationOptInDialog::Existing())
            DestroyWindow(dialog->hwnd());
        delete LocationPlugin::Existing();
        LocationTest::TearDown();
    }

    void OptIn(const char* user)
    {
        QV_SetSettingLong(kSettingLocationOptIn, 1);
        QV_SetSettingString(kSettingLocationLastUser, user);
    }

    // The "SUB PROFILE UPDATE" packets sent since the last call.
    int ProfileUpdates()
    {
        int n = 0;
        for (size_t i = m_seen; i < sent.size(); ++i)
            n += sent[i].rfind("SUB PROFILE UPDATE", 0) == 0;
        m_seen = sent.size();
        return n;
    }

    std::string TakeEvents() { return std::exchange(m_events, std::string()); }

    LocationPlugin* plugin { nullptr };

private:
    static intptr_t OnEvent(void* context, void*)
    {
        auto* self = static_cast<LocationPluginTest*>(context);
        const int32_t mode = CurrentLocationMode();
        self->m_events += "|" + std::to_string(mode);
        return 0;
    }

    std::vector<Subscription*> m_watches;
    std::string m_events;
    size_t m_seen { 0 };
};

TEST_F(LocationPluginTest, SigningInAppliesTheStoredModeAndSigningOutTurnsItOffWithoutStoring)
{
    const struct {
        const char* name;
        int32_t stored;
        bool optedIn;
        bool manualProfile;
        int32_t mode;
        int32_t storedAfter;
    } cases[] = {
        { "not opted in", 3, false, false, 0, 0 },
        { "beacons", 2, true, false, 2, 2 },
        { "GPS", 3, true, false, 3, 3 },
        { "manual alone comes back as beacons", 1, true, false, 2, 2 },
        { "a position set by hand means manual", 3, true, true, 1, 1 },
        { "a position set by hand even when off was stored", 0, true, true, 1, 1 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SignInAs(1001);
        QV_SetSettingLong(kSettingLocationMode, c.stored);
        QV_SetSettingLong(kSettingLocationOptIn, c.optedIn ? 1 : 0);
        QV_SetSettingString(kSettingLocationLastUser, "1001");
        QV_RemoveDataMapEntry(static_cast<DataMapHandle>(QV_GetVariantPtr(kVariantUserData)), "loc");
        if (c.manualProfile)
            SetOwnLocation(51.5f, -0.12f, "Camden", "GB", true);
        SetConnectionState(100);
        EXPECT_EQ(plugin->Mode(), c.mode);
        EXPECT_EQ(QV_GetSettingLong(kSettingLocationMode, -1), c.storedAfter);
        EXPECT_EQ(LocationOptInDialog::Existing(), nullptr) << "signing in never asks";
        SetConnectionState(130);
        EXPECT_EQ(plugin->Mode(), 0);
        EXPECT_EQ(QV_GetSettingLong(kSettingLocationMode, -1), c.storedAfter) << "signing out stores nothing";
        SetConnectionState(0);
    }
}

TEST_F(LocationPluginTest, ShowAndHideFollowTheConnectionAndModeChangesAreTold)
{
    SignInAs(1001);
    OptIn("1001");
    QV_SetSettingLong(kSettingLocationMode, 2);
    SetConnectionState(40);
    EXPECT_EQ(TakeEvents(), "");
    SetConnectionState(100);
    // The mode changes before the section is shown.
    EXPECT_EQ(TakeEvents(), "|2|2");
    SetConnectionState(100);
    EXPECT_EQ(TakeEvents(), "");
    SetConnectionState(130);
    EXPECT_EQ(TakeEvents(), "|2|0");
}

TEST_F(LocationPluginTest, OffWhileSignedInClearsTheServersLocationButManualDoesNot)
{
    SignInAs(1001);
    OptIn("1001");
    QV_SetSettingLong(kSettingLocationMode, 2);
    SetConnectionState(100);
    SetOwnLocation(51.5f, -0.12f, "Camden", "GB");
    ProfileUpdates();
    plugin->SetLocationMode(kLocationModeManual, true);
    EXPECT_EQ(ProfileUpdates(), 0);
    plugin->SetLocationMode(kLocationModeOff, true);
    EXPECT_EQ(ProfileUpdates(), 1);
    LocationData own {};
    own.size = sizeof own;
    EXPECT_EQ(QV_GetLocationData(static_cast<DataMapHandle>(QV_GetVariantPtr(kVariantUserData)), &own), 0);
    EXPECT_EQ(QV_GetSettingLong(kSettingLocationMode, -1), 0);
}

TEST_F(LocationPluginTest, AnotherUserMustAgreeAgain)
{
    SignInAs(1001);
    QV_SetSettingLong(kSettingLocationMode, 2);
    plugin->SetLocationMode(kLocationModeBeacons, true);
    ASSERT_NE(LocationOptInDialog::Existing(), nullptr);
    SendMessageW(LocationOptInDialog::Existing()->hwnd(), WM_COMMAND, LocationOptInDialog::kAgree, 0);
    EXPECT_EQ(LocationOptInDialog::Existing(), nullptr);
    EXPECT_TRUE(plugin->IsOptedIn());
    EXPECT_EQ(plugin->Mode(), 2);

    SetConnectionState(130);
    SignInAs(2002);
    EXPECT_FALSE(plugin->IsOptedIn());
    SetConnectionState(100);
    EXPECT_EQ(plugin->Mode(), 0) << "signing in as another user turns location off";
    plugin->SetLocationMode(kLocationModeBeacons, true);
    EXPECT_NE(LocationOptInDialog::Existing(), nullptr) << "the first attempt to switch it on asks";
    EXPECT_EQ(plugin->Mode(), 0);

    SignOut();
    EXPECT_FALSE(plugin->IsOptedIn()) << "nobody signed in";
}

TEST_F(LocationPluginTest, MovingMoreThanFiveKilometresScansAgain)
{
    SignInAs(1001);
    OptIn("1001");
    plugin->SetLocationMode(kLocationModeBeacons, true);
    SetOwnLocation(51.5f, -0.12f);
    QV_EventRaise(kEventUserDataUpdated, nullptr);
    TimeOfDay first = plugin->LastRescanTime();
    // One degree of latitude is about 111.2 km.
    const struct {
        double kilometresNorth;
        bool rescans;
    } cases[] = { { 4.9, false }, { 5.1, true } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kilometresNorth);
        simulator::AdvanceClock(1000);
        SetOwnLocation(static_cast<float>(51.5 + c.kilometresNorth / 111.2), -0.12f);
        QV_EventRaise(kEventUserDataUpdated, nullptr);
        EXPECT_EQ(plugin->LastRescanTime().seconds != first.seconds, c.rescans);
    }

    plugin->SetLocationMode(kLocationModeManual, true);
    first = plugin->LastRescanTime();
    simulator::AdvanceClock(1000);
    SetOwnLocation(10.0f, 10.0f);
    QV_EventRaise(kEventUserDataUpdated, nullptr);
    EXPECT_EQ(plugin->LastRescanTime().seconds, first.seconds) << "only the automatic modes scan";
}

TEST_F(LocationPluginTest, ComingToTheFrontScansWhenThereIsNoPositionAndTheLastScanIsOld)
{
    SignInAs(1001);
    OptIn("1001");
    QV_SetSettingLong(kSettingLocationMode, 2);
    SetConnectionState(100);
    const int32_t start = plugin->LastRescanTime().seconds;
    simulator::AdvanceClock(300 * 1000);
    QV_EventRaise(kEventSystemActivated, nullptr);
    EXPECT_EQ(plugin->LastRescanTime().seconds, start);
    simulator::AdvanceClock(61 * 1000);
    SetOwnLocation(1.0f, 1.0f);
    QV_EventRaise(kEventSystemActivated, nullptr);
    EXPECT_EQ(plugin->LastRescanTime().seconds, start) << "a known position needs no scan";
    QV_RemoveDataMapEntry(static_cast<DataMapHandle>(QV_GetVariantPtr(kVariantUserData)), "loc");
    QV_EventRaise(kEventSystemActivated, nullptr);
    EXPECT_EQ(plugin->LastRescanTime().seconds, start + 361);
}

TEST_F(LocationPluginTest, TheLocationSectionsRightsAreKeptConsistent)
{
    const struct {
        const char* name;
        const char* stored; // "a b t"
        bool written;
        const char* after;
    } cases[] = {
        { "consistent", "6 1 0", false, "6 1 0" },
        { "b off: t on", "6 0 0", true, "6 0 1" },
        { "b and t on: t off", "6 1 1", true, "6 1 0" },
        { "fourth audience dropped", "7 1 0", true, "6 1 0" },
        { "b off and t already on", "14 0 1", false, "14 0 1" },
    };
    DataMapHandle rights = static_cast<DataMapHandle>(QV_GetVariantPtr(kVariantUserAcl));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int a = 0, b = 0, t = 0;
        std::sscanf(c.stored, "%d %d %d", &a, &b, &t);
        OwnedDataMap section = OwnedDataMap::New();
        QV_SetDataMapInt(section.Get(), "a", a);
        QV_SetDataMapInt(section.Get(), "b", b);
        QV_SetDataMapInt(section.Get(), "t", t);
        std::string bytes(static_cast<size_t>(QV_EncodeDataMap(section.Get(), nullptr)), '\0');
        QV_EncodeDataMap(section.Get(), bytes.data());
        QV_SetDataMapEntry(rights, "loc", bytes.data(), static_cast<int32_t>(bytes.size()));
        ProfileUpdates();
        QV_EventRaise(kEventUserAclUpdated, nullptr);
        EXPECT_EQ(ProfileUpdates(), c.written ? 1 : 0);
        ACLData after {};
        after.size = sizeof after;
        ASSERT_EQ(QV_GetACLData("loc", &after), 1);
        const int access = (after.contacts ? 2 : 0) | (after.groups ? 4 : 0) | (after.everyone ? 8 : 0) | (after.fourth ? 1 : 0);
        EXPECT_EQ(std::to_string(access) + " " + std::to_string(after.flagB) + " " + std::to_string(after.flagT), c.after);
    }
}

// Stopping the plug-in in the middle of its work leaves nothing of it running: the disclaimer it
// asked with goes with it, and a report whose cell is still being heard is never sent, however
// late the radio answers and however long the phone runs on.
TEST_F(LocationPluginTest, StoppingInTheMiddleOfItsWorkLeavesNothingRunning)
{
    SignInAs(1001);
    SetConnectionState(100);
    // Not opted in: switching on asks first.
    plugin->SetLocationMode(kLocationModeBeacons, true);
    ASSERT_NE(LocationOptInDialog::Existing(), nullptr);
    const HWND disclaimer = LocationOptInDialog::Existing()->hwnd();
    EXPECT_TRUE(IsWindowVisible(disclaimer));
    plugin->Stop();
    PlatformTest_RunUntilIdle();
    EXPECT_EQ(LocationOptInDialog::Existing(), nullptr);
    EXPECT_FALSE(IsWindow(disclaimer)) << "its window runs this library's code";

    // Opted in, a cycle starts and the radio takes its time with the cell.
    simulator::Set("radio.cell", "mcc=234 mnc=15 lac=1000 cell=4321 rx=20");
    simulator::Set("radio.delay", "3000");
    OptIn("1001");
    plugin->Start();
    plugin->SetLocationMode(kLocationModeBeacons, true);
    ASSERT_NE(ProviderAggregator::Existing(), nullptr);
    Advance(1000);
    const size_t sentBefore = sent.size();
    plugin->Stop();
    EXPECT_EQ(ProviderAggregator::Existing(), nullptr);
    Advance(RilBeaconProvider::kRefreshMilliseconds + 3 * ProviderAggregator::kCycleMilliseconds, 1000);
    EXPECT_EQ(sent.size(), sentBefore) << "no report after the stop";
    for (const auto& record : simulator::RecordTexts("radio"))
        EXPECT_NE(record.rfind("answer ", 0), 0u) << "the handle was closed before the answer was due: " << record;
    EXPECT_EQ(LocationOptInDialog::Existing(), nullptr);
    EXPECT_EQ(BeaconProviderManager::Existing(), nullptr);
}

}
