#include "KeepAlive.h"

namespace keepalive {

namespace {

constexpr int32_t kShortestBackoff = 5;
constexpr int32_t kLongestBackoff = 30;

}

int32_t NextReconnectBackoff(int32_t backoff, bool powerSave)
{
    if (!powerSave || backoff < kShortestBackoff)
        return kShortestBackoff;
    return backoff > kLongestBackoff / 2 ? kLongestBackoff : backoff * 2;
}

int32_t PowerSaveInterval(int32_t connectionAgeSeconds, int32_t defaultInterval, int32_t maxInterval)
{
    int32_t interval = connectionAgeSeconds / 3;
    if (interval < defaultInterval)
        interval = defaultInterval;
    if (interval > maxInterval)
        interval = maxInterval;
    // Settings of zero or less would answer every "P" at once, without end.
    return interval < 1 ? 1 : interval;
}

}
