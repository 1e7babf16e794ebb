#include "PluginHost.h"

#include <api/Library.h>

#include <windows.h>

WideString ProgramFolder()
{
    WCHAR path[MAX_PATH] {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    WideString folder(path);
    return folder.substr(0, folder.find_last_of(u'\\') + 1);
}

Plugin* LoadPluginLibrary(const WideString& name)
{
    HMODULE library = LoadLibraryW(name.c_str());
    if (!library)
        return nullptr;
    auto load = reinterpret_cast<PluginLoadProc>(GetProcAddress(library, "PluginLoad"));
    Plugin* plugin = nullptr;
    if (!load || !load(kPluginInterfaceVersion, &plugin, nullptr) || !plugin) {
        FreeLibrary(library);
        return nullptr;
    }
    plugin->module = library;
    return plugin;
}

int AddPluginsOfProgramFolder()
{
    WIN32_FIND_DATAW found {};
    HANDLE search = FindFirstFileW((ProgramFolder() + u"*.dll").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return 0;
    int added = 0;
    do {
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            continue;
        // The bare name: the loader looks in the program's folder first.
        if (Plugin* plugin = LoadPluginLibrary(found.cFileName)) {
            QV_PluginAdd(plugin);
            ++added;
        }
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return added;
}
