#include "StartupShortcut.h"

#include <api/Names.h>
#include <api/Settings.h>

#include <aygshell.h>

WideString GetStartupShortcutPath(const WideString& name)
{
    WCHAR folder[MAX_PATH] {};
    SHGetSpecialFolderPath(nullptr, folder, CSIDL_STARTUP, FALSE);
    return WideString(folder) + u"\\" + name + u".lnk";
}

bool CreateStartupShortcut(const WideString& name)
{
    char executable[MAX_PATH] {};
    QV_GetSettingString(kSettingExecutablePath, "", executable, sizeof executable);
    WideString target = u"\"" + Utf8ToWide(executable) + u"\" /hidden";
    WideString path = GetStartupShortcutPath(name);
    return SHCreateShortcut(path.data(), target.data()) != FALSE;
}

bool DeleteStartupShortcut(const WideString& name)
{
    DeleteFileW(GetStartupShortcutPath(name).c_str());
    return true;
}
