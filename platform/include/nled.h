// Notification LEDs; one of them may be the vibration motor (its cycle adjustment is -1).
#pragma once

#include <windows.h>

#define NLED_COUNT_INFO_ID 0
#define NLED_SUPPORTS_INFO_ID 1
#define NLED_SETTINGS_INFO_ID 2

typedef struct NLED_COUNT_INFO {
    UINT cLeds;
} NLED_COUNT_INFO;

typedef struct NLED_SUPPORTS_INFO {
    UINT LedNum;
    LONG lCycleAdjust;
    BOOL fAdjustTotalCycleTime;
    BOOL fAdjustOnTime;
    BOOL fAdjustOffTime;
    BOOL fMetaCycleOn;
    BOOL fMetaCycleOff;
} NLED_SUPPORTS_INFO;

typedef struct NLED_SETTINGS_INFO {
    UINT LedNum;
    INT OffOnBlink; // 0 off, 1 on, 2 blink
    LONG TotalCycleTime;
    LONG OnTime;
    LONG OffTime;
    INT MetaCycleOn;
    INT MetaCycleOff;
} NLED_SETTINGS_INFO;

PLATFORM_API BOOL NLedGetDeviceInfo(UINT info_id, void* info);
PLATFORM_API BOOL NLedSetDevice(UINT info_id, void* info);
