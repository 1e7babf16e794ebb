#include "LocationProviderManager.h"

#include "GpsLocationProvider.h"
#include "LocationNames.h"

namespace {

LocationProviderManager* g_manager = nullptr;

}

LocationProviderManager& GetLocationProviderManager()
{
    if (!g_manager)
        g_manager = new LocationProviderManager();
    return *g_manager;
}

LocationProviderManager* ExistingLocationProviderManager()
{
    return g_manager;
}

LocationProviderManager::LocationProviderManager()
    : ProviderManager(kEventLocationProviderRefreshed, kEventLocationRefreshComplete)
{
    auto gps = std::make_unique<GpsLocationProvider>([this] { m_gpsAvailable = true; });
    m_gps = gps.get();
    m_gpsAvailable = gps->Present();
    Add(std::move(gps));
}

LocationProviderManager::~LocationProviderManager()
{
    if (g_manager == this)
        g_manager = nullptr;
}

void LocationProviderManager::RefreshAll()
{
    RefreshProviders([](LocationProvider& provider) { return provider.IsActive(); });
}
