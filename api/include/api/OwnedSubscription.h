// A subscription held by its subscriber and given back when the holder goes, whichever subscribe
// call made it: every kind is freed by the same unsubscribe body. Declare it after whatever its
// callback reads, so that it ends first.
#pragma once

#include <api/Events.h>

#include <utility>

class OwnedSubscription {
public:
    OwnedSubscription() = default;
    // Takes over what a subscribe call returned; null holds nothing.
    explicit OwnedSubscription(Subscription* adopted) : m_subscription(adopted) { }
    OwnedSubscription(const OwnedSubscription&) = delete;
    OwnedSubscription& operator=(const OwnedSubscription&) = delete;
    OwnedSubscription(OwnedSubscription&& other) noexcept : m_subscription(std::exchange(other.m_subscription, nullptr)) { }
    OwnedSubscription& operator=(OwnedSubscription&& other) noexcept
    {
        Reset(std::exchange(other.m_subscription, nullptr));
        return *this;
    }
    ~OwnedSubscription() { Reset(); }

    Subscription* Get() const { return m_subscription; }
    explicit operator bool() const { return m_subscription != nullptr; }
    // Ends the subscription held, if any, and holds the one given.
    void Reset(Subscription* adopted = nullptr)
    {
        if (Subscription* old = std::exchange(m_subscription, adopted))
            QV_EventUnsubscribe(old);
    }

private:
    Subscription* m_subscription { nullptr };
};

// A subscription's callback that runs the subscriber's (the context's) member `Method`, for
// events whose parameter the subscriber does not read.
template <class Owner, void (Owner::*Method)()>
intptr_t CallSubscriber(void* context, void*)
{
    (static_cast<Owner*>(context)->*Method)();
    return 0;
}
