// Which devices this phone has, as the device simulator says. A missing device's library does
// not load and its entry points are not found, as on a phone built without it.
#pragma once

#include <string>

namespace platform {

enum class Device { Radio, Wifi, Gps, Camera, ShellVibrate };

bool DevicePresent(Device device);
// `stem` is a system library's name without ".dll" ("gpsapi").
bool SystemLibraryPresent(const std::u16string& stem);
bool SystemEntryPresent(const char* name);

}
