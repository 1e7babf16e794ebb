// The device root: one host folder holding the device's file system, its registry hives
// (.device/registry), the run-time rendezvous of its processes (.device/run) and the device
// simulator's file (.device/simulator.ini).
//
// It is the folder named by the DEVICE_ROOT environment variable; without it, the folder that
// holds the program's "Program Files" folder when the program lives in one (a build's device),
// else $XDG_DATA_HOME/yarvo/device (~/.local/share/yarvo/device).
#pragma once

#include <windows.h>

#include <string>

namespace platform {

// Host path of the root, without a trailing slash; created on first use.
std::string DeviceRoot();
// Points this process at another root (tests); later calls see the new one.
void SetDeviceRoot(const std::string& host_folder);
// Changes with every SetDeviceRoot: state kept per root is looked up again when it moves.
unsigned DeviceRootGeneration();

// Device paths use backslashes (forward slashes and doubled separators are accepted), are
// rooted at the device root whether or not they begin with a separator, never climb above it
// with "..", and match existing names case-insensitively. "\\?\<host path>" names a host path
// outside the device (a module loaded from elsewhere).
std::string HostPathFromDevicePath(const WCHAR* device_path);
std::string HostPathFromDevicePath(const std::string& utf8_device_path);
std::u16string DevicePathFromHostPath(const std::string& host_path);

// Host path of a program that comes with the platform (the home screen, the cabinet installer):
// they lie beside the platform library.
std::string PlatformProgramPath(const std::string& file_name);

// Host folders of the device's own state, created on demand.
std::string SystemFolder();
std::string RuntimeFolder();

}
