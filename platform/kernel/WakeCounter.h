// The wake-ups of this process's threads, for the idle benchmark and its tests. A wake-up is a
// blocking call of the system's code that put its thread to sleep and then returned to it; a call
// that found its answer at once, or a look again inside the layer, is none.
#pragma once

#include <cstdint>

namespace platform {

enum class WakeKind {
    Message, // a message wait returned with anything but WM_TIMER
    Timer,   // a message wait returned with WM_TIMER
    Object,  // WaitForSingleObject, WaitForMultipleObjects, Sleep
    Socket,  // select and the blocking socket calls
};

void CountWake(WakeKind kind);

struct WakeCounts {
    int64_t messages { 0 };
    int64_t timers { 0 };
    int64_t objects { 0 };
    int64_t sockets { 0 };
    // Distinct device times at which any of them happened: with the clock held and moved on in
    // steps, every wake-up of one step is one wake of the phone.
    int64_t instants { 0 };
};
WakeCounts CountedWakes();

}
