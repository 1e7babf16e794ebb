#include "DeviceFixture.h"

#include <connmgr.h>
#include <platform/DeviceSimulator.h>
#include <windows.h>

#include <fstream>

namespace {

using platform::testing::DeviceTest;

class Devices : public DeviceTest {
protected:
    void SetUp() override
    {
        DeviceTest::SetUp();
        platform::simulator::Reset();
    }
    void WriteSimulator(const std::string& text)
    {
        WriteHostFile(root + "/.device/simulator.ini", text);
        platform::simulator::Reset();
    }
};

SYSTEMTIME local_in(DWORD milliseconds)
{
    SYSTEMTIME now;
    GetLocalTime(&now);
    FILETIME ft;
    SystemTimeToFileTime(&now, &ft);
    ULARGE_INTEGER t;
    t.LowPart = ft.dwLowDateTime;
    t.HighPart = ft.dwHighDateTime;
    t.QuadPart += static_cast<ULONGLONG>(milliseconds) * 10000;
    ft.dwLowDateTime = t.LowPart;
    ft.dwHighDateTime = t.HighPart;
    SYSTEMTIME st;
    FileTimeToSystemTime(&ft, &st);
    return st;
}

HANDLE arm(const char16_t* application, const SYSTEMTIME& when)
{
    std::u16string app(application);
    CE_NOTIFICATION_TRIGGER trigger {};
    trigger.dwSize = sizeof trigger;
    trigger.dwType = CNT_TIME;
    trigger.lpszApplication = app.data();
    trigger.stStartTime = when;
    CE_USER_NOTIFICATION notification {};
    return CeSetUserNotificationEx(nullptr, &trigger, &notification);
}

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

}
