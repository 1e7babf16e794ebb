#include <language/ProgramFolder.h>

#include <api/Names.h>
#include <api/Settings.h>

WideString GetProgramFolder()
{
    std::string defaultPath;
    WCHAR module[MAX_PATH] = {};
    DWORD n = GetModuleFileNameW(nullptr, module, MAX_PATH);
    if (n > 0 && n < MAX_PATH)
        defaultPath = WideToUtf8(WideString(module, n));
    char path[260] = {};
    QV_GetSettingString(kSettingExecutablePath, defaultPath.c_str(), path, sizeof path);
    WideString wide = Utf8ToWide(path);
    size_t slash = wide.rfind(u'\\');
    return slash == WideString::npos ? WideString() : wide.substr(0, slash + 1);
}
