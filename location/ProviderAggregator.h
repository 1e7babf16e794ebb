// Turns what the providers found into location reports. In the automatic modes it wakes every
// 90 seconds, even from sleep, has both sides refresh, and when both have finished sends one
// "PLS SUBMIT" of every beacon and fix heard, unless the server already confirmed the same report
// within the hour. The first fix also becomes the user's own profile location.
#pragma once

#include "OneInstance.h"

#include <net/WakeupTimer.h>

#include <api/OwnedSubscription.h>
#include <api/Types.h>
#include <common/TimeOfDay.h>

#include <cstdint>
#include <vector>

class ProviderAggregator final : public WakeupTimer, public OneInstance<ProviderAggregator> {
public:
    ProviderAggregator();
    ~ProviderAggregator() override;

    // Starts a cycle now whose report is sent whatever it holds, and wakes every 90 s after.
    void Rescan();
    // An update of the own profile location arrived: an identical report needs no resend.
    void SetLastProfileUpdate(const TimeOfDay& when) { m_lastProfileUpdate = when; }

    const std::vector<uint8_t>& LastReport() const { return m_lastReport; }

    static constexpr uint32_t kCycleMilliseconds = 90000;
    static constexpr uint32_t kShortestCycleSeconds = 90;
    static constexpr int64_t kResendSeconds = 3600;

protected:
    void OnTimer() override { OnWakeUp(); }

private:
    void OnWakeUp();
    // One side's providers all finished: the report waits for the other side's.
    template <bool ProviderAggregator::*Side>
    static intptr_t OnSideComplete(void* context, void* parameter);
    void OnBothSidesDone();
    void BuildAndSendLocationReport();
    // Adds the providers' entries to the report; true when any was added.
    bool AddBeacons(DataMapHandle report);
    bool AddLocations(DataMapHandle report);

    std::vector<uint8_t> m_lastReport;
    int32_t m_refreshCounter { 1 };
    int32_t m_beaconRefreshId { 0 };
    int32_t m_locationRefreshId { 0 };
    TimeOfDay m_lastBuild;
    TimeOfDay m_lastSent;
    TimeOfDay m_lastProfileUpdate;
    bool m_beaconsDone { true };
    bool m_locationsDone { true };
    OwnedSubscription m_beaconsComplete;
    OwnedSubscription m_locationsComplete;
};
