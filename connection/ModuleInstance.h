// The instance handle of connection.dll, recorded when the library is attached: its own
// resources (the network icons) are found by it. Null where the classes run outside the module.
#pragma once

#include <windows.h>

HINSTANCE ConnectionModule();
void SetConnectionModule(HINSTANCE module);
