#include "devices/DeviceFiles.h"
#include "devices/DeviceProfile.h"
#include "devices/DeviceSimulator.h"
#include "kernel/DeviceText.h"
#include "kernel/KernelObject.h"

#include <gpsapi.h>

#include <cstdio>

namespace platform {

namespace {

class DeviceFile : public KernelObject {
public:
    explicit DeviceFile(std::string name) : name(std::move(name)) { }
    std::string name;
};

}

HANDLE OpenDeviceFile(const WCHAR* name)
{
    if (EqualsIgnoringCase(name, u"GPD0:") && DevicePresent(Device::Gps))
        return AddHandle(std::make_shared<DeviceFile>("GPD0:"));
    SetLastError(ERROR_FILE_NOT_FOUND); // no such device on this phone
    return INVALID_HANDLE_VALUE;
}

}

using namespace platform;

BOOL DeviceIoControl(HANDLE handle, DWORD code, LPVOID, DWORD, LPVOID, DWORD, LPDWORD returned, LPOVERLAPPED)
{
    if (returned)
        *returned = 0;
    auto device = LookupHandleAs<DeviceFile>(handle);
    if (!device) {
        SetLastError(LookupHandle(handle) ? ERROR_NOT_SUPPORTED : ERROR_INVALID_HANDLE);
        return FALSE;
    }
    char text[64];
    std::snprintf(text, sizeof text, "control 0x%08X", code);
    DeviceSimulator::Get().Record("gps", text);
    if (code == IOCTL_SERVICE_START || code == IOCTL_SERVICE_STOP)
        return TRUE;
    SetLastError(ERROR_NOT_SUPPORTED);
    return FALSE;
}
