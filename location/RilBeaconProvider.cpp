#include "RilBeaconProvider.h"

#include <pm.h>

#include <cstdio>
#include <cstdlib>

namespace {

// A numeric operator name is the country code followed by a two-digit network code.
constexpr uint32_t kLowestCountryCode = 200;

}

class RilBeaconProvider::Lock {
public:
    explicit Lock(RilBeaconProvider& provider)
        : m_provider(provider)
    {
        EnterCriticalSection(&m_provider.m_lock);
        ++m_provider.m_lockDepth;
    }
    ~Lock()
    {
        --m_provider.m_lockDepth;
        LeaveCriticalSection(&m_provider.m_lock);
    }
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;

private:
    RilBeaconProvider& m_provider;
};

RilBeaconProvider::RilBeaconProvider()
{
    InitializeCriticalSection(&m_lock);
}

RilBeaconProvider::~RilBeaconProvider()
{
    Stop();
    CancelWait();
    {
        Lock hold(*this);
        m_requests.clear();
    }
    DeleteCriticalSection(&m_lock);
}

void RilBeaconProvider::Start()
{
    if (!m_ril) {
        if (!m_power)
            m_power = SetPowerRequirement(u"RIL1:", D0, POWER_NAME | POWER_FORCE, nullptr, 0);
        RIL_Initialize(1, &RilBeaconProvider::OnResult, &RilBeaconProvider::OnNotify, 0xFFFFFFFFu,
                       reinterpret_cast<DWORD_PTR>(this), &m_ril);
    }
    m_enabled = true;
}

void RilBeaconProvider::Stop()
{
    // After it returns no answer of the handle runs any more.
    if (m_ril)
        RIL_Deinitialize(m_ril);
    m_ril = nullptr;
    if (m_power)
        ReleasePowerRequirement(m_power);
    m_power = nullptr;
    m_enabled = false;
}

bool RilBeaconProvider::Refresh()
{
    if (m_enabled && !m_ril)
        Start();
    bool requested = false;
    Lock hold(*this);
    m_cell = Cell {};
    if (m_ril)
        requested = Expect(RIL_GetCellTowerInfo(m_ril), &RilBeaconProvider::OnCellTowerInfo);
    if (requested)
        AwaitAnswers();
    return requested;
}

bool RilBeaconProvider::Expect(HRESULT id, Handler handler)
{
    if (id <= 0)
        return false;
    m_requests[id] = handler;
    return true;
}

void RilBeaconProvider::OnResult(DWORD code, HRESULT id, const void* data, DWORD size, DWORD_PTR parameter)
{
    auto* self = reinterpret_cast<RilBeaconProvider*>(parameter);
    Lock hold(*self);
    auto found = self->m_requests.find(id);
    if (found == self->m_requests.end())
        return;
    Handler handler = found->second;
    self->m_requests.erase(found);
    (self->*handler)(code, data, size);
}

void RilBeaconProvider::OnCellTowerInfo(DWORD code, const void* data, DWORD size)
{
    if (code != RIL_RESULT_OK || !data || size < sizeof(RILCELLTOWERINFO))
        return;
    const auto* info = static_cast<const RILCELLTOWERINFO*>(data);
    if ((info->dwParams & RIL_PARAM_CTI_MOBILECOUNTRYCODE) && info->dwMobileCountryCode >= kLowestCountryCode) {
        m_cell.country = info->dwMobileCountryCode;
        m_cell.valid |= Country;
    }
    if (info->dwParams & RIL_PARAM_CTI_MOBILENETWORKCODE) {
        m_cell.network = info->dwMobileNetworkCode;
        m_cell.valid |= Network;
    }
    if (info->dwParams & RIL_PARAM_CTI_LOCATIONAREACODE) {
        m_cell.area = info->dwLocationAreaCode;
        m_cell.valid |= Area;
    }
    if (info->dwParams & RIL_PARAM_CTI_CELLID) {
        m_cell.cell = info->dwCellID;
        m_cell.valid |= CellId;
    }
    if (info->dwParams & RIL_PARAM_CTI_RXLEVEL) {
        m_cell.signal = static_cast<int32_t>(info->dwRxLevel);
        m_cell.valid |= Signal;
    }
    if (!(m_cell.valid & Country) || !(m_cell.valid & Network))
        Expect(RIL_GetCurrentOperator(m_ril, RIL_OPFORMAT_NUM), &RilBeaconProvider::OnOperator);
    else
        AskSignalIfUnknown();
}

void RilBeaconProvider::OnOperator(DWORD code, const void* data, DWORD size)
{
    if (code == RIL_RESULT_OK && data && size >= sizeof(RILOPERATORNAMES)) {
        const auto* names = static_cast<const RILOPERATORNAMES*>(data);
        if (names->dwParams & RIL_PARAM_ON_NUMNAME) {
            char text[MAXLENGTH_OPERATOR_NUMERIC + 1] = {};
            std::snprintf(text, sizeof text, "%.*s", MAXLENGTH_OPERATOR_NUMERIC, names->szNumName);
            const auto number = static_cast<uint32_t>(std::strtoul(text, nullptr, 10));
            m_cell.network = number % 100;
            m_cell.valid |= Network;
            m_cell.country = number / 100;
            if (m_cell.country >= kLowestCountryCode)
                m_cell.valid |= Country;
        }
    }
    AskSignalIfUnknown();
}

void RilBeaconProvider::AskSignalIfUnknown()
{
    if (!(m_cell.valid & Signal))
        Expect(RIL_GetSignalQuality(m_ril), &RilBeaconProvider::OnSignalQuality);
}

void RilBeaconProvider::OnSignalQuality(DWORD code, const void* data, DWORD size)
{
    if (code != RIL_RESULT_OK || !data || size < sizeof(RILSIGNALQUALITY))
        return;
    const auto* quality = static_cast<const RILSIGNALQUALITY*>(data);
    if (quality->dwParams & RIL_PARAM_SQ_SIGNALSTRENGTH) {
        m_cell.signal = quality->nSignalStrength;
        m_cell.valid |= Signal;
    } else {
        m_cell.signal = 0;
        m_cell.valid &= ~static_cast<uint32_t>(Signal);
    }
}

void RilBeaconProvider::TakeAnswers()
{
    Lock hold(*this);
    m_requests.clear();
}

void RilBeaconProvider::ListBeacons(BeaconReadingSet& out)
{
    Cell cell;
    {
        Lock hold(*this);
        cell = m_cell;
    }
    if (cell.valid != All)
        return;
    char id[64];
    std::snprintf(id, sizeof id, "%d-%d-%d-%d", static_cast<int>(cell.country), static_cast<int>(cell.network),
                  static_cast<int>(cell.area), static_cast<int>(cell.cell));
    out.insert(BeaconReading { Beacon { "Primary Cell", "Cell", id }, cell.signal });
}
