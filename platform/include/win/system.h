// The device: system information, its identifier, power and user notifications at a time.
#pragma once

#include <win/types.h>

// SystemParametersInfoW (the platform type, "PocketPC" or "SmartPhone") is the window manager's.

// A stable identifier for this device and application data, at most 20 bytes.
PLATFORM_API HRESULT GetDeviceUniqueID(LPBYTE application_data, DWORD application_data_size,
                                       DWORD version, LPBYTE out, DWORD* out_size);

typedef struct _OSVERSIONINFOW {
  DWORD dwOSVersionInfoSize;
  DWORD dwMajorVersion;
  DWORD dwMinorVersion;
  DWORD dwBuildNumber;
  DWORD dwPlatformId;
  WCHAR szCSDVersion[128];
} OSVERSIONINFOW, *LPOSVERSIONINFOW, OSVERSIONINFO, *LPOSVERSIONINFO;
#define VER_PLATFORM_WIN32_CE 3
// The version the device simulator gives (5.2.1235 by default).
PLATFORM_API BOOL GetVersionExW(LPOSVERSIONINFOW info);
#define GetVersionEx GetVersionExW

// Devices ("GPD0:") are opened with CreateFileW; none is present unless simulated.
PLATFORM_API BOOL DeviceIoControl(HANDLE device, DWORD code, LPVOID in, DWORD in_size, LPVOID out,
                                  DWORD out_size, LPDWORD returned, LPOVERLAPPED overlapped);

typedef struct _SYSTEM_INFO {
  WORD wProcessorArchitecture;
  WORD wReserved;
  DWORD dwPageSize;
  LPVOID lpMinimumApplicationAddress;
  LPVOID lpMaximumApplicationAddress;
  DWORD_PTR dwActiveProcessorMask;
  DWORD dwNumberOfProcessors;
  DWORD dwProcessorType;
  DWORD dwAllocationGranularity;
  WORD wProcessorLevel;
  WORD wProcessorRevision;
} SYSTEM_INFO, *LPSYSTEM_INFO;
PLATFORM_API void GetSystemInfo(LPSYSTEM_INFO info);

typedef struct _MEMORYSTATUS {
  DWORD dwLength;
  DWORD dwMemoryLoad;
  SIZE_T dwTotalPhys;
  SIZE_T dwAvailPhys;
  SIZE_T dwTotalPageFile;
  SIZE_T dwAvailPageFile;
  SIZE_T dwTotalVirtual;
  SIZE_T dwAvailVirtual;
} MEMORYSTATUS, *LPMEMORYSTATUS;
PLATFORM_API void GlobalMemoryStatus(LPMEMORYSTATUS status);

#include <win/power.h>
#include <win/notify.h>
