#include "Uninstall.h"

#include "PluginHost.h"
#include "StartupShortcut.h"

#include <api/Api.h>

#include <vector>

void DeleteFolderFiles(const WideString& folder)
{
    WIN32_FIND_DATAW found {};
    HANDLE search = FindFirstFileW((folder + u"*.*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            DeleteFileW((folder + found.cFileName).c_str());
        } while (FindNextFileW(search, &found));
        FindClose(search);
    }
    RemoveDirectoryW(folder.c_str());
}

void RunUninstall()
{
    if (Plugin* homeScreen = LoadPluginLibrary(ProgramFolder() + u"glimmet.dll")) {
        HMODULE library = homeScreen->module;
        QV_PluginAdd(homeScreen);
        QV_PluginStartAll();
        QV_EventRaise(kEventUninstall, nullptr);
        QV_PluginStopAll();
        FreeLibrary(library);
    }
    for (int32_t kind : { 2, 1, 0 }) {
        int32_t size = QV_GetFilePath(kind, nullptr);
        if (size <= 0)
            continue;
        std::vector<char> path(static_cast<size_t>(size) + 1, 0);
        QV_GetFilePath(kind, path.data());
        DeleteFolderFiles(Utf8ToWide(path.data()));
    }
    DeleteStartupShortcut(u"Yarvo");
    QV_DeleteSettings();
}
