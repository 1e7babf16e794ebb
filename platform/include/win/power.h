// Power policy: what the device simulator records for tests.
#pragma once

#include <win/types.h>

#define PPN_REEVALUATESTATE 0x0001
#define PPN_POWERCHANGE 0x0002
#define PPN_UNATTENDEDMODE 0x0003
#define PPN_SUSPENDKEYPRESSED 0x0004
#define PPN_POWERBUTTONPRESSED 0x0004
#define PPN_SUSPENDKEYRELEASED 0x0005
#define PPN_APPBUTTONPRESSED 0x0006

PLATFORM_API BOOL PowerPolicyNotify(DWORD message, DWORD data);
PLATFORM_API void SystemIdleTimerReset(void);

typedef enum _CEDEVICE_POWER_STATE { PwrDeviceUnspecified = -1, D0 = 0, D1, D2, D3, D4, PwrDeviceMaximum } CEDEVICE_POWER_STATE;
#define POWER_NAME 0x00000001u
#define POWER_FORCE 0x00001000u
PLATFORM_API HANDLE SetPowerRequirement(LPCWSTR device, CEDEVICE_POWER_STATE state, ULONG flags,
                                        PVOID system_state, ULONG reserved);
PLATFORM_API DWORD ReleasePowerRequirement(HANDLE requirement);
