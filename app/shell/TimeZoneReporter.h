// Keeps the phone's offset from UTC in the user's profile: whenever the profile changes, and at
// most once an hour, the offset stored there is compared with the phone's own, and a different
// one is stored and sent to the server.
#pragma once

#include "ComponentTable.h"

#include <api/OwnedSubscription.h>
#include <api/Types.h>

#include <cstdint>

class TimeZoneReporter final : public SingleInstance<TimeZoneReporter> {
public:
    TimeZoneReporter();

    // Local time minus UTC, in minutes (east of UTC positive).
    static int32_t GetUtcOffsetMinutes();

    // The profile entry that holds the offset.
    static constexpr const char* kOffsetKey = "ext.utc_offset";
    static constexpr uint32_t kCheckSpacing = 3600;

private:
    void Check();

    OwnedSubscription m_subscription;
    // Set while the check runs: it raises the event it listens to.
    bool m_busy { false };
    uint32_t m_lastCheck { 0 };
};

// Makes the reporter when there is none.
TimeZoneReporter* GetTimeZoneReporter();
