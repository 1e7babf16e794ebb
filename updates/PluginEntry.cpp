// The entry points of updates.dll.
#include "UpdatePlugin.h"
#include "UpdatesModule.h"

#include <windows.h>

extern "C" BOOL DllMain(HANDLE instance, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH)
        SetUpdatesModule(static_cast<HINSTANCE>(instance));
    return TRUE;
}

extern "C" __attribute__((visibility("default"))) int32_t PluginLoad(int32_t version, Plugin** plugin, void*)
{
    *plugin = nullptr;
    if (version != kPluginInterfaceVersion)
        return 0;
    *plugin = &GetUpdatePlugin();
    return 1;
}

extern "C" __attribute__((visibility("default"))) int32_t PluginUnload()
{
    DeleteUpdatePlugin();
    return 0;
}
