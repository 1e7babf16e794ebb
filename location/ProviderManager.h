// The providers of one side (beacons or locations): starts and stops them together and counts the
// asynchronous refreshes in flight, raising the side's completion event when the last one ends.
#pragma once

#include <api/Events.h>
#include <api/OwnedSubscription.h>

#include <memory>
#include <vector>

template<class Provider>
class ProviderManager {
public:
    ProviderManager(const char* refreshedEvent, const char* completeEvent)
        : m_completeEvent(completeEvent)
    {
        m_refreshed.Reset(QV_EventSubscribe(&ProviderManager::OnProviderRefreshed, refreshedEvent, this, 0));
    }
    virtual ~ProviderManager() = default;
    ProviderManager(const ProviderManager&) = delete;
    ProviderManager& operator=(const ProviderManager&) = delete;

    void StartAll()
    {
        for (auto& provider : m_providers)
            provider->Start();
    }
    void StopAll()
    {
        for (auto& provider : m_providers)
            provider->Stop();
    }
    const std::vector<std::unique_ptr<Provider>>& Providers() const { return m_providers; }
    int32_t Pending() const { return m_pending; }

protected:
    void Add(std::unique_ptr<Provider> provider) { m_providers.push_back(std::move(provider)); }

    // Refreshes every provider `counts` lets take part; completes at once when none went on
    // asynchronously.
    template<class Counts>
    void RefreshProviders(Counts counts)
    {
        m_pending = 0;
        for (auto& provider : m_providers) {
            if (counts(*provider) && provider->Refresh() && provider->IsAsync())
                ++m_pending;
        }
        if (m_pending < 1)
            QV_EventRaise(m_completeEvent, nullptr);
    }

private:
    static intptr_t OnProviderRefreshed(void* context, void*)
    {
        auto* self = static_cast<ProviderManager*>(context);
        if (--self->m_pending < 1)
            QV_EventRaise(self->m_completeEvent, nullptr);
        return 0;
    }

    std::vector<std::unique_ptr<Provider>> m_providers;
    const char* m_completeEvent;
    OwnedSubscription m_refreshed;
    int32_t m_pending { 0 };
};
