#pragma once

#include <api/Types.h>

#include <windows.h>

#include <vector>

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
    int32_t LastRaiseSeconds() const;
    int32_t LastRaiseMicroseconds() const;

private:
    // One per raise in progress, innermost first, so a destruction mid-raise stops every walk.
    struct RaiseInProgress {
        bool alive { true };
        RaiseInProgress* outer { nullptr };
    };

    // Sorted by address, not by the order of subscribing: the order every raise calls them in.
    using Subscriptions = std::vector<Subscription*>;
    bool InvokeAll(Subscriptions& list, void* parameter, const RaiseInProgress& raise);
    void StampRaiseTime();

    // The clock as read at the last raise: every raise reads it, few ask what it said.
    FILETIME m_lastRaise {};
    Subscriptions m_firstCalled;
    Subscriptions m_ordinary;
    // Counts subscriptions added and removed, so a walk knows when its place must be found again.
    uint64_t m_changes { 0 };
    RaiseInProgress* m_raises { nullptr };
};
