#include "GlimmetModule.h"

#include "GlimmetNames.h"
#include "GlimmetSharedData.h"

#include <api/Settings.h>
#include <language/ProgramFolder.h>

#include <shellapi.h>

namespace {

HINSTANCE g_module = nullptr;

}

HINSTANCE GlimmetModule()
{
    return g_module;
}

void SetGlimmetModule(HINSTANCE module)
{
    g_module = module;
}

WideString GetGlimmetModulePath()
{
    return GetProgramFolder() + u"glimmet.dll";
}

WideString GetExecutablePath()
{
    char path[260] = {};
    QV_GetSettingString(kSettingExecutablePath, "", path, sizeof path);
    return Utf8ToWide(path);
}

void ActivateOrStartProgram()
{
    const GlimmetSharedData* data = GetGlimmetSharedData();
    if (data && data->running) {
        PostMessageW(HWND_BROADCAST, RegisterWindowMessageW(kActivateMessage), 0, 0);
        return;
    }
    const WideString program = GetExecutablePath();
    SHELLEXECUTEINFOW info {};
    info.cbSize = sizeof info;
    info.fMask = SEE_MASK_FLAG_NO_UI;
    info.lpVerb = u"open";
    info.lpFile = program.c_str();
    info.nShow = SW_SHOW;
    ShellExecuteEx(&info);
}
