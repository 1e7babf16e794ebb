#include "BeaconProviderManager.h"

#include "LocationNames.h"
#include "RilBeaconProvider.h"
#include "WifiBeaconProvider.h"

BeaconProviderManager::BeaconProviderManager()
    : ProviderManager(kEventBeaconProviderRefreshed, kEventBeaconRefreshComplete)
{
    Add(std::make_unique<RilBeaconProvider>());
    Add(std::make_unique<WifiBeaconProvider>());
}

void BeaconProviderManager::RefreshAll()
{
    RefreshProviders([](BeaconProvider& provider) { return provider.Enabled(); });
}
