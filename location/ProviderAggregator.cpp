#include "ProviderAggregator.h"

#include "BeaconProviderManager.h"
#include "LocationNames.h"
#include "LocationPlugin.h"
#include "LocationProviderManager.h"

#include <api/Api.h>

#include <algorithm>
#include <cstdio>
#include <span>
#include <string>
#include <tuple>

namespace {

struct KindText {
    int32_t kind;
    const char* text;
};

// The id prefix by which the server tells beacon kinds apart; kinds 2 and 4 come from no provider
// of ours.
constexpr KindText kBeaconPrefixes[] = {
    { kCellBeacons, "c" }, { kWifiBeacons, "w" }, { 2, "b" }, { kTypedWifiBeacons, "w" }, { 4, "t" },
};
constexpr KindText kLocationTypes[] = { { kComboLocation, "iPhoneCombo" }, { kGpsLocation, "GPS" } };

const char* TextOf(std::span<const KindText> table, int32_t kind, const char* otherwise)
{
    auto found = std::ranges::find(table, kind, &KindText::kind);
    return found == table.end() ? otherwise : found->text;
}

std::string BeaconId(int32_t kind, const std::string& id)
{
    return TextOf(kBeaconPrefixes, kind, "u") + id;
}

const char* LocationKind(int32_t kind)
{
    return TextOf(kLocationTypes, kind, "Test");
}

std::vector<uint8_t> Encode(DataMapHandle map)
{
    std::vector<uint8_t> bytes(static_cast<size_t>(QV_EncodeDataMap(map, nullptr)));
    if (!bytes.empty())
        QV_EncodeDataMap(map, bytes.data());
    return bytes;
}

// Stores the encoding of `entry` under `key` in `report`.
void AddEntry(DataMapHandle report, const char* key, const OwnedDataMap& entry)
{
    const std::vector<uint8_t> bytes = Encode(entry.Get());
    QV_SetDataMapEntry(report, key, bytes.data(), static_cast<int32_t>(bytes.size()));
}

bool Before(const TimeOfDay& a, const TimeOfDay& b)
{
    return std::tie(a.seconds, a.microseconds) < std::tie(b.seconds, b.microseconds);
}

bool AutomaticMode()
{
    const int32_t mode = CurrentLocationMode();
    return mode == kLocationModeBeacons || mode == kLocationModeGps;
}

}

ProviderAggregator::ProviderAggregator()
{
    m_locationsComplete.Reset(QV_EventSubscribe(&OnSideComplete<&ProviderAggregator::m_locationsDone>,
                                                kEventLocationRefreshComplete, this, 0));
    m_beaconsComplete.Reset(
        QV_EventSubscribe(&OnSideComplete<&ProviderAggregator::m_beaconsDone>, kEventBeaconRefreshComplete, this, 0));
}

ProviderAggregator::~ProviderAggregator()
{
    Stop();
}

void ProviderAggregator::Rescan()
{
    m_lastBuild = TimeOfDay {};
    m_lastSent = TimeOfDay {};
    m_lastReport.clear();
    OnWakeUp();
    Start(kCycleMilliseconds);
}

void ProviderAggregator::OnWakeUp()
{
    if (!AutomaticMode() || !m_beaconsDone || !m_locationsDone)
        return;
    TimeOfDay now;
    CurrentTime(now);
    // Unsigned, so a clock set back also passes.
    if (static_cast<uint32_t>(now.seconds) - static_cast<uint32_t>(m_lastBuild.seconds) < kShortestCycleSeconds)
        return;
    int32_t id = m_refreshCounter++;
    if (id == 0)
        id = m_refreshCounter++;
    if (m_beaconRefreshId != 0 || m_locationRefreshId != 0)
        return;
    m_beaconsDone = false;
    m_locationsDone = false;
    m_beaconRefreshId = id;
    m_locationRefreshId = id;
    BeaconProviderManager::Get().RefreshAll();
    LocationProviderManager::Get().RefreshAll();
}

template <bool ProviderAggregator::*Side>
intptr_t ProviderAggregator::OnSideComplete(void* context, void*)
{
    auto* self = static_cast<ProviderAggregator*>(context);
    self->*Side = true;
    if (self->m_beaconsDone && self->m_locationsDone)
        self->OnBothSidesDone();
    return 0;
}

void ProviderAggregator::OnBothSidesDone()
{
    QV_EventRaise(kEventAllProvidersRefreshed, nullptr);
    if (AutomaticMode())
        BuildAndSendLocationReport();
    m_beaconRefreshId = 0;
    m_locationRefreshId = 0;
}

bool ProviderAggregator::AddBeacons(DataMapHandle report)
{
    BeaconProviderManager* manager = BeaconProviderManager::Existing();
    if (!manager)
        return false;
    int n = 0;
    for (const auto& provider : manager->Providers()) {
        if (!provider->Enabled())
            continue;
        BeaconReadingSet readings;
        provider->ListBeacons(readings);
        for (const BeaconReading& reading : readings) {
            const OwnedDataMap entry = OwnedDataMap::New();
            QV_SetDataMapString(entry.Get(), "type", provider->Kind() == kTypedWifiBeacons ? "WiFi" : reading.beacon.type.c_str());
            QV_SetDataMapString(entry.Get(), "id", BeaconId(provider->Kind(), reading.beacon.id).c_str());
            QV_SetDataMapString(entry.Get(), "sig", std::to_string(reading.signal).c_str());
            const std::string key = "Beacon" + std::to_string(n++);
            AddEntry(report, key.c_str(), entry);
        }
    }
    return n > 0;
}

bool ProviderAggregator::AddLocations(DataMapHandle report)
{
    LocationProviderManager* manager = LocationProviderManager::Existing();
    if (!manager)
        return false;
    int m = 0;
    for (const auto& provider : manager->Providers()) {
        LocationReading reading;
        if (!provider->IsActive() || !provider->GetReading(reading))
            continue;
        const OwnedDataMap entry = OwnedDataMap::New();
        QV_SetDataMapString(entry.Get(), "type", LocationKind(provider->Kind()));
        QV_SetDataMapString(entry.Get(), "lat", reading.latitude.c_str());
        QV_SetDataMapString(entry.Get(), "lng", reading.longitude.c_str());
        QV_SetDataMapString(entry.Get(), "acc", reading.accuracy.c_str());
        const std::string key = "Loc" + std::to_string(m);
        AddEntry(report, key.c_str(), entry);
        if (m++ == 0) {
            // The first fix is the user's own position from now on.
            LocationData own {};
            own.size = sizeof own;
            own.mask = kLocationMaskLatitude | kLocationMaskLongitude | kLocationMaskAccuracy;
            own.latitude = QV_atofLocaleSafe(reading.latitude.c_str());
            own.longitude = QV_atofLocaleSafe(reading.longitude.c_str());
            own.accuracy = QV_atofLocaleSafe(reading.accuracy.c_str());
            QV_SetLocationData(static_cast<DataMapHandle>(QV_GetVariantPtr(kVariantUserData)), &own, 0);
            QV_EventRaise(kEventUserDataUpdated, nullptr);
        }
    }
    return m > 0;
}

void ProviderAggregator::BuildAndSendLocationReport()
{
    TimeOfDay now;
    CurrentTime(now);
    m_lastBuild = now;
    const OwnedDataMap report = OwnedDataMap::New();
    const bool beacons = AddBeacons(report.Get());
    const bool locations = AddLocations(report.Get());
    if (!beacons && !locations)
        return;
    QV_SetDataMapString(report.Get(), "v", "1");
    const std::vector<uint8_t> body = Encode(report.Get());

    // Unchanged, confirmed by a profile update since it went, and sent within the hour: not again.
    if (body.size() == m_lastReport.size() && Before(m_lastSent, m_lastProfileUpdate) && body == m_lastReport
        && static_cast<int64_t>(now.seconds) - m_lastSent.seconds <= kResendSeconds)
        return;

    char head[96];
    const int headLength = std::snprintf(head, sizeof head, "PLS SUBMIT\nContent-Length: %u\nMesg-Id: %u\n\n",
                                         static_cast<unsigned>(body.size()), static_cast<unsigned>(QV_GetLUID()));
    std::string packet(head, static_cast<size_t>(headLength));
    packet.append(body.begin(), body.end());
    PacketBytes bytes { packet.data(), static_cast<uint32_t>(packet.size()) };
    if (QV_CallFunction(kFunctionSendPacket, &bytes) == 0)
        return;
    m_lastReport = body;
    m_lastSent = now;
}
