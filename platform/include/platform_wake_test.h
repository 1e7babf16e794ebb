// The test API's count of wake-ups, for the idle benchmark and its tests.
#pragma once

#include <win/types.h>

// Wake-ups of this process's threads since it started: each a blocking call (a message wait,
// an object wait or Sleep, select or a blocking socket call) that put its thread to sleep and
// then returned to the caller. `instants` counts the distinct device times among them, so with
// the device clock held and moved on in steps it counts the phone's wakes, not its threads'.
typedef struct PlatformTest_Wakes {
    int64_t messages; // message waits that returned anything but WM_TIMER
    int64_t timers;   // message waits that returned WM_TIMER
    int64_t objects;  // WaitForSingleObject, WaitForMultipleObjects, Sleep
    int64_t sockets;  // select, and recv, send, connect or accept on a blocking socket
    int64_t instants;
} PlatformTest_Wakes;
PLATFORM_API void PlatformTest_GetWakes(PlatformTest_Wakes* wakes);
