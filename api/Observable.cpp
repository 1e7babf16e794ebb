#include "Observable.h"

#include "Subscription.h"

#include <common/TimeOfDay.h>

#include <algorithm>
#include <functional>
#include <new>

Observable::Observable()
{
    StampRaiseTime();
}

Observable::~Observable()
{
    for (RaiseInProgress* raise = m_raises; raise; raise = raise->outer)
        raise->alive = false;
    for (auto* list : { &m_ordinary, &m_firstCalled }) {
        for (Subscription* subscription : *list) {
            subscription->Detach();
            subscription->OnOwnerDestroyed();
        }
        list->clear();
    }
}

Subscription* Observable::Subscribe(EventCallback callback, void* context, bool firstCalled)
{
    auto* subscription = new (std::nothrow) Subscription(this, callback, context);
    if (!subscription)
        return nullptr;
    Subscriptions& list = firstCalled ? m_firstCalled : m_ordinary;
    list.insert(std::lower_bound(list.begin(), list.end(), subscription, std::less<>()), subscription);
    ++m_changes;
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

// Walks the live set by position: after a call that added or removed subscriptions, the first
// one after the subscription just called is looked up, so removals and additions during a call
// are safe. A subscription added behind the current position waits for the next raise.
bool Observable::InvokeAll(Subscriptions& list, void* parameter, const RaiseInProgress& raise)
{
    size_t next = 0;
    while (next < list.size()) {
        Subscription* current = list[next];
        const uint64_t changes = m_changes;
        current->Invoke(parameter);
        if (!raise.alive)
            return false;
        if (m_changes == changes)
            ++next;
        else
            next = static_cast<size_t>(std::upper_bound(list.begin(), list.end(), current, std::less<>()) - list.begin());
    }
    return true;
}

void Observable::Remove(Subscription* subscription)
{
    for (Subscriptions* list : { &m_firstCalled, &m_ordinary }) {
        auto at = std::lower_bound(list->begin(), list->end(), subscription, std::less<>());
        if (at != list->end() && *at == subscription)
            list->erase(at);
    }
    ++m_changes;
}

void Observable::StampRaiseTime()
{
    GetCurrentFT(&m_lastRaise);
}

int32_t Observable::LastRaiseSeconds() const
{
    TimeOfDay time;
    return TimeOfDayFromFileTime(time, m_lastRaise).seconds;
}

int32_t Observable::LastRaiseMicroseconds() const
{
    TimeOfDay time;
    return TimeOfDayFromFileTime(time, m_lastRaise).microseconds;
}
