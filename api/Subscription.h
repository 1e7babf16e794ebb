#pragma once

#include <api/Types.h>

class Observable;

// One subscriber's registration with an Observable. The subscriber owns it and gives it back
// through an unsubscribe export; it outlives its owner harmlessly (the owner then detaches it).
class Subscription {
public:
    Subscription(Observable* owner, EventCallback callback, void* context);
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;

    // Leaves the owner's sets when the owner still exists.
    virtual ~Subscription();
    virtual void OnOwnerDestroyed();
    // Inline: a raise calls one per subscriber.
    intptr_t Invoke(void* parameter) { return m_callback ? m_callback(m_context, parameter) : 0; }

    Observable* Owner() const { return m_owner; }
    void Detach() { m_owner = nullptr; }

private:
    Observable* m_owner { nullptr };
    void* m_context { nullptr };
    EventCallback m_callback { nullptr };
};
