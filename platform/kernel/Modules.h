// The modules loaded in this process, found by instance handle (their load address).
#pragma once

#include <windows.h>

#include <string>

namespace platform {

// The host path of the module whose image holds `address`, or "".
std::string ModuleHostPath(HMODULE module);
// The platform library's own instance handle (what the system's library names resolve to).
HMODULE PlatformModule();
HMODULE ProgramModule();
// The loaded module whose file is `host_path`, or nullptr.
HMODULE ModuleFromHostPath(const std::string& host_path);

}
