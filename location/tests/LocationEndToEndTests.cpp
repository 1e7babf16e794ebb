// location.dll loaded as the program loads it, beside the real messaging plug-in signed in to the
// development server: the simulated phone moves from cell to cell and the server receives the
// reports, and confirms them with the own location in the profile.
#include "../../connection/tests/ServerFixture.h"

#include "LocationNames.h"

#include <api/Api.h>
#include <platform/DeviceSimulator.h>

namespace {

using servertest::SessionTest;
namespace simulator = platform::simulator;

class LocationEndToEnd : public SessionTest {
protected:
    void TearDown() override
    {
        simulator::UseHostClock();
        // Stops both plug-ins and clears the plug-in list, which would name the unloaded object.
        SessionTest::TearDown();
        if (m_location) {
            if (auto unload = reinterpret_cast<PluginUnloadProc>(GetProcAddressW(m_location, u"PluginUnload")))
                unload();
        }
    }

    // Loads location.dll from the device's program folder, as the program does, and starts it.
    Plugin* LoadLocation()
    {
        std::string folder = root + "/Program Files/Yarvo";
        std::filesystem::create_directories(folder);
        std::filesystem::copy_file(std::string(YARVO_PROGRAM_DIR) + "/location.dll", folder + "/location.dll.new",
                                   std::filesystem::copy_options::overwrite_existing);
        std::filesystem::rename(folder + "/location.dll.new", folder + "/location.dll");
        m_location = LoadLibraryW(u"\\Program Files\\Yarvo\\location.dll");
        EXPECT_NE(m_location, nullptr);
        if (!m_location)
            return nullptr;
        auto load = reinterpret_cast<PluginLoadProc>(GetProcAddressW(m_location, u"PluginLoad"));
        EXPECT_NE(load, nullptr);
        Plugin* plugin = nullptr;
        if (!load || load(kPluginInterfaceVersion, &plugin, nullptr) != 1 || !plugin)
            return nullptr;
        plugin->module = m_location;
        QV_PluginAdd(plugin);
        plugin->Start();
        return plugin;
    }

    // The "PLS SUBMIT" packets the server received from demo so far, as the control port tells.
    std::string Reports() { return Control(R"({"cmd": "received", "command": "PLS SUBMIT", "user": "demo"})"); }

    static size_t Count(const std::string& text, const std::string& what)
    {
        size_t n = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
            ++n;
        return n;
    }

    // Pumps with the device clock held, moving it on a step whenever nothing is left to handle.
    bool PumpDeviceTime(const std::function<bool()>& condition, DWORD step, int seconds = 60)
    {
        return pump::Until(condition, std::chrono::seconds(seconds), [step] { simulator::AdvanceClock(step); });
    }

    HMODULE m_location { nullptr };
};

TEST_F(LocationEndToEnd, PluginLoadAnswersInterfaceVersionFiveOnly)
{
    m_needsServer = false;
    Plugin* plugin = LoadLocation();
    ASSERT_NE(plugin, nullptr);
    EXPECT_EQ(plugin->started, 1);
    EXPECT_STREQ(plugin->Name(), "");
    auto load = reinterpret_cast<PluginLoadProc>(GetProcAddressW(m_location, u"PluginLoad"));
    const struct {
        int32_t version;
        int32_t result;
    } cases[] = { { 4, 0 }, { 6, 0 }, { kPluginInterfaceVersion, 1 } };
    for (const auto& c : cases) {
        Plugin* again = plugin;
        EXPECT_EQ(load(c.version, &again, nullptr), c.result) << c.version;
        EXPECT_EQ(again, c.result ? plugin : nullptr) << c.version;
    }
}

TEST_F(LocationEndToEnd, ThePhoneMovesAndTheServerReceivesItsReports)
{
    simulator::Set("radio.cell", "mcc=234 mnc=15 lac=1000 cell=2000 rx=20");
    simulator::Set("wifi", "present");
    simulator::Set("wifi.ap.0", "1 00163E5A1B2C -48 infra Station");
    // demo (id 1001) agreed on this phone before and chose the beacons.
    QV_SetSettingLong(kSettingLocationOptIn, 1);
    QV_SetSettingString(kSettingLocationLastUser, "1001");
    QV_SetSettingLong(kSettingLocationMode, kLocationModeBeacons);
    StartServer();
    UseServers(ports);
    WriteCredentials("demo", "demo");
    LoadAndStart();
    ASSERT_NE(LoadLocation(), nullptr);
    ASSERT_TRUE(WaitForState(100));
    simulator::HoldClock();

    // The refresh that signing in started ends 6 s of device time later with the first report.
    ASSERT_TRUE(PumpDeviceTime([&] { return Count(Reports(), "c234-15-1000-2000") == 1; }, 200));
    std::string first = Reports();
    EXPECT_EQ(Count(first, "w00163E5A1B2C"), 1u) << first;
    // The server placed the phone and said so in the own profile.
    ASSERT_TRUE(PumpUntil([] {
        LocationData own {};
        own.size = sizeof own;
        return QV_GetLocationData(static_cast<DataMapHandle>(QV_GetVariantPtr(kVariantUserData)), &own) != 0
            && (own.mask & kLocationMaskName);
    }));

    // The phone travels: another cell, the station's access point out of range.
    simulator::Set("radio.cell", "mcc=234 mnc=15 lac=1001 cell=3000 rx=25");
    simulator::Set("wifi.ap.0", "");
    ASSERT_TRUE(PumpDeviceTime([&] { return Count(Reports(), "c234-15-1001-3000") == 1; }, 1000));
    std::string later = Reports();
    EXPECT_EQ(Count(later, "\"command\": \"PLS SUBMIT\""), 2u) << later;
    EXPECT_EQ(Count(later, "w00163E5A1B2C"), 1u) << "only the first report heard the station";
}

}
