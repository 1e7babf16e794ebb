// WiFi scans and the GPS driver as the location providers read them: the libraries exist only
// on a phone with the device, the access point list is read at a fixed stride of either kind,
// the GPS records are taken at one size and refused at the other, and stale fixes lose their
// valid bits.
#include "SimulatedDevice.h"

#include <gpsapi.h>
#include <wzcsapi.h>

#include <cstring>

namespace {

using platform::testing::SimulatedDevice;

class Wifi : public SimulatedDevice {
protected:
    struct Seen {
        std::string mac;
        std::string ssid;
        LONG rssi;
        ULONG mode;
        bool operator==(const Seen&) const = default;
    };
    // Reads the list the way the WiFi provider does: the stride from the entry's last field.
    static std::vector<Seen> Read(const INTF_ENTRY& entry)
    {
        std::vector<Seen> out;
        const BYTE* list = entry.rdBSSIDList.pData;
        ULONG count;
        std::memcpy(&count, list, 4);
        bool short_items = entry.bInitialized == 0 && entry.rdCtrlData.dwDataLen != 0;
        size_t stride = short_items ? 104 : 196, shift = short_items ? 0 : 8;
        EXPECT_EQ(entry.rdBSSIDList.dwDataLen, 4 + count * stride);
        for (ULONG i = 0; i < count; ++i) {
            const BYTE* item = list + 4 + i * stride + shift;
            Seen s {};
            char mac[13];
            std::snprintf(mac, sizeof mac, "%02X%02X%02X%02X%02X%02X", item[4], item[5], item[6], item[7], item[8], item[9]);
            s.mac = mac;
            ULONG length;
            std::memcpy(&length, item + 12, 4);
            s.ssid.assign(reinterpret_cast<const char*>(item + 16), std::min<ULONG>(length, 32));
            std::memcpy(&s.rssi, item + 52, 4);
            std::memcpy(&s.mode, item + 92, 4);
            out.push_back(s);
        }
        return out;
    }
    // Enumerates, refreshes every interface, lets the scan end and queries the first one.
    DWORD ScanAndQuery(INTF_ENTRY& entry, DWORD& answered)
    {
        INTFS_KEY_TABLE table {};
        EXPECT_EQ(WZCEnumInterfaces(nullptr, &table), 0u);
        EXPECT_GE(table.dwNumIntfs, 1u);
        for (DWORD i = 0; i < table.dwNumIntfs; ++i) {
            INTF_ENTRY refresh {};
            refresh.wszGuid = table.pIntfs[i].wszGuid;
            DWORD flags = 0;
            EXPECT_EQ(WZCRefreshInterface(nullptr, INTF_ALL, &refresh, &flags), 0u);
        }
        PassTime(2000);
        std::memset(&entry, 0, sizeof entry);
        entry.wszGuid = table.pIntfs[0].wszGuid;
        DWORD result = WZCQueryInterface(nullptr, INTF_ALL, &entry, &answered);
        entry.wszGuid = nullptr;
        LocalFree(table.pIntfs);
        return result;
    }
};

TEST_F(Wifi, TheLibraryExistsOnlyOnAPhoneWithWifi)
{
    EXPECT_EQ(LoadLibraryW(u"wzcsapi.dll"), nullptr);
    Set("wifi", "present");
    HMODULE library = LoadLibraryW(u"wzcsapi.dll");
    ASSERT_NE(library, nullptr);
    for (const char* name : { "WZCEnumInterfaces", "WZCQueryInterface", "WZCRefreshInterface", "WZCDeleteIntfObj" })
        EXPECT_NE(GetProcAddress(library, name), nullptr) << name;
    FreeLibrary(library);
}

TEST_F(Wifi, ScansAnswerTheAccessPointsAtEitherStride)
{
    Set("wifi", "present");
    Set("wifi.ap.a", "1 00112233AABB -48 infra Home network");
    Set("wifi.ap.b", "1 0A0B0C0D0E0F -80 adhoc ad hoc");
    Set("wifi.ap.c", "1 FFEEDDCCBBAA -60 infra 0123456789abcdef0123456789abcdefXYZ");
    Set("wifi.ap.d", "2 999999999999 -30 infra elsewhere");
    const std::vector<Seen> expected = {
        { "00112233AABB", "Home network", -48, 1 },
        { "0A0B0C0D0E0F", "ad hoc", -80, 0 },
        { "FFEEDDCCBBAA", "0123456789abcdef0123456789abcdef", -60, 1 }, // 32 bytes at most, not terminated
    };
    for (const char* format : { "104", "196" }) {
        SCOPED_TRACE(format);
        Set("wifi.format", format);
        INTF_ENTRY entry;
        DWORD answered = 0;
        ASSERT_EQ(ScanAndQuery(entry, answered), 0u);
        EXPECT_TRUE(answered & INTF_BSSIDLIST);
        EXPECT_TRUE(entry.dwCtlFlags & INTFCTL_OIDSSUPP);
        ASSERT_NE(entry.rdBSSIDList.dwDataLen, 0u);
        EXPECT_EQ(Read(entry), expected);
        WZCDeleteIntfObj(&entry);
        EXPECT_EQ(entry.rdBSSIDList.pData, nullptr);
    }
}

TEST_F(Wifi, AScanIsReadOnlyOnceItEndsAndAdapterFaultsShow)
{
    Set("wifi", "present");
    Set("wifi.ap.a", "1 00112233AABB -48 infra Home");
    Set("wifi.scan", "3000");
    INTFS_KEY_TABLE table {};
    ASSERT_EQ(WZCEnumInterfaces(nullptr, &table), 0u);
    INTF_ENTRY entry {};
    entry.wszGuid = table.pIntfs[0].wszGuid;
    DWORD flags = 0;
    ASSERT_EQ(WZCRefreshInterface(nullptr, INTF_ALL, &entry, &flags), 0u);
    ASSERT_EQ(WZCQueryInterface(nullptr, INTF_ALL, &entry, &flags), 0u);
    entry.wszGuid = table.pIntfs[0].wszGuid;
    EXPECT_EQ(Read(entry).size(), 0u) << "the scan has not ended";
    WZCDeleteIntfObj(&entry);
    ASSERT_TRUE(PassTimeUntil([&] { return Texts("wifi").back().rfind("scanned", 0) == 0; }));
    ASSERT_EQ(WZCQueryInterface(nullptr, INTF_ALL, &entry, &flags), 0u);
    EXPECT_EQ(Read(entry).size(), 1u);
    WZCDeleteIntfObj(&entry);
    LocalFree(table.pIntfs);

    struct Case {
        const char* key;
        const char* value;
        DWORD interfaces;
        bool refresh_ok;
        bool list;
        bool oids;
    };
    const Case cases[] = {
        { "wifi.interfaces", "none", 0, false, false, false },
        { "wifi.refresh", "refused", 1, false, true, true },
        { "wifi.list", "none", 1, true, false, true },
        { "wifi.oids", "no", 1, true, true, false },
        { "wifi.interfaces", "{A} {B}", 2, true, true, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " = " + c.value);
        platform::simulator::Reset();
        Set("wifi", "present");
        Set(c.key, c.value);
        INTFS_KEY_TABLE keys {};
        ASSERT_EQ(WZCEnumInterfaces(nullptr, &keys), 0u);
        EXPECT_EQ(keys.dwNumIntfs, c.interfaces);
        if (keys.dwNumIntfs) {
            INTF_ENTRY e {};
            e.wszGuid = keys.pIntfs[0].wszGuid;
            EXPECT_EQ(WZCRefreshInterface(nullptr, INTF_ALL, &e, &flags) == 0, c.refresh_ok);
            ASSERT_EQ(WZCQueryInterface(nullptr, INTF_ALL, &e, &flags), 0u);
            EXPECT_EQ((flags & INTF_BSSIDLIST) != 0, c.list);
            EXPECT_EQ((e.dwCtlFlags & INTFCTL_OIDSSUPP) != 0, c.oids);
            WZCDeleteIntfObj(&e);
        }
        LocalFree(keys.pIntfs);
    }
    INTF_ENTRY unknown {};
    std::u16string guid = u"{nothing}";
    unknown.wszGuid = guid.data();
    EXPECT_NE(WZCQueryInterface(nullptr, INTF_ALL, &unknown, &flags), 0u);
}

class Gps : public SimulatedDevice {
protected:
    void SetUp() override
    {
        SimulatedDevice::SetUp();
        Set("gps", "present");
    }
};

TEST_F(Gps, TheDriverAndItsDeviceExistOnlyOnAPhoneWithGps)
{
    Set("gps", "absent");
    EXPECT_EQ(LoadLibraryW(u"gpsapi.dll"), nullptr);
    EXPECT_EQ(CreateFileW(u"GPD0:", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr), INVALID_HANDLE_VALUE);
    Set("gps", "present");
    HMODULE library = LoadLibraryW(u"gpsapi.dll");
    ASSERT_NE(library, nullptr);
    for (const char* name : { "GPSOpenDevice", "GPSCloseDevice", "GPSGetPosition", "GPSGetDeviceState" })
        EXPECT_NE(GetProcAddress(library, name), nullptr) << name;
    FreeLibrary(library);
    HANDLE service = CreateFileW(u"GPD0:", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(service, INVALID_HANDLE_VALUE);
    DWORD returned = 1;
    EXPECT_TRUE(DeviceIoControl(service, IOCTL_SERVICE_START, nullptr, 0, nullptr, 0, &returned, nullptr));
    EXPECT_TRUE(CloseHandle(service));

    Set("gps.open", "fails");
    EXPECT_EQ(GPSOpenDevice(nullptr, nullptr, nullptr, 0), nullptr);
    EXPECT_EQ(GPSCloseDevice(nullptr), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST_F(Gps, RecordsAreTakenAtTheDriversSizeAndRefusedAtTheOther)
{
    struct Case {
        const char* key;
        const char* driver;
        DWORD asked;
        DWORD result;
    };
    const Case cases[] = {
        { "gps.device_size", "216", 216, 0 },
        { "gps.device_size", "216", 332, 87 },
        { "gps.device_size", "332", 216, 87 },
        { "gps.device_size", "332", 332, 0 },
        { "gps.position_size", "344", 344, 0 },
        { "gps.position_size", "344", 376, 87 },
        { "gps.position_size", "376", 344, 87 },
        { "gps.position_size", "376", 376, 0 },
    };
    Set("gps.fix", "48.85 2.35 4.0 5.0 7");
    HANDLE device = GPSOpenDevice(nullptr, nullptr, nullptr, 0);
    ASSERT_NE(device, nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + c.driver + " asked " + std::to_string(c.asked));
        Set(c.key, c.driver);
        std::vector<BYTE> record(c.asked + 16, 0xAB); // guard bytes after the record
        DWORD header[2] = { 1, c.asked };
        std::memcpy(record.data(), header, sizeof header);
        DWORD result = std::string(c.key) == "gps.device_size"
            ? GPSGetDeviceState(reinterpret_cast<GPS_DEVICE*>(record.data()))
            : GPSGetPosition(device, reinterpret_cast<GPS_POSITION*>(record.data()), 25000, 0);
        EXPECT_EQ(result, c.result);
        for (size_t i = c.asked; i < record.size(); ++i)
            ASSERT_EQ(record[i], 0xAB) << "written past the record at " << i;
        if (c.result == 0 && std::string(c.key) == "gps.position_size") {
            const auto* p = reinterpret_cast<const GPS_POSITION*>(record.data());
            EXPECT_EQ(p->dblLatitude, 48.85);
            EXPECT_EQ(p->dwSatelliteCount, 7u);
        }
    }
    EXPECT_EQ(GPSCloseDevice(device), 0u);
}

TEST_F(Gps, DeviceStatesAndStaleFixes)
{
    struct State {
        const char* setting;
        DWORD state;
        bool named;
    };
    for (const State& s : { State { "on", 1, true }, State { "off", 0, true }, State { "unknown", 0xFFFFFFFF, false },
                            State { "unknown-named", 0xFFFFFFFF, true } }) {
        Set("gps.state", s.setting);
        GPS_DEVICE d {};
        d.dwVersion = 1;
        d.dwSize = sizeof d;
        ASSERT_EQ(GPSGetDeviceState(&d), 0u);
        EXPECT_EQ(d.dwDeviceState, s.state) << s.setting;
        EXPECT_EQ(d.szGPSFriendlyName[0] != 0, s.named) << s.setting;
    }

    HANDLE device = GPSOpenDevice(nullptr, nullptr, nullptr, 0);
    ASSERT_NE(device, nullptr);
    auto poll = [&](DWORD maximum_age) {
        GPS_POSITION p {};
        p.dwVersion = 1;
        p.dwSize = sizeof p;
        EXPECT_EQ(GPSGetPosition(device, &p, maximum_age, 0), 0u);
        return p;
    };
    EXPECT_EQ(poll(25000).dwValidFields, 0u) << "no fix yet";
    Set("gps.fix", "-33.5 151.25 30.0 31.0 5");
    GPS_POSITION fresh = poll(25000);
    EXPECT_EQ(fresh.dwValidFields & 0x106u, 0x106u);
    EXPECT_FLOAT_EQ(fresh.flHorizontalDilutionOfPrecision, 30.0f); // filled with the position
    EXPECT_EQ(fresh.dblLongitude, 151.25);
    PassTime(20000);
    EXPECT_EQ(poll(25000).dwValidFields & 0x106u, 0x106u);
    PassTime(6000);
    EXPECT_EQ(poll(25000).dwValidFields, 0u) << "older than the maximum age";
    Set("gps.fix", "-33.5 151.25 30.0 31.0 5"); // a new fix of the same place
    EXPECT_EQ(poll(25000).dwValidFields & 0x106u, 0x106u);
    // A receiver that keeps its fix takes it anew every second: never older than that, and
    // stamped with the time it was taken.
    Set("gps.interval", "1000");
    PassTime(26400);
    GPS_POSITION kept = poll(25000);
    EXPECT_EQ(kept.dwValidFields & 0x106u, 0x106u);
    SYSTEMTIME now;
    GetSystemTime(&now);
    FILETIME taken, current;
    SystemTimeToFileTime(&kept.stUTCTime, &taken);
    SystemTimeToFileTime(&now, &current);
    auto ticks = [](const FILETIME& t) { return static_cast<uint64_t>(t.dwHighDateTime) << 32 | t.dwLowDateTime; };
    EXPECT_LT((ticks(current) - ticks(taken)) / 10000, 1000u) << "taken within the last second";
    Set("gps.interval", "");
    EXPECT_EQ(poll(25000).dwValidFields, 0u) << "without the interval, the fix is the one set 26 s ago";
    EXPECT_EQ(GPSCloseDevice(device), 0u);
    EXPECT_EQ(GPSGetPosition(device, &fresh, 25000, 0), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

}
