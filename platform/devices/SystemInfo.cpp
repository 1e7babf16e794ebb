// The device's identity, language, memory and power as the simulator describes them.
#include "devices/DeviceSimulator.h"

#include <nettle/sha1.h>
#include <unistd.h>

#include <cstring>

using namespace platform;

HRESULT GetDeviceUniqueID(LPBYTE application_data, DWORD application_data_size, DWORD version, LPBYTE out, DWORD* out_size)
{
    // As documented: at least 8 bytes of application data, version 1, a 20-byte answer.
    if (!application_data || application_data_size < 8 || version != 1 || !out_size)
        return E_INVALIDARG;
    if (!out || *out_size < 20) {
        *out_size = 20;
        return static_cast<HRESULT>(0x8007007A); // the buffer is too small
    }
    std::vector<BYTE> message = DeviceSimulator::Get().DeviceId();
    if (message.empty())
        return E_FAIL;
    message.insert(message.end(), application_data, application_data + application_data_size);
    sha1_ctx sha;
    sha1_init(&sha);
    sha1_update(&sha, message.size(), message.data());
    sha1_digest(&sha, SHA1_DIGEST_SIZE, out);
    *out_size = 20;
    return S_OK;
}

LANGID GetUserDefaultLangID(void)
{
    return DeviceSimulator::Get().language();
}

LANGID GetSystemDefaultLangID(void)
{
    return DeviceSimulator::Get().language();
}

LCID GetUserDefaultLCID(void)
{
    return DeviceSimulator::Get().language();
}

void GetSystemInfo(LPSYSTEM_INFO info)
{
    std::memset(info, 0, sizeof *info);
    info->wProcessorArchitecture = 5; // ARM, as the device
    info->dwPageSize = static_cast<DWORD>(sysconf(_SC_PAGESIZE));
    info->lpMinimumApplicationAddress = reinterpret_cast<LPVOID>(0x10000);
    info->lpMaximumApplicationAddress = reinterpret_cast<LPVOID>(0x7FFFFFFF);
    info->dwActiveProcessorMask = 1;
    info->dwNumberOfProcessors = 1;
    info->dwProcessorType = 2577; // StrongARM
    info->dwAllocationGranularity = 0x10000;
}

void GlobalMemoryStatus(LPMEMORYSTATUS status)
{
    // A phone's memory: 64 MB, half of it free.
    std::memset(status, 0, sizeof *status);
    status->dwLength = sizeof *status;
    status->dwMemoryLoad = 50;
    status->dwTotalPhys = 64u << 20;
    status->dwAvailPhys = 32u << 20;
    status->dwTotalVirtual = 32u << 20;
    status->dwAvailVirtual = 16u << 20;
}

BOOL PowerPolicyNotify(DWORD message, DWORD data)
{
    DeviceSimulator::Get().RecordPowerNotice(message, data);
    return TRUE;
}

void SystemIdleTimerReset(void)
{
    DeviceSimulator::Get().CountIdleTimerReset();
}

BOOL GetVersionExW(LPOSVERSIONINFOW info)
{
    if (!info || info->dwOSVersionInfoSize < sizeof(OSVERSIONINFOW)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    DeviceSimulator::Get().os_version(info->dwMajorVersion, info->dwMinorVersion, info->dwBuildNumber);
    info->dwPlatformId = VER_PLATFORM_WIN32_CE;
    info->szCSDVersion[0] = 0;
    return TRUE;
}
