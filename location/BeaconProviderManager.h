// The beacon side: the cell tower provider, then the WiFi provider. One instance, made by
// BeaconProviderManager::Get and deleted by the plug-in's stop.
#pragma once

#include "OneInstance.h"
#include "PositionProvider.h"
#include "ProviderManager.h"

class BeaconProviderManager final : public ProviderManager<BeaconProvider>, public OneInstance<BeaconProviderManager> {
public:
    BeaconProviderManager();

    // Refreshes every enabled provider; "Location/BPRefreshComplete" follows when all have ended.
    void RefreshAll();
};
