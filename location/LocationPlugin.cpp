#include "LocationPlugin.h"

#include "BeaconProviderManager.h"
#include "LocationAutotextItem.h"
#include "LocationNames.h"
#include "LocationOptInDialog.h"
#include "LocationOverviewItem.h"
#include "ManualLocationWizard.h"
#include "LocationProviderManager.h"
#include "ProviderAggregator.h"

#include <api/Api.h>
#include <api/OwnedHandle.h>

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr size_t kUserIdSize = 128;
// The "loc" section's rights before the stored ones are read: contacts and group members see it.
constexpr uint8_t kSeenByContacts = 1;
constexpr uint8_t kSeenByGroupMembers = 1;

// The own location from the profile; false when the profile holds none.
bool OwnLocation(LocationData& out)
{
    out = LocationData {};
    out.size = sizeof out;
    return QV_GetLocationData(static_cast<DataMapHandle>(QV_GetVariantPtr(kVariantUserData)), &out) != 0;
}

bool Automatic(int32_t mode)
{
    return mode == kLocationModeBeacons || mode == kLocationModeGps;
}

}

int32_t CurrentLocationMode()
{
    const LocationPlugin* plugin = LocationPlugin::Existing();
    return plugin ? plugin->Mode() : kLocationModeOff;
}

bool OwnUserId(char* out, size_t size)
{
    const OwnedContact own = OwnPrimaryContact();
    if (!own)
        return false;
    ContactData contact {};
    contact.size = sizeof contact;
    contact.mask = kContactMaskId;
    QV_GetContactData(own.Get(), &contact);
    std::snprintf(out, size, "%" PRId64, contact.id);
    return true;
}

LocationPlugin::LocationPlugin()
{
    CurrentTime(m_lastRescanTime);
    m_aclSubscription.Reset(QV_EventSubscribe(&LocationPlugin::OnUserAclUpdated, kEventUserAclUpdated, this, 0));
    m_stateSubscription.Reset(QV_VariantSubscribe(&LocationPlugin::OnConnectionState, kVariantConnectionState, this));
    m_activatedSubscription.Reset(
        QV_EventSubscribe(&LocationPlugin::OnSystemActivated, kEventSystemActivated, this, 0));
    m_userDataSubscription.Reset(QV_EventSubscribe(&LocationPlugin::OnUserDataUpdated, kEventUserDataUpdated, this, 0));
}

LocationPlugin::~LocationPlugin()
{
    if (started == 1)
        Stop();
}

void LocationPlugin::Start()
{
    started = 1;
    BeaconProviderManager::Get();
    LocationProviderManager::Get();
    ProviderAggregator::Get();
    if (!m_autotext)
        m_autotext = std::make_unique<LocationAutotextItem>();
    LocationOverviewItem::Get();
}

void LocationPlugin::Stop()
{
    started = 0;
    // Their windows' code goes with this library.
    if (ManualLocationWizard* wizard = ManualLocationWizard::Existing())
        DestroyWindow(wizard->hwnd());
    if (LocationOptInDialog* dialog = LocationOptInDialog::Existing())
        DestroyWindow(dialog->hwnd());
    delete LocationOverviewItem::Existing();
    m_autotext.reset();
    delete ProviderAggregator::Existing();
    delete BeaconProviderManager::Existing();
    delete LocationProviderManager::Existing();
}

intptr_t LocationPlugin::OnConnectionState(void* context, void*)
{
    auto* self = static_cast<LocationPlugin*>(context);
    const bool online = QV_GetVariantLong(kVariantConnectionState) == ConnectionState::Online;
    if (online != self->m_connected) {
        self->m_connected = online;
        self->ApplyConnectionState();
    }
    return 0;
}

void LocationPlugin::ApplyConnectionState()
{
    if (!m_connected) {
        QV_EventRaise(kEventLocationHide, nullptr);
        SetLocationMode(kLocationModeOff, false);
        return;
    }
    if (!IsOptedIn()) {
        SetLocationMode(kLocationModeOff, true);
        QV_EventRaise(kEventLocationShow, nullptr);
        return;
    }
    int32_t mode = QV_GetSettingLong(kSettingLocationMode, kLocationModeOff);
    // A position set by hand is known only from the profile; "manual" stored alone means beacons.
    if (mode == kLocationModeManual)
        mode = kLocationModeBeacons;
    LocationData own;
    if (OwnLocation(own) && (own.mask & kLocationMaskSource) && own.source == 1)
        mode = kLocationModeManual;
    SetLocationMode(mode, true);
    QV_EventRaise(kEventLocationShow, nullptr);
}

void LocationPlugin::SetLocationMode(int32_t mode, bool store)
{
    if (mode != kLocationModeOff && !IsOptedIn()) {
        LocationOptInDialog& dialog = LocationOptInDialog::Get();
        dialog.pendingMode = mode;
        dialog.pendingStore = store;
        dialog.Show();
        return;
    }
    const int32_t old = m_mode;
    m_mode = mode;
    if (store)
        QV_SetSettingLong(kSettingLocationMode, mode);
    if (mode == kLocationModeOff || mode == kLocationModeManual) {
        if (ProviderAggregator* aggregator = ProviderAggregator::Existing())
            aggregator->Stop();
        if (BeaconProviderManager* beacons = BeaconProviderManager::Existing())
            beacons->StopAll();
        if (LocationProviderManager* locations = LocationProviderManager::Existing())
            locations->StopAll();
        if (mode == kLocationModeOff && m_connected)
            QV_SetBlankLocationData();
    } else if (Automatic(mode) && started == 1) {
        // Before the start (and after the stop) there are no providers to run.
        BeaconProviderManager::Get().StartAll();
        LocationProviderManager::Get().StartAll();
        ProviderAggregator::Get().Rescan();
    }
    if (mode != old)
        QV_EventRaise(kEventLocationModeChanged, nullptr);
}

void LocationPlugin::RecordOptIn()
{
    QV_SetSettingLong(kSettingLocationOptIn, 1);
    char id[kUserIdSize];
    if (OwnUserId(id, sizeof id))
        QV_SetSettingString(kSettingLocationLastUser, id);
}

bool LocationPlugin::IsOptedIn() const
{
    if (QV_GetSettingLong(kSettingLocationOptIn, 0) != 1)
        return false;
    char stored[kUserIdSize] = {};
    QV_GetSettingString(kSettingLocationLastUser, "", stored, sizeof stored);
    char id[kUserIdSize];
    return OwnUserId(id, sizeof id) && std::strcmp(id, stored) == 0;
}

void LocationPlugin::RestartProviders()
{
    if (started != 1)
        return;
    BeaconProviderManager::Get().StartAll();
    LocationProviderManager::Get().StartAll();
}

intptr_t LocationPlugin::OnUserDataUpdated(void* context, void*)
{
    auto* self = static_cast<LocationPlugin*>(context);
    LocationData own;
    if (OwnLocation(own) && (own.mask & kLocationMaskLatitude) && (own.mask & kLocationMaskLongitude))
        self->RescanIfMoved(own.latitude, own.longitude, own.accuracy);
    return 0;
}

void LocationPlugin::RescanIfMoved(float latitude, float longitude, float accuracy)
{
    TimeOfDay now;
    CurrentTime(now);
    if (Automatic(m_mode)
        && QV_CalcDistanceBetweenTwoPoints(latitude, longitude, m_lastRescanLatitude, m_lastRescanLongitude, kUnitKilometres)
            > kRescanKilometres) {
        RestartProviders();
        m_lastRescanLatitude = latitude;
        m_lastRescanLongitude = longitude;
        m_lastRescanAccuracy = accuracy;
        m_lastRescanTime = now;
    }
    if (ProviderAggregator* aggregator = ProviderAggregator::Existing())
        aggregator->SetLastProfileUpdate(now);
}

intptr_t LocationPlugin::OnSystemActivated(void* context, void*)
{
    auto* self = static_cast<LocationPlugin*>(context);
    LocationData own;
    if (OwnLocation(own) || !Automatic(self->m_mode) || !self->m_connected)
        return 0;
    TimeOfDay now;
    CurrentTime(now);
    if (static_cast<int64_t>(self->m_lastRescanTime.seconds) + kActivationRescanSeconds < now.seconds) {
        self->RestartProviders();
        self->m_lastRescanTime = now;
    }
    return 0;
}

intptr_t LocationPlugin::OnUserAclUpdated(void*, void*)
{
    ACLData rights {};
    rights.size = sizeof rights;
    rights.contacts = kSeenByContacts;
    rights.groups = kSeenByGroupMembers;
    rights.flagB = 1;
    QV_GetACLData("loc", &rights);
    std::vector<uint64_t> users;
    if (rights.idCount > 0) {
        users.resize(rights.idCount);
        rights.ids = users.data();
        QV_GetACLData("loc", &rights);
    }
    const bool hadFourth = rights.fourth != 0;
    const bool hadT = rights.flagT != 0;
    // "t" always says the opposite of "b"; the fourth audience is never granted. Written only
    // when that changes something: the server's echo of a write must not bring another write.
    rights.fourth = 0;
    rights.flagT = rights.flagB ? 0 : 1;
    if (hadFourth || (rights.flagT != 0) != hadT)
        QV_SetACLData("loc", &rights);
    return 0;
}
