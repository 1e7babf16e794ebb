#include "Observable.h"

#include "Subscription.h"

#include <common/TimeOfDay.h>

#include <new>

Observable::Observable()
{
    StampRaiseTime();
}

Observable::~Observable()
{
    for (RaiseInProgress* raise = m_raises; raise; raise = raise->outer)
        raise->alive = false;
    for (auto* set : { &m_ordinary, &m_firstCalled }) {
        for (Subscription* subscription : *set) {
            subscription->Detach();
            subscription->OnOwnerDestroyed();
        }
        set->clear();
    }
}

Subscription* Observable::Subscribe(EventCallback callback, void* context, bool firstCalled)
{
    auto* subscription = new (std::nothrow) Subscription(this, callback, context);
    if (!subscription)
        return nullptr;
    (firstCalled ? m_firstCalled : m_ordinary).insert(subscription);
    return subscription;
}

int32_t Observable::Raise(void* parameter)
{
    if (m_firstCalled.empty() && m_ordinary.empty())
        return 0;
    StampRaiseTime();
    RaiseInProgress raise;
    raise.outer = m_raises;
    m_raises = &raise;
    bool alive = InvokeAll(m_firstCalled, parameter, raise) && InvokeAll(m_ordinary, parameter, raise);
    if (!alive)
        return 0;
    m_raises = raise.outer;
    return OrdinaryCount();
}

// Walks the live set by position rather than by iterator: each step looks up the first
// subscription after the one just called, so removals and additions during a call are safe.
// A subscription added behind the current position waits for the next raise.
bool Observable::InvokeAll(std::set<Subscription*>& set, void* parameter, const RaiseInProgress& raise)
{
    auto next = set.begin();
    while (next != set.end()) {
        Subscription* current = *next;
        current->Invoke(parameter);
        if (!raise.alive)
            return false;
        next = set.upper_bound(current);
    }
    return true;
}

void Observable::Remove(Subscription* subscription)
{
    m_firstCalled.erase(subscription);
    m_ordinary.erase(subscription);
}

void Observable::StampRaiseTime()
{
    TimeOfDay now;
    CurrentTime(now);
    m_lastRaiseSeconds = now.seconds;
    m_lastRaiseMicroseconds = now.microseconds;
}
