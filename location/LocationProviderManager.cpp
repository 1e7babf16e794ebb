#include "LocationProviderManager.h"

#include "GpsLocationProvider.h"
#include "LocationNames.h"

LocationProviderManager::LocationProviderManager()
    : ProviderManager(kEventLocationProviderRefreshed, kEventLocationRefreshComplete)
{
    auto gps = std::make_unique<GpsLocationProvider>([this] { m_gpsAvailable = true; });
    m_gps = gps.get();
    m_gpsAvailable = gps->Present();
    Add(std::move(gps));
}

void LocationProviderManager::RefreshAll()
{
    RefreshProviders([](LocationProvider& provider) { return provider.IsActive(); });
}
