#include "kernel/WakeCounter.h"
#include "kernel/Clock.h"

#include <platform_wake_test.h>

#include <atomic>

namespace platform {

namespace {

struct Counters {
    std::atomic<int64_t> by_kind[4] {};
    std::atomic<int64_t> instants { 0 };
    std::atomic<int64_t> last_instant { -1 };
};

Counters& counters()
{
    static auto* c = new Counters; // counted from threads that may outlive static destructors
    return *c;
}

}

void CountWake(WakeKind kind)
{
    Counters& c = counters();
    c.by_kind[static_cast<int>(kind)].fetch_add(1, std::memory_order_relaxed);
    const int64_t now = Clock::Get().Now();
    if (c.last_instant.exchange(now) != now)
        c.instants.fetch_add(1, std::memory_order_relaxed);
}

WakeCounts CountedWakes()
{
    Counters& c = counters();
    return WakeCounts { c.by_kind[0].load(), c.by_kind[1].load(), c.by_kind[2].load(), c.by_kind[3].load(),
                        c.instants.load() };
}

}

void PlatformTest_GetWakes(PlatformTest_Wakes* wakes)
{
    if (!wakes)
        return;
    const platform::WakeCounts counted = platform::CountedWakes();
    wakes->messages = counted.messages;
    wakes->timers = counted.timers;
    wakes->objects = counted.objects;
    wakes->sockets = counted.sockets;
    wakes->instants = counted.instants;
}
