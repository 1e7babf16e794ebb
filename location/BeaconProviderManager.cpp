#include "BeaconProviderManager.h"

#include "LocationNames.h"
#include "RilBeaconProvider.h"
#include "WifiBeaconProvider.h"

namespace {

BeaconProviderManager* g_manager = nullptr;

}

BeaconProviderManager& GetBeaconProviderManager()
{
    if (!g_manager)
        g_manager = new BeaconProviderManager();
    return *g_manager;
}

BeaconProviderManager* ExistingBeaconProviderManager()
{
    return g_manager;
}

BeaconProviderManager::BeaconProviderManager()
    : ProviderManager(kEventBeaconProviderRefreshed, kEventBeaconRefreshComplete)
{
    Add(std::make_unique<RilBeaconProvider>());
    Add(std::make_unique<WifiBeaconProvider>());
}

BeaconProviderManager::~BeaconProviderManager()
{
    if (g_manager == this)
        g_manager = nullptr;
}

void BeaconProviderManager::RefreshAll()
{
    RefreshProviders([](BeaconProvider& provider) { return provider.Enabled(); });
}
