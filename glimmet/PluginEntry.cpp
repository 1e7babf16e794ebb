// The entry points of glimmet.dll: a plug-in of the program, the Today screen's item (export 240)
// and, through HomePlugin.cpp, the Smartphone home screen's in-process class.
#include "GlimmetModule.h"
#include "TodayItem.h"
#include "TodayPlugin.h"

#include <api/Library.h>

#include <windows.h>

extern "C" BOOL DllMain(HANDLE instance, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH) {
        SetGlimmetModule(static_cast<HINSTANCE>(instance));
        RegisterTodayItemClass(GlimmetModule());
        DisableThreadLibraryCalls(static_cast<HMODULE>(instance));
    } else if (reason == DLL_PROCESS_DETACH) {
        UnregisterTodayItemClass(GlimmetModule());
    }
    return TRUE;
}

extern "C" __attribute__((visibility("default"))) int32_t PluginLoad(int32_t version, Plugin** plugin, void*)
{
    *plugin = nullptr;
    if (version != kPluginInterfaceVersion)
        return 0;
    *plugin = &GetTodayPlugin();
    return 1;
}

extern "C" __attribute__((visibility("default"))) int32_t PluginUnload()
{
    DeleteTodayPlugin();
    return 0;
}

extern "C" __attribute__((visibility("default"))) HWND InitializeCustomItem(TODAYLISTITEM* item, HWND parent)
{
    return CreateTodayItem(item, parent);
}
