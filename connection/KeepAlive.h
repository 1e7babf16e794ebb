// The arithmetic of staying connected: how long to wait before a reconnect, and how far apart
// pings may be when power saving stretches them.
#pragma once

#include <cstdint>

namespace keepalive {

// The wait after one more lost connection, given the last one: 5, 10, 20, 30, 30, ... seconds
// with power saving, always 5 without.
int32_t NextReconnectBackoff(int32_t backoff, bool powerSave);

// With power saving the interval is a third of the connection's age, raised to the default and
// then lowered to the maximum (the maximum wins when they conflict).
int32_t PowerSaveInterval(int32_t connectionAgeSeconds, int32_t defaultInterval, int32_t maxInterval);

}
