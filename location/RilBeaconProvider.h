// The serving cell tower, through the radio interface: a refresh asks for the cell, then for the
// operator or the signal when the cell's answer lacks them, and ends 6 seconds later whatever
// has arrived. The radio answers on its own thread; the request table and the cell data are
// touched only under the provider's lock.
#pragma once

#include "WaitingBeaconProvider.h"

#include <ril.h>

#include <cstdint>
#include <map>

class RilBeaconProvider final : public WaitingBeaconProvider {
public:
    RilBeaconProvider();
    ~RilBeaconProvider() override;

    std::string Name() const override { return "RIL Beacon Provider"; }
    int32_t Kind() const override { return kCellBeacons; }
    void ListBeacons(BeaconReadingSet& out) override;
    bool Refresh() override;
    void Start() override;
    void Stop() override;

private:
    using Handler = void (RilBeaconProvider::*)(DWORD code, const void* data, DWORD size);

    enum CellValue : uint32_t { Country = 0x01, Network = 0x02, Area = 0x04, CellId = 0x08, Signal = 0x10, All = 0x1F };
    struct Cell {
        uint32_t valid { 0 };
        uint32_t country { 0 };
        uint32_t network { 0 };
        uint32_t area { 0 };
        uint32_t cell { 0 };
        int32_t signal { 0 };
    };

    class Lock;

    static void OnResult(DWORD code, HRESULT id, const void* data, DWORD size, DWORD_PTR parameter);
    static void OnNotify(DWORD, const void*, DWORD, DWORD_PTR) { }
    // Answers after the wait find no request and are dropped.
    void TakeAnswers() override;
    // Under the lock: remembers who answers `id`; an id not above 0 made no request.
    bool Expect(HRESULT id, Handler handler);
    void OnCellTowerInfo(DWORD code, const void* data, DWORD size);
    void OnOperator(DWORD code, const void* data, DWORD size);
    void OnSignalQuality(DWORD code, const void* data, DWORD size);
    void AskSignalIfUnknown();

    HRIL m_ril { nullptr };
    HANDLE m_power { nullptr };
    std::map<HRESULT, Handler> m_requests;
    Cell m_cell;
    CRITICAL_SECTION m_lock {};
    int32_t m_lockDepth { 0 };
};
