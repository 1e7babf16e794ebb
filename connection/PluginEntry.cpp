// The entry points of connection.dll.
#include "ConnectionPlugin.h"

#include <windows.h>

namespace {

HANDLE g_instance = nullptr;

}

extern "C" BOOL DllMain(HANDLE module, DWORD, LPVOID)
{
    g_instance = module;
    return TRUE;
}

extern "C" __attribute__((visibility("default"))) int32_t PluginLoad(int32_t version, Plugin** plugin, void*)
{
    *plugin = nullptr;
    if (version != kPluginInterfaceVersion)
        return 0;
    *plugin = ConnectionPlugin::Get();
    return 1;
}

extern "C" __attribute__((visibility("default"))) int32_t PluginUnload()
{
    delete ConnectionPlugin::Existing();
    return 0;
}
