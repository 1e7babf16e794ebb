// Counts the raisings of one event while it lives.
#pragma once

#include <api/Events.h>

class EventCounter {
public:
    explicit EventCounter(const char* name) : m_subscription(QV_EventSubscribe(&EventCounter::Count, name, this, 0)) { }
    ~EventCounter() { QV_EventUnsubscribe(m_subscription); }
    EventCounter(const EventCounter&) = delete;
    EventCounter& operator=(const EventCounter&) = delete;
    int count { 0 };

private:
    static intptr_t Count(void* context, void*)
    {
        ++static_cast<EventCounter*>(context)->count;
        return 0;
    }
    Subscription* m_subscription { nullptr };
};
