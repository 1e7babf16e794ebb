#include <DeviceTest.h>

#include "devices/DeviceSimulator.h"
#include "kernel/DeviceRoot.h"

#include "TimeNotifications.h"

#include <connmgr.h>
#include <platform/DeviceSimulator.h>
#include <windows.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <optional>
#include <thread>

namespace {

using testdevice::DeviceTest;
using platform::testing::arm;
using platform::testing::local_in;

class Devices : public DeviceTest {
protected:
    void SetUp() override
    {
        platform::simulator::Reset();
    }
    void WriteSimulator(const std::string& text)
    {
        testdevice::WriteHostFile(root + "/.device/simulator.ini", text);
        platform::simulator::Reset();
    }
};

TEST_F(Devices, UserNotificationSignalsItsNamedEventAtTheLocalTime)
{
    HANDLE event = CreateEventW(nullptr, FALSE, FALSE, u"5a5a1000");
    SYSTEMTIME when = local_in(300);
    HANDLE n = arm(u"\\\\.\\Notifications\\NamedEvents\\5a5a1000", when);
    ASSERT_NE(n, nullptr);
    auto pending = platform::simulator::PendingNotifications();
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(pending[0].event_name, u"5a5a1000");
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT);
    ASSERT_EQ(WaitForSingleObject(event, 30000), WAIT_OBJECT_0);
    SYSTEMTIME now;
    GetLocalTime(&now);
    FILETIME a, b;
    SystemTimeToFileTime(&when, &a);
    SystemTimeToFileTime(&now, &b);
    EXPECT_GE(CompareFileTime(&b, &a), 0); // not before its time
    EXPECT_TRUE(platform::simulator::PendingNotifications().empty());
    EXPECT_EQ(WaitForSingleObject(event, 1500), WAIT_TIMEOUT); // fired once
    EXPECT_TRUE(CeClearUserNotification(n));
    CloseHandle(n);
    CloseHandle(event);
}

TEST_F(Devices, ClearedNotificationNeverFiresAndTestsCanFireEarly)
{
    HANDLE event = CreateEventW(nullptr, FALSE, FALSE, u"early");
    HANDLE cleared = arm(u"\\\\.\\Notifications\\NamedEvents\\early", local_in(200));
    ASSERT_TRUE(CeClearUserNotification(cleared));
    CloseHandle(cleared);
    EXPECT_EQ(WaitForSingleObject(event, 1500), WAIT_TIMEOUT);

    HANDLE later = arm(u"\\\\.\\Notifications\\NamedEvents\\early", local_in(3600 * 1000));
    EXPECT_EQ(platform::simulator::FireNotifications(), 1);
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0);
    CloseHandle(later);
    CloseHandle(event);

    EXPECT_EQ(arm(u"\\Windows\\app.exe", local_in(1000)), nullptr);
    SYSTEMTIME bad {};
    EXPECT_EQ(arm(u"\\\\.\\Notifications\\NamedEvents\\x", bad), nullptr);
}

TEST_F(Devices, DeviceIdIsStablePerApplicationAndDevice)
{
    BYTE app[] = "MorvantaClient";
    BYTE first[20], second[20], other[20];
    DWORD n = 20;
    ASSERT_EQ(GetDeviceUniqueID(app, 14, 1, first, &n), S_OK);
    EXPECT_EQ(n, 20u);
    ASSERT_EQ(GetDeviceUniqueID(app, 14, 1, second, &n), S_OK);
    EXPECT_EQ(memcmp(first, second, 20), 0);
    BYTE app2[] = "AnotherProgram";
    ASSERT_EQ(GetDeviceUniqueID(app2, 14, 1, other, &n), S_OK);
    EXPECT_NE(memcmp(first, other, 20), 0);
    EXPECT_NE(std::vector<BYTE>(first, first + 20), std::vector<BYTE>(20, 0));
    EXPECT_EQ(GetDeviceUniqueID(app, 4, 1, first, &n), E_INVALIDARG); // too little application data
    DWORD small = 10;
    EXPECT_LT(GetDeviceUniqueID(app, 14, 1, first, &small), 0);
    EXPECT_EQ(small, 20u);

    // Looked up the way the system does.
    HMODULE core = LoadLibraryW(u"coredll.dll");
    auto proc = reinterpret_cast<HRESULT (*)(LPBYTE, DWORD, DWORD, LPBYTE, DWORD*)>(GetProcAddress(core, "GetDeviceUniqueID"));
    ASSERT_NE(proc, nullptr);
    EXPECT_EQ(proc(app, 14, 1, second, &n), S_OK);
    EXPECT_EQ(memcmp(first, second, 20), 0);
    FreeLibrary(core);

    WriteSimulator("device_id = 00112233445566778899aabbccddeeff\n");
    ASSERT_EQ(GetDeviceUniqueID(app, 14, 1, second, &n), S_OK);
    EXPECT_NE(memcmp(first, second, 20), 0); // another device
    // Settings are enciphered under this identifier, so it is pinned: SHA-1 of the device's
    // identifier bytes followed by the application data.
    const BYTE expected[20] = { 0xad, 0x37, 0xaa, 0x41, 0xfa, 0xfb, 0xf6, 0xf1, 0xb4, 0x40,
                                0xc9, 0x83, 0xe2, 0x27, 0x15, 0x80, 0xf2, 0x32, 0xb3, 0x3c };
    EXPECT_EQ(std::vector<BYTE>(second, second + 20), std::vector<BYTE>(expected, expected + 20));
}

TEST_F(Devices, DataConnectionFollowsTheSimulator)
{
    GUID network {};
    ASSERT_EQ(ConnMgrMapURL(u"server.example", &network, nullptr), S_OK);
    EXPECT_EQ(memcmp(&network, &IID_DestNetInternet, sizeof network), 0);
    struct Case {
        const char* file;
        HRESULT result;
        DWORD status;
    };
    const Case cases[] = {
        { "", S_OK, CONNMGR_STATUS_CONNECTED },
        { "data_connection = fails\n", E_FAIL, CONNMGR_STATUS_CONNECTIONFAILED },
        { "data_connection = timeout\n", E_FAIL, CONNMGR_STATUS_WAITINGCONNECTION },
    };
    for (const auto& c : cases) {
        WriteSimulator(c.file);
        CONNMGR_CONNECTIONINFO info {};
        info.cbSize = sizeof info;
        info.dwParams = CONNMGR_PARAM_GUIDDESTNET;
        info.dwPriority = CONNMGR_PRIORITY_HIPRIBKGND;
        info.guidDestNet = network;
        HANDLE connection = nullptr;
        DWORD status = 0;
        EXPECT_EQ(ConnMgrEstablishConnectionSync(&info, &connection, 10, &status), c.result) << c.file;
        EXPECT_EQ(status, c.status) << c.file;
        ASSERT_NE(connection, nullptr);
        EXPECT_EQ(ConnMgrReleaseConnection(connection, 0), S_OK);
        EXPECT_TRUE(CloseHandle(connection));
    }
    platform::simulator::SetDataConnection(platform::simulator::DataConnection::Fails);
    HANDLE connection = nullptr;
    CONNMGR_CONNECTIONINFO info {};
    DWORD status = 0;
    EXPECT_EQ(ConnMgrEstablishConnectionSync(&info, &connection, 10, &status), E_FAIL);
    CloseHandle(connection);
    EXPECT_EQ(platform::simulator::DataConnectionRequests(), 2); // counted since the last reset
}

TEST_F(Devices, PowerCallsAreRecorded)
{
    EXPECT_TRUE(PowerPolicyNotify(PPN_UNATTENDEDMODE, 1));
    SystemIdleTimerReset();
    SystemIdleTimerReset();
    EXPECT_TRUE(PowerPolicyNotify(PPN_UNATTENDEDMODE, 0));
    auto notices = platform::simulator::PowerNotices();
    ASSERT_EQ(notices.size(), 2u);
    EXPECT_EQ(notices[0].message, static_cast<DWORD>(PPN_UNATTENDEDMODE));
    EXPECT_EQ(notices[0].data, 1u);
    EXPECT_EQ(notices[1].data, 0u);
    EXPECT_EQ(platform::simulator::IdleTimerResets(), 2);
}

TEST_F(Devices, OperatorNameAndLanguageFromTheSimulatorFile)
{
    WriteSimulator("# a phone on a network\noperator = Morvanta Mobile\nlanguage = 0809\nhost.server.example = 127.0.0.1\n");
    HKEY key;
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"System\\State\\Phone", 0, KEY_QUERY_VALUE, &key), ERROR_SUCCESS);
    WCHAR name[32] = {};
    DWORD size = sizeof name;
    ASSERT_EQ(RegQueryValueExW(key, u"Current Operator Name", nullptr, nullptr, reinterpret_cast<BYTE*>(name), &size), ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_EQ(std::u16string(name), u"Morvanta Mobile");
    EXPECT_EQ(GetUserDefaultLangID(), 0x0809);
    platform::simulator::SetOperatorName(u"Other");
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"System\\State\\Phone", 0, KEY_QUERY_VALUE, &key), ERROR_SUCCESS);
    size = sizeof name;
    RegQueryValueExW(key, u"Current Operator Name", nullptr, nullptr, reinterpret_cast<BYTE*>(name), &size);
    RegCloseKey(key);
    EXPECT_EQ(std::u16string(name), u"Other");
}

TEST_F(Devices, SimulatedClockFrozenMovedAndWrapping)
{
    SYSTEMTIME start {};
    start.wYear = 2009;
    start.wMonth = 3;
    start.wDay = 7;
    start.wHour = 23;
    start.wMinute = 59;
    start.wSecond = 30;
    platform::simulator::SetClock(start, false);
    SYSTEMTIME now;
    GetSystemTime(&now);
    EXPECT_EQ(now.wHour, 23);
    EXPECT_EQ(now.wSecond, 30);
    EXPECT_EQ(now.wDayOfWeek, 6);

    platform::simulator::SetTickCount(0xFFFFFFF0u);
    DWORD before = GetTickCount();
    platform::simulator::AdvanceClock(90000);
    DWORD after = GetTickCount();
    EXPECT_LT(after, before); // wrapped
    EXPECT_GE(static_cast<DWORD>(after - before), 90000u);
    GetSystemTime(&now);
    EXPECT_EQ(now.wDay, 8);
    EXPECT_EQ(now.wMinute, 1);
    EXPECT_EQ(now.wSecond, 0);

    // The offset of the local clock, in minutes, as the time-zone reporter computes it.
    struct Case {
        const char* rule;
        int minutes;
    };
    const Case cases[] = { { "UTC-3", 180 }, { "UTC+5", -300 }, { "UTC0", 0 } };
    for (const auto& c : cases) {
        platform::simulator::SetTimeZone(c.rule);
        SYSTEMTIME local, utc;
        GetLocalTime(&local);
        GetSystemTime(&utc);
        FILETIME l, u;
        SystemTimeToFileTime(&local, &l);
        SystemTimeToFileTime(&utc, &u);
        auto ticks = [](const FILETIME& f) { return static_cast<int64_t>((static_cast<uint64_t>(f.dwHighDateTime) << 32) | f.dwLowDateTime); };
        EXPECT_EQ((ticks(l) - ticks(u)) / 600000000, c.minutes) << c.rule;
    }
    platform::simulator::UseHostClock();
    unsetenv("TZ");
    tzset();
}

TEST_F(Devices, MovingTheClockFiresDueNotifications)
{
    platform::simulator::SetTimeZone("UTC0");
    SYSTEMTIME start {};
    start.wYear = 2010;
    start.wMonth = 1;
    start.wDay = 1;
    start.wHour = 12;
    platform::simulator::SetClock(start, false);
    HANDLE event = CreateEventW(nullptr, FALSE, FALSE, u"wake");
    SYSTEMTIME due = start;
    due.wMinute = 1;
    due.wSecond = 30;
    HANDLE n = arm(u"\\\\.\\Notifications\\NamedEvents\\wake", due);
    ASSERT_NE(n, nullptr);
    // Held before its time: a wait's own time-out would count held device time too.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT);
    // Set by the time the move returns, so the mover's next look finds it; not a moment early.
    platform::simulator::AdvanceClock(89999);
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT);
    EXPECT_EQ(platform::simulator::PendingNotifications().size(), 1u);
    platform::simulator::AdvanceClock(1);
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0);
    EXPECT_TRUE(platform::simulator::PendingNotifications().empty());
    CloseHandle(n);
    CloseHandle(event);
    platform::simulator::UseHostClock();
    unsetenv("TZ");
    tzset();
}

// The timeline's steps run on their own thread once the device clock reaches them.
bool setting_becomes(const std::string& key, const std::optional<std::string>& value)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (platform::DeviceSimulator::Get().Setting(key) != value) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

TEST_F(Devices, TheTimelineGivesSettingsWhenTheDeviceClockReachesThem)
{
    auto& simulator = platform::DeviceSimulator::Get();
    platform::simulator::HoldClock();
    // Steps of one time run in the file's order; a step marks how far the timeline has run.
    WriteSimulator("radio.signal = 5\n"
                   "@1000 radio.signal = 9\n"
                   "@999 step = one\n"
                   "@1000 step = two\n"
                   "@1500 radio.signal =\n");
    DWORD start = GetTickCount();
    EXPECT_EQ(simulator.Setting("radio.signal"), "5");
    platform::simulator::AdvanceClock(999);
    ASSERT_TRUE(setting_becomes("step", "one"));
    EXPECT_EQ(simulator.Setting("radio.signal"), "5") << "not before its time";
    platform::simulator::AdvanceClock(1);
    ASSERT_TRUE(setting_becomes("step", "two"));
    EXPECT_EQ(simulator.Setting("radio.signal"), "9");
    EXPECT_EQ(simulator.SettingTime("radio.signal"), start + 1000) << "stamped by the device clock";
    platform::simulator::AdvanceClock(500);
    EXPECT_TRUE(setting_becomes("radio.signal", std::nullopt)) << "an empty value removes it";

    // From a test, and dropped by a fresh start.
    platform::simulator::At(100, "radio.signal", "7");
    platform::simulator::Reset();
    platform::simulator::At(200, "step", "three");
    platform::simulator::AdvanceClock(200);
    ASSERT_TRUE(setting_becomes("step", "three"));
    EXPECT_EQ(simulator.Setting("radio.signal"), "5");
    platform::simulator::UseHostClock();
}

TEST_F(Devices, VersionDevicesAndLocale)
{
    OSVERSIONINFOW info {};
    info.dwOSVersionInfoSize = sizeof info;
    ASSERT_TRUE(GetVersionExW(&info));
    EXPECT_EQ(info.dwMajorVersion, 5u);
    EXPECT_EQ(info.dwPlatformId, static_cast<DWORD>(VER_PLATFORM_WIN32_CE));
    WriteSimulator("os_version = 5.2.21889\n");
    ASSERT_TRUE(GetVersionExW(&info));
    EXPECT_EQ(info.dwBuildNumber, 21889u);

    EXPECT_EQ(CreateFileW(u"GPD0:", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));

    struct Case {
        LCTYPE type;
        std::u16string text;
    };
    const Case cases[] = {
        { LOCALE_SMONTHNAME1, u"January" },
        { LOCALE_SMONTHNAME1 + 11, u"December" },
        { LOCALE_SABBREVMONTHNAME1 + 2, u"Mar" },
        { LOCALE_SDAYNAME1, u"Monday" },
        { LOCALE_SDAYNAME1 + 6, u"Sunday" },
        { LOCALE_SDECIMAL, u"." },
        { LOCALE_SSHORTDATE, u"dd/MM/yyyy" },
    };
    for (const auto& c : cases) {
        WCHAR out[32];
        EXPECT_EQ(GetLocaleInfoW(LOCALE_USER_DEFAULT, c.type, nullptr, 0), static_cast<int>(c.text.size()) + 1);
        EXPECT_EQ(GetLocaleInfoW(LOCALE_USER_DEFAULT, c.type, out, 32), static_cast<int>(c.text.size()) + 1);
        EXPECT_EQ(std::u16string(out), c.text);
    }
}

}
