// The instance handle of updates.dll, recorded when the library is attached: the row's icon is
// found by it. Null where the classes run outside the module.
#pragma once

#include <windows.h>

HINSTANCE UpdatesModule();
void SetUpdatesModule(HINSTANCE module);
