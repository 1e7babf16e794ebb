// Wireless zero configuration over the simulator's access points. A refresh starts a scan that
// ends after the simulator's scan time; a query answers what the last finished scan saw, as a
// counted list of fixed-stride items (104 bytes, or the longer kind when the simulator asks).
#include "devices/DeviceSimulator.h"
#include "devices/DeviceWorker.h"
#include "kernel/DeviceText.h"

#include <wzcsapi.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <sstream>
#include <vector>

using namespace platform;

namespace {

const char* const kDefaultInterface = "{7D1E4C2A-5B3F-4E8D-9A60-1C2B3D4E5F60}";

struct AccessPoint {
    BYTE mac[6] {};
    LONG rssi { 0 };
    bool infrastructure { true };
    std::string ssid;
};

// "<interface number> <MAC> <RSSI> infra|adhoc <SSID>"; the SSID may hold spaces.
bool parse_access_point(const std::string& text, size_t& interface, AccessPoint& point)
{
    std::istringstream in(text);
    std::string mac, mode;
    if (!(in >> interface >> mac >> point.rssi >> mode) || mac.size() != 12)
        return false;
    for (int i = 0; i < 6; ++i) {
        char* end = nullptr;
        std::string pair = mac.substr(i * 2, 2);
        point.mac[i] = static_cast<BYTE>(std::strtoul(pair.c_str(), &end, 16));
        if (*end)
            return false;
    }
    point.infrastructure = mode != "adhoc";
    std::getline(in >> std::ws, point.ssid);
    if (point.ssid.size() > 32)
        point.ssid.resize(32);
    return true;
}

std::vector<std::string> interfaces()
{
    std::istringstream in(DeviceSimulator::Get().Setting("wifi.interfaces").value_or(kDefaultInterface));
    std::vector<std::string> out;
    std::string guid;
    while (in >> guid)
        if (guid != "none")
            out.push_back(guid);
    return out;
}

template<class T>
T* local_alloc(size_t bytes)
{
    return static_cast<T*>(LocalAlloc(LPTR, bytes));
}

class WirelessNetworks {
public:
    static WirelessNetworks& Get()
    {
        static auto* networks = new WirelessNetworks;
        return *networks;
    }

    DWORD Refresh(const std::string& guid)
    {
        auto& simulator = DeviceSimulator::Get();
        auto all = interfaces();
        size_t index = 0;
        while (index < all.size() && all[index] != guid)
            ++index;
        if (index == all.size()) {
            simulator.Record("wifi", "refresh " + guid + " unknown");
            return ERROR_FILE_NOT_FOUND;
        }
        if (simulator.Setting("wifi.refresh").value_or("ok") == "refused") {
            simulator.Record("wifi", "refresh " + guid + " refused");
            return ERROR_GEN_FAILURE;
        }
        simulator.Record("wifi", "refresh " + guid);
        DWORD scan = static_cast<DWORD>(std::strtoul(simulator.Setting("wifi.scan").value_or("2000").c_str(), nullptr, 10));
        m_worker.After(scan, this, [this, guid, index] { EndScan(guid, index + 1); });
        return ERROR_SUCCESS;
    }

    // The last finished scan of `guid`, or nothing when none has finished.
    std::vector<AccessPoint> LastScan(const std::string& guid)
    {
        unsigned generation = DeviceSimulator::Get().generation();
        std::lock_guard<std::mutex> hold(m_lock);
        if (m_generation != generation) {
            m_generation = generation;
            m_scans.clear();
        }
        auto it = m_scans.find(guid);
        return it == m_scans.end() ? std::vector<AccessPoint> {} : it->second;
    }

private:
    void EndScan(const std::string& guid, size_t number)
    {
        std::vector<AccessPoint> seen;
        for (const auto& [key, text] : DeviceSimulator::Get().Settings("wifi.ap.")) {
            size_t on = 0;
            AccessPoint point;
            if (parse_access_point(text, on, point) && on == number)
                seen.push_back(point);
        }
        DeviceSimulator::Get().Record("wifi", "scanned " + guid + " " + std::to_string(seen.size()));
        unsigned generation = DeviceSimulator::Get().generation();
        std::lock_guard<std::mutex> hold(m_lock);
        if (m_generation != generation) {
            m_generation = generation;
            m_scans.clear();
        }
        m_scans[guid] = std::move(seen);
    }

    std::mutex m_lock;
    std::map<std::string, std::vector<AccessPoint>> m_scans;
    unsigned m_generation { 0 };
    DeviceWorker m_worker;
};

// The list as the adapter answers it: a count, then items of `stride` bytes whose fields start
// `shift` bytes in (the longer kind keeps its length first, then the same fields further on).
std::vector<BYTE> bssid_list(const std::vector<AccessPoint>& points, size_t stride, size_t shift)
{
    std::vector<BYTE> list(sizeof(ULONG) + points.size() * stride);
    ULONG count = static_cast<ULONG>(points.size());
    std::memcpy(list.data(), &count, sizeof count);
    for (size_t i = 0; i < points.size(); ++i) {
        NDIS_WLAN_BSSID item {};
        item.Length = static_cast<ULONG>(stride);
        std::memcpy(item.MacAddress, points[i].mac, 6);
        item.Ssid.SsidLength = static_cast<ULONG>(points[i].ssid.size());
        std::memcpy(item.Ssid.Ssid, points[i].ssid.data(), points[i].ssid.size());
        item.Rssi = points[i].rssi;
        item.NetworkTypeInUse = 1;
        item.Configuration.Length = sizeof item.Configuration;
        item.Configuration.BeaconPeriod = 100;
        item.Configuration.DSConfig = 2437000;
        item.InfrastructureMode = points[i].infrastructure ? Ndis802_11Infrastructure : Ndis802_11IBSS;
        BYTE* at = list.data() + sizeof(ULONG) + i * stride;
        std::memcpy(at, &item.Length, sizeof item.Length);
        std::memcpy(at + shift, &item, sizeof item);
    }
    return list;
}

void set_raw(RAW_DATA& raw, const void* bytes, size_t size)
{
    raw.pData = local_alloc<BYTE>(size);
    raw.dwDataLen = raw.pData ? static_cast<DWORD>(size) : 0;
    if (raw.pData)
        std::memcpy(raw.pData, bytes, size);
}

}

DWORD WZCEnumInterfaces(LPWSTR, PINTFS_KEY_TABLE table)
{
    if (!table)
        return ERROR_INVALID_PARAMETER;
    auto all = interfaces();
    // One block holds the entries and their texts, so the caller's one LocalFree frees all.
    size_t bytes = all.size() * sizeof(INTF_KEY_ENTRY);
    for (const auto& guid : all)
        bytes += (guid.size() + 1) * sizeof(WCHAR);
    table->dwNumIntfs = static_cast<DWORD>(all.size());
    table->pIntfs = all.empty() ? nullptr : local_alloc<INTF_KEY_ENTRY>(bytes);
    if (!all.empty() && !table->pIntfs)
        return ERROR_NOT_ENOUGH_MEMORY;
    auto* text = reinterpret_cast<WCHAR*>(table->pIntfs + all.size());
    for (size_t i = 0; i < all.size(); ++i) {
        std::u16string wide = WideFromUtf8(all[i]);
        std::memcpy(text, wide.c_str(), (wide.size() + 1) * sizeof(WCHAR));
        table->pIntfs[i].wszGuid = text;
        text += wide.size() + 1;
    }
    DeviceSimulator::Get().Record("wifi", "enumerate " + std::to_string(all.size()));
    return ERROR_SUCCESS;
}

DWORD WZCRefreshInterface(LPWSTR, DWORD, PINTF_ENTRY entry, LPDWORD answered)
{
    if (answered)
        *answered = 0;
    if (!entry || !entry->wszGuid)
        return ERROR_INVALID_PARAMETER;
    DWORD result = WirelessNetworks::Get().Refresh(Utf8FromWide(entry->wszGuid));
    if (result == ERROR_SUCCESS && answered)
        *answered = INTF_LIST_SCAN;
    return result;
}

DWORD WZCQueryInterface(LPWSTR, DWORD fields, PINTF_ENTRY entry, LPDWORD answered)
{
    if (answered)
        *answered = 0;
    if (!entry || !entry->wszGuid)
        return ERROR_INVALID_PARAMETER;
    auto& simulator = DeviceSimulator::Get();
    std::string guid = Utf8FromWide(entry->wszGuid);
    auto all = interfaces();
    if (std::find(all.begin(), all.end(), guid) == all.end()) {
        simulator.Record("wifi", "query " + guid + " unknown");
        return ERROR_FILE_NOT_FOUND;
    }
    LPWSTR keep = entry->wszGuid;
    std::memset(entry, 0, sizeof *entry);
    entry->wszGuid = keep;
    std::u16string description = u"Wireless LAN";
    entry->wszDescr = local_alloc<WCHAR>((description.size() + 1) * sizeof(WCHAR));
    if (entry->wszDescr)
        std::memcpy(entry->wszDescr, description.c_str(), (description.size() + 1) * sizeof(WCHAR));
    entry->ulMediaState = 0;
    entry->nInfraMode = Ndis802_11Infrastructure;
    entry->dwCtlFlags = INTFCTL_ENABLED | (simulator.Setting("wifi.oids").value_or("yes") == "yes" ? INTFCTL_OIDSSUPP : 0);
    bool extended = simulator.Setting("wifi.format").value_or("104") == "196";
    const BYTE control[8] = { 1 };
    set_raw(entry->rdCtrlData, control, sizeof control);
    entry->bInitialized = extended ? TRUE : FALSE;
    DWORD out = fields & (INTF_DESCR | INTF_NDISMEDIA | INTF_INFRAMODE);
    std::string text = "query " + guid;
    if ((fields & INTF_BSSIDLIST) && simulator.Setting("wifi.list").value_or("bssid") == "bssid") {
        auto points = WirelessNetworks::Get().LastScan(guid);
        auto list = extended ? bssid_list(points, WZC_BSSID_EXTENDED_SIZE, WZC_BSSID_EXTENDED_SHIFT)
                             : bssid_list(points, sizeof(NDIS_WLAN_BSSID), 0);
        set_raw(entry->rdBSSIDList, list.data(), list.size());
        out |= INTF_BSSIDLIST;
        text += " " + std::to_string(points.size()) + " x " + (extended ? "196" : "104");
    } else {
        text += " without list";
    }
    if (answered)
        *answered = out;
    simulator.Record("wifi", text);
    return ERROR_SUCCESS;
}

void WZCDeleteIntfObj(PINTF_ENTRY entry)
{
    if (!entry)
        return;
    // wszGuid is the caller's (it points into the interface table).
    LocalFree(entry->wszDescr);
    entry->wszDescr = nullptr;
    for (RAW_DATA* raw : { &entry->rdSSID, &entry->rdBSSID, &entry->rdBSSIDList, &entry->rdStSSIDList, &entry->rdCtrlData }) {
        LocalFree(raw->pData);
        raw->pData = nullptr;
        raw->dwDataLen = 0;
    }
}
