#include "Subscription.h"

#include "Observable.h"

Subscription::Subscription(Observable* owner, EventCallback callback, void* context)
    : m_owner(owner)
    , m_context(context)
    , m_callback(callback)
{
}

Subscription::~Subscription()
{
    if (m_owner)
        m_owner->Remove(this);
}

void Subscription::OnOwnerDestroyed()
{
}
