// The location side: the GPS provider. One instance, made by LocationProviderManager::Get and
// deleted by the plug-in's stop; it also tells whether the phone has a GPS receiver at all.
#pragma once

#include "OneInstance.h"
#include "PositionProvider.h"
#include "ProviderManager.h"

class GpsLocationProvider;

class LocationProviderManager final : public ProviderManager<LocationProvider>,
                                      public OneInstance<LocationProviderManager> {
public:
    LocationProviderManager();

    // Refreshes every active provider; "Location/LPRefreshComplete" follows when all have ended
    // (at once with the GPS provider, which polls synchronously).
    void RefreshAll();
    // True once the GPS provider found a receiver.
    bool GpsAvailable() const { return m_gpsAvailable; }
    GpsLocationProvider& Gps() const { return *m_gps; }

private:
    GpsLocationProvider* m_gps { nullptr };
    bool m_gpsAvailable { false };
};
