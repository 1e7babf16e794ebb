// Time notifications armed as the system arms them: on a named event, at a local time.
#pragma once

#include <notify.h>
#include <windows.h>

#include <string>

namespace platform::testing {

inline SYSTEMTIME local_in(DWORD milliseconds)
{
    SYSTEMTIME now;
    GetLocalTime(&now);
    FILETIME ft;
    SystemTimeToFileTime(&now, &ft);
    ULARGE_INTEGER t;
    t.LowPart = ft.dwLowDateTime;
    t.HighPart = ft.dwHighDateTime;
    t.QuadPart += static_cast<ULONGLONG>(milliseconds) * 10000;
    ft.dwLowDateTime = t.LowPart;
    ft.dwHighDateTime = t.HighPart;
    SYSTEMTIME st;
    FileTimeToSystemTime(&ft, &st);
    return st;
}

inline HANDLE arm(const char16_t* application, const SYSTEMTIME& when)
{
    std::u16string app(application);
    CE_NOTIFICATION_TRIGGER trigger {};
    trigger.dwSize = sizeof trigger;
    trigger.dwType = CNT_TIME;
    trigger.lpszApplication = app.data();
    trigger.stStartTime = when;
    CE_USER_NOTIFICATION notification {};
    return CeSetUserNotificationEx(nullptr, &trigger, &notification);
}

}
