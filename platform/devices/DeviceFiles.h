// Devices opened by name with CreateFileW ("GPD0:"): only those the phone has.
#pragma once

#include <windows.h>

namespace platform {

// A handle on the device `name`, or INVALID_HANDLE_VALUE with the last error set.
HANDLE OpenDeviceFile(const WCHAR* name);

}
