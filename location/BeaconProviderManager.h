// The beacon side: the cell tower provider, then the WiFi provider. One instance, made by
// GetBeaconProviderManager and deleted by the plug-in's stop.
#pragma once

#include "PositionProvider.h"
#include "ProviderManager.h"

class BeaconProviderManager final : public ProviderManager<BeaconProvider> {
public:
    BeaconProviderManager();
    ~BeaconProviderManager() override;

    // Refreshes every enabled provider; "Location/BPRefreshComplete" follows when all have ended.
    void RefreshAll();
};

// The manager, made on first use.
BeaconProviderManager& GetBeaconProviderManager();
// The manager, or null while none exists.
BeaconProviderManager* ExistingBeaconProviderManager();
