#pragma once

#include <api/Types.h>

#include <set>

class Subscription;

// The notifier behind every event, variant, service, contact, group and message: two sets of
// subscriptions, the first-called ones run before the ordinary ones on each raise.
class Observable {
public:
    Observable();
    Observable(const Observable&) = delete;
    Observable& operator=(const Observable&) = delete;
    // Detaches every subscription still attached; their holders free them later.
    virtual ~Observable();

    // Null when the subscription cannot be allocated.
    Subscription* Subscribe(EventCallback callback, void* context, bool firstCalled);
    // Runs every subscriber synchronously; returns the ordinary subscribers left afterwards.
    // Callbacks may subscribe, unsubscribe (any subscription) or even destroy this observable.
    int32_t Raise(void* parameter);
    void Remove(Subscription* subscription);

    int32_t OrdinaryCount() const { return static_cast<int32_t>(m_ordinary.size()); }
    int32_t FirstCalledCount() const { return static_cast<int32_t>(m_firstCalled.size()); }
    int32_t LastRaiseSeconds() const { return m_lastRaiseSeconds; }
    int32_t LastRaiseMicroseconds() const { return m_lastRaiseMicroseconds; }

private:
    // One per raise in progress, innermost first, so a destruction mid-raise stops every walk.
    struct RaiseInProgress {
        bool alive { true };
        RaiseInProgress* outer { nullptr };
    };

    bool InvokeAll(std::set<Subscription*>& set, void* parameter, const RaiseInProgress& raise);
    void StampRaiseTime();

    int32_t m_lastRaiseSeconds { 0 };
    int32_t m_lastRaiseMicroseconds { 0 };
    // Ordered by address, not by the order of subscribing.
    std::set<Subscription*> m_firstCalled;
    std::set<Subscription*> m_ordinary;
    RaiseInProgress* m_raises { nullptr };
};
