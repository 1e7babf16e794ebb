// The plug-in object of location.dll. It owns the location mode and the user's opt-in, follows the
// connection (signed out means off, signed in brings back the stored mode), starts and stops the
// position providers, and makes the location items the user sees. Its subscriptions live from
// loading on, before Start.
#pragma once

#include "OneInstance.h"

#include <api/Library.h>
#include <api/OwnedSubscription.h>
#include <api/Types.h>
#include <common/TimeOfDay.h>

#include <cstdint>
#include <memory>

// The deletion base the single plug-in object is unloaded through.
class PluginInstance {
public:
    virtual ~PluginInstance() = default;
};

class LocationAutotextItem;

class LocationPlugin final : public Plugin, public PluginInstance, public OneInstance<LocationPlugin> {
public:
    LocationPlugin();
    ~LocationPlugin() override;
    LocationPlugin(const LocationPlugin&) = delete;
    LocationPlugin& operator=(const LocationPlugin&) = delete;

    void Start() override;
    void Stop() override;
    const char* Name() override { return ""; }

    // Switches the mode, asking for the opt-in first when the mode uses the position; `store`
    // keeps it in "location/mode".
    void SetLocationMode(int32_t mode, bool store);
    // The user agreed to the disclaimer: remembered for the signed-in user.
    void RecordOptIn();
    // True when the signed-in user is the one who agreed.
    bool IsOptedIn() const;

    int32_t Mode() const { return m_mode; }
    bool Connected() const { return m_connected; }
    // When a movement or an activation last made the providers scan again.
    const TimeOfDay& LastRescanTime() const { return m_lastRescanTime; }

    // A movement of more than this from the last rescan position scans again.
    static constexpr float kRescanKilometres = 5.0f;
    // Coming to the front scans again when the last scan is older than this.
    static constexpr int32_t kActivationRescanSeconds = 360;

private:
    static intptr_t OnConnectionState(void* context, void* parameter);
    static intptr_t OnUserDataUpdated(void* context, void* parameter);
    static intptr_t OnSystemActivated(void* context, void* parameter);
    static intptr_t OnUserAclUpdated(void* context, void* parameter);
    void ApplyConnectionState();
    void RescanIfMoved(float latitude, float longitude, float accuracy);
    void RestartProviders();

    int32_t m_mode { 0 };
    bool m_connected { false };
    float m_lastRescanLatitude { 0 };
    float m_lastRescanLongitude { 0 };
    float m_lastRescanAccuracy { 0 };
    TimeOfDay m_lastRescanTime;
    std::unique_ptr<LocationAutotextItem> m_autotext;
    OwnedSubscription m_aclSubscription;
    OwnedSubscription m_stateSubscription;
    OwnedSubscription m_userDataSubscription;
    OwnedSubscription m_activatedSubscription;
};

// The current location mode; 0 without a plug-in object.
int32_t CurrentLocationMode();
// The signed-in user's own contact id as "%lli"; false when nobody has signed in yet.
bool OwnUserId(char* out, size_t size);
