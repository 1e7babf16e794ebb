// Power requirements keep a device at full power while held. Each set and release is recorded
// by device name; a release never stops what the device is doing (a sound plays on).
#include "devices/DeviceSimulator.h"
#include "kernel/DeviceText.h"
#include "kernel/KernelObject.h"

#include <atomic>

using namespace platform;

namespace {

class PowerRequirement : public KernelObject {
public:
    PowerRequirement(std::string device, unsigned serial) : device(std::move(device)), serial(serial) { }
    std::string device;
    unsigned serial { 0 };
};

std::atomic<unsigned> g_next_serial { 1 };

}

HANDLE SetPowerRequirement(LPCWSTR device, CEDEVICE_POWER_STATE state, ULONG, PVOID, ULONG)
{
    if (!device || !*device || state < D0 || state >= PwrDeviceMaximum) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto requirement = std::make_shared<PowerRequirement>(Utf8FromWide(device), g_next_serial++);
    DeviceSimulator::Get().Record("power", "set " + requirement->device + " D" + std::to_string(state) + " #"
                                                + std::to_string(requirement->serial));
    return AddHandle(requirement);
}

DWORD ReleasePowerRequirement(HANDLE handle)
{
    auto requirement = LookupHandleAs<PowerRequirement>(handle);
    if (!requirement || !RemoveHandle(handle))
        return ERROR_INVALID_HANDLE;
    DeviceSimulator::Get().Record("power", "release " + requirement->device + " #" + std::to_string(requirement->serial));
    return ERROR_SUCCESS;
}
