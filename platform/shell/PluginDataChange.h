// SHOnPluginDataChange reaches the home screen in whichever process of the device root it runs:
// a broadcast of a registered message whose two parameters carry the class identifier's 16 bytes.
#pragma once

#include <windows.h>

namespace platform::shell {

UINT PluginDataChangeMessage();
void PackClassId(const CLSID& clsid, WPARAM& wparam, LPARAM& lparam);
CLSID UnpackClassId(WPARAM wparam, LPARAM lparam);

}
