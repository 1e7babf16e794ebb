#include "TimeZoneReporter.h"

#include <api/Api.h>
#include <common/TimeOfDay.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

int64_t MinutesOf(const SYSTEMTIME& time)
{
    FILETIME file {};
    SystemTimeToFileTime(&time, &file);
    const uint64_t units = (uint64_t(file.dwHighDateTime) << 32) | file.dwLowDateTime;
    return static_cast<int64_t>(units / 600000000ull);
}

}

TimeZoneReporter* GetTimeZoneReporter()
{
    if (!Components().timeZoneReporter)
        Components().timeZoneReporter = new TimeZoneReporter();
    return Components().timeZoneReporter;
}

TimeZoneReporter::TimeZoneReporter()
    : SingleInstance(Components().timeZoneReporter)
{
    m_subscription.Reset(QV_EventSubscribe(&CallSubscriber<TimeZoneReporter, &TimeZoneReporter::Check>,
                                           kEventUserDataUpdated, this, 0));
}

int32_t TimeZoneReporter::GetUtcOffsetMinutes()
{
    SYSTEMTIME local {}, utc {};
    GetLocalTime(&local);
    GetSystemTime(&utc);
    return static_cast<int32_t>(MinutesOf(local) - MinutesOf(utc));
}

void TimeZoneReporter::Check()
{
    if (m_busy)
        return;
    TimeOfDay now;
    const auto seconds = static_cast<uint32_t>(CurrentTime(now).seconds);
    if (seconds - m_lastCheck < kCheckSpacing)
        return;
    m_busy = true;
    m_lastCheck = seconds;
    auto profile = static_cast<DataMapHandle>(QV_GetVariantPtr(kVariantUserData));
    if (!profile) {
        m_busy = false;
        return;
    }
    char* stored = nullptr;
    int32_t length = 0;
    QV_GetNestedAttribute(profile, kOffsetKey, &stored, &length);
    const int32_t storedOffset = stored && length > 0 ? std::atoi(std::string(stored, static_cast<size_t>(length)).c_str()) : 0;
    QV_FreeNestedAttribute(&stored);

    const int32_t offset = GetUtcOffsetMinutes();
    if (storedOffset != offset) {
        char text[16];
        snprintf(text, sizeof text, "%i", offset);
        const char* value = text;
        QV_SetNestedAttribute(profile, kOffsetKey, &value, static_cast<int32_t>(strlen(text)));
        OwnedDataMap update = OwnedDataMap::New();
        QV_SetDataMapString(update.Get(), (std::string("user_data.") + kOffsetKey).c_str(), text);
        QV_SetSubProfileSection(update.Get());
        QV_EventRaise(kEventUserDataUpdated, nullptr);
    }
    m_busy = false;
}
