// The entry points of connection.dll: the host loads the plug-in object once and unloads it
// before it frees the library.
#include "ConnectionPlugin.h"
#include "ModuleInstance.h"

#include <windows.h>

namespace {

// The loader's interface hands out one plug-in object per loaded library; it is this module's
// only state outside that object. Never destroyed at exit: the host unloads it while the api
// library still runs, or not at all.
ConnectionPlugin* g_plugin = nullptr;

}

extern "C" BOOL DllMain(HANDLE instance, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH)
        SetConnectionModule(static_cast<HINSTANCE>(instance));
    return TRUE;
}

extern "C" __attribute__((visibility("default"))) int32_t PluginLoad(int32_t version, Plugin** plugin, void*)
{
    *plugin = nullptr;
    if (version != kPluginInterfaceVersion)
        return 0;
    if (!g_plugin)
        g_plugin = new ConnectionPlugin();
    *plugin = g_plugin;
    return 1;
}

extern "C" __attribute__((visibility("default"))) int32_t PluginUnload()
{
    delete g_plugin;
    g_plugin = nullptr;
    return 0;
}
