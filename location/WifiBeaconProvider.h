// The WiFi access points in range, through wireless zero configuration loaded at run time: a
// refresh asks every wireless interface for a new scan and reads the results 6 seconds later,
// keeping the five strongest infrastructure access points.
#pragma once

#include "WaitingBeaconProvider.h"

#include <wzcsapi.h>

#include <functional>

class WifiBeaconProvider final : public WaitingBeaconProvider {
public:
    WifiBeaconProvider() = default;
    ~WifiBeaconProvider() override;

    std::string Name() const override { return "WinCE WiFi Beacon Provider"; }
    int32_t Kind() const override { return kWifiBeacons; }
    void ListBeacons(BeaconReadingSet& out) override;
    bool Refresh() override;
    void Start() override;
    void Stop() override;

    static constexpr size_t kStrongestKept = 5;

private:
    using EnumInterfacesProc = DWORD (*)(LPWSTR, PINTFS_KEY_TABLE);
    using QueryInterfaceProc = DWORD (*)(LPWSTR, DWORD, PINTF_ENTRY, LPDWORD);
    using RefreshInterfaceProc = DWORD (*)(LPWSTR, DWORD, PINTF_ENTRY, LPDWORD);
    using DeleteIntfObjProc = void (*)(PINTF_ENTRY);

    // Reads the scan's results.
    void TakeAnswers() override;
    void Unload();
    // Runs `use` on an entry naming each wireless interface, then frees the interface table.
    void ForEachInterface(const std::function<void(INTF_ENTRY&)>& use);
    // The access points of one queried interface, added to `seen`.
    static void ReadBssidList(const INTF_ENTRY& entry, BeaconReadingSet& seen);

    HMODULE m_library { nullptr };
    QueryInterfaceProc m_query { nullptr };
    EnumInterfacesProc m_enumerate { nullptr };
    RefreshInterfaceProc m_refresh { nullptr };
    DeleteIntfObjProc m_delete { nullptr };
    bool m_inProgress { true };
    BeaconReadingSet m_readings;
};
