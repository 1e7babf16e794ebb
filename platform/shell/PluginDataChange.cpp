#include "shell/PluginDataChange.h"

#include <aygshell.h>

#include <cstring>

namespace platform::shell {

static_assert(sizeof(CLSID) == sizeof(WPARAM) + sizeof(LPARAM));

UINT PluginDataChangeMessage()
{
    return RegisterWindowMessageW(u"SHELL_PLUGIN_DATA_CHANGE");
}

void PackClassId(const CLSID& clsid, WPARAM& wparam, LPARAM& lparam)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(&clsid);
    std::memcpy(&wparam, bytes, sizeof wparam);
    std::memcpy(&lparam, bytes + sizeof wparam, sizeof lparam);
}

CLSID UnpackClassId(WPARAM wparam, LPARAM lparam)
{
    CLSID clsid {};
    auto* bytes = reinterpret_cast<unsigned char*>(&clsid);
    std::memcpy(bytes, &wparam, sizeof wparam);
    std::memcpy(bytes + sizeof wparam, &lparam, sizeof lparam);
    return clsid;
}

}

HRESULT SHOnPluginDataChange(const CLSID* clsid)
{
    if (!clsid)
        return E_INVALIDARG;
    WPARAM wparam = 0;
    LPARAM lparam = 0;
    platform::shell::PackClassId(*clsid, wparam, lparam);
    return PostMessageW(HWND_BROADCAST, platform::shell::PluginDataChangeMessage(), wparam, lparam) ? S_OK : E_FAIL;
}
