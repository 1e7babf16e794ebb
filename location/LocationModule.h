// The instance handle of location.dll, recorded when the library is attached: its own resources
// (the opt-in dialog's soft keys) are found by it. Null where the classes run outside the module.
#pragma once

#include <windows.h>

HINSTANCE LocationModule();
void SetLocationModule(HINSTANCE module);
