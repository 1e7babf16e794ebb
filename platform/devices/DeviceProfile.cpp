#include "devices/DeviceProfile.h"
#include "devices/DeviceSimulator.h"
#include "display/Screen.h"
#include "kernel/DeviceText.h"

#include <cstring>

namespace platform {

bool DevicePresent(Device device)
{
    auto& simulator = DeviceSimulator::Get();
    switch (device) {
    case Device::Radio:
        return simulator.Setting("radio").value_or("on") != "absent";
    case Device::Wifi:
        return simulator.Setting("wifi").value_or("absent") == "present";
    case Device::Gps:
        return simulator.Setting("gps").value_or("absent") == "present";
    case Device::Camera:
        return simulator.Setting("camera").value_or("absent") == "present";
    case Device::ShellVibrate:
        if (auto given = simulator.Setting("vibrate"))
            return *given == "present";
        return display::KeypadPhone(); // keypad phones vibrate through the shell
    }
    return false;
}

bool SystemLibraryPresent(const std::u16string& stem)
{
    if (EqualsIgnoringCase(stem, u"wzcsapi"))
        return DevicePresent(Device::Wifi);
    if (EqualsIgnoringCase(stem, u"gpsapi"))
        return DevicePresent(Device::Gps);
    return true;
}

bool SystemEntryPresent(const char* name)
{
    if (std::strcmp(name, "SHCameraCapture") == 0)
        return DevicePresent(Device::Camera);
    if (std::strcmp(name, "Vibrate") == 0 || std::strcmp(name, "VibrateStop") == 0)
        return DevicePresent(Device::ShellVibrate);
    if (std::strncmp(name, "GPS", 3) == 0)
        return DevicePresent(Device::Gps);
    if (std::strncmp(name, "WZC", 3) == 0)
        return DevicePresent(Device::Wifi);
    return true;
}

}
