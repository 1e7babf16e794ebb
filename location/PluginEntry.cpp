// The entry points of location.dll: the host loads the plug-in object once and unloads it before
// it frees the library.
#include "LocationModule.h"
#include "LocationPlugin.h"

#include <windows.h>

extern "C" BOOL DllMain(HANDLE instance, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH)
        SetLocationModule(static_cast<HINSTANCE>(instance));
    return TRUE;
}

extern "C" __attribute__((visibility("default"))) int32_t PluginLoad(int32_t version, Plugin** plugin, void*)
{
    *plugin = nullptr;
    if (version != kPluginInterfaceVersion)
        return 0;
    *plugin = &LocationPlugin::Get();
    return 1;
}

extern "C" __attribute__((visibility("default"))) int32_t PluginUnload()
{
    // Through the deletion base, as the single object was made.
    delete static_cast<PluginInstance*>(LocationPlugin::Existing());
    return 0;
}
