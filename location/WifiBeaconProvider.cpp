#include "WifiBeaconProvider.h"

#include "LibraryEntries.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

constexpr size_t kBssidSize = sizeof(NDIS_WLAN_BSSID);

template<class T>
T Field(const BYTE* item, size_t offset)
{
    T value;
    std::memcpy(&value, item + offset, sizeof value);
    return value;
}

}

WifiBeaconProvider::~WifiBeaconProvider()
{
    CancelWait();
    Unload();
}

void WifiBeaconProvider::Start()
{
    m_enabled = true;
    if (m_library)
        return;
    m_enabled = LoadEntries(m_library, u"wzcsapi.dll", LibraryEntry { m_query, u"WZCQueryInterface" },
                            LibraryEntry { m_enumerate, u"WZCEnumInterfaces" },
                            LibraryEntry { m_refresh, u"WZCRefreshInterface" },
                            LibraryEntry { m_delete, u"WZCDeleteIntfObj" });
}

void WifiBeaconProvider::Stop()
{
    Unload();
    m_enabled = false;
}

void WifiBeaconProvider::Unload()
{
    UnloadEntries(m_library, m_query, m_enumerate, m_refresh, m_delete);
}

bool WifiBeaconProvider::Refresh()
{
    m_inProgress = true;
    if (m_enabled && !m_library)
        Start();
    bool started = false;
    ForEachInterface([&](INTF_ENTRY& entry) {
        DWORD answered = 0;
        if (m_refresh(nullptr, INTF_ALL, &entry, &answered) == ERROR_SUCCESS)
            started = true;
    });
    if (!started) {
        m_readings.clear();
        return false;
    }
    AwaitAnswers();
    return true;
}

void WifiBeaconProvider::TakeAnswers()
{
    m_readings.clear();
    if (!m_library)
        Start();
    ForEachInterface([&](INTF_ENTRY& entry) {
        DWORD answered = 0;
        if (m_query(nullptr, INTF_ALL, &entry, &answered) != ERROR_SUCCESS)
            return;
        if ((answered & INTF_BSSIDLIST) && entry.rdBSSIDList.dwDataLen && (entry.dwCtlFlags & INTFCTL_OIDSSUPP)) {
            BeaconReadingSet seen;
            ReadBssidList(entry, seen);
            for (size_t kept = 0; kept < kStrongestKept && !seen.empty(); ++kept) {
                auto strongest = std::max_element(seen.begin(), seen.end(),
                    [](const BeaconReading& a, const BeaconReading& b) { return a.signal < b.signal; });
                m_readings.insert(*strongest);
                seen.erase(strongest);
            }
        }
        m_delete(&entry);
    });
    m_inProgress = false;
}

void WifiBeaconProvider::ForEachInterface(const std::function<void(INTF_ENTRY&)>& use)
{
    if (!m_library)
        return;
    INTFS_KEY_TABLE table {};
    if (m_enumerate(nullptr, &table) != ERROR_SUCCESS)
        return;
    for (DWORD i = 0; i < table.dwNumIntfs; ++i) {
        INTF_ENTRY entry {};
        entry.wszGuid = table.pIntfs[i].wszGuid;
        use(entry);
    }
    LocalFree(table.pIntfs);
}

void WifiBeaconProvider::ReadBssidList(const INTF_ENTRY& entry, BeaconReadingSet& seen)
{
    const bool extended = entry.bInitialized != 0;
    // The short items are read only beside their control data.
    if (!extended && entry.rdCtrlData.dwDataLen == 0)
        return;
    const size_t stride = extended ? WZC_BSSID_EXTENDED_SIZE : kBssidSize;
    const size_t shift = extended ? WZC_BSSID_EXTENDED_SHIFT : 0;
    const BYTE* list = entry.rdBSSIDList.pData;
    const size_t length = entry.rdBSSIDList.dwDataLen;
    if (!list || length < sizeof(ULONG))
        return;
    const auto count = Field<ULONG>(list, 0);
    // The adapter's count is trusted no further than the bytes it handed over.
    const size_t items = std::min<size_t>(count, (length - sizeof(ULONG)) / stride);
    for (size_t i = 0; i < items; ++i) {
        const BYTE* item = list + sizeof(ULONG) + i * stride;
        if (Field<ULONG>(item, shift + offsetof(NDIS_WLAN_BSSID, InfrastructureMode)) != Ndis802_11Infrastructure)
            continue;
        const BYTE* mac = item + shift + offsetof(NDIS_WLAN_BSSID, MacAddress);
        char id[13];
        std::snprintf(id, sizeof id, "%02X%02X%02X%02X%02X%02X", mac[0], mac[1], mac[2], mac[3], mac[4], mac[5]);
        const auto ssidLength = std::min<ULONG>(
            Field<ULONG>(item, shift + offsetof(NDIS_WLAN_BSSID, Ssid) + offsetof(NDIS_802_11_SSID, SsidLength)), 32);
        const char* ssid = reinterpret_cast<const char*>(item + shift + offsetof(NDIS_WLAN_BSSID, Ssid)
                                                         + offsetof(NDIS_802_11_SSID, Ssid));
        std::string name = "SSID: " + std::string(ssid, strnlen(ssid, ssidLength));
        seen.insert(BeaconReading { Beacon { name, "WiFi", id },
                                    Field<LONG>(item, shift + offsetof(NDIS_WLAN_BSSID, Rssi)) });
    }
}

void WifiBeaconProvider::ListBeacons(BeaconReadingSet& out)
{
    out.insert(m_readings.begin(), m_readings.end());
}
