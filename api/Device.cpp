// Exports of platform information and file paths.
#include <api/Device.h>
#include <api/Names.h>
#include <api/Settings.h>

#include "Setting.h"

#include <common/TextConversion.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

int32_t CopyWhole(const std::string& text, char* buffer)
{
    if (buffer)
        std::memcpy(buffer, text.c_str(), text.size() + 1);
    return static_cast<int32_t>(text.size());
}

// Cuts UTF-8 text to at most size - 1 bytes without splitting a character, and terminates it.
void CopyCutAtCharacter(const std::string& text, char* buffer, int32_t size)
{
    if (!buffer || size <= 0)
        return;
    size_t n = text.size();
    if (n > static_cast<size_t>(size - 1)) {
        n = static_cast<size_t>(size - 1);
        while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
            --n;
    }
    std::memcpy(buffer, text.data(), n);
    buffer[n] = 0;
}

typedef HRESULT (*GetDeviceUniqueIDProc)(LPBYTE, DWORD, DWORD, LPBYTE, DWORD*);

// Looked up once: every encrypted setting asks for the device's id, and the core library stays
// loaded for the process's life, so the module reference is kept rather than given back.
GetDeviceUniqueIDProc DeviceIdProc()
{
    static const GetDeviceUniqueIDProc proc = [] {
        HMODULE core = LoadLibraryW(u"coredll.dll");
        return core ? reinterpret_cast<GetDeviceUniqueIDProc>(GetProcAddressW(core, u"GetDeviceUniqueID")) : nullptr;
    }();
    return proc;
}

}

int32_t QV_GetVersionNumber(char* buffer)
{
    char path[260] = {};
    QV_GetSettingString(kSettingExecutablePath, "", path, sizeof path);
    WideString file = Utf8ToWide(path);
    DWORD handle = 0;
    DWORD size = GetFileVersionInfoSizeW(file.c_str(), &handle);
    if (size == 0)
        return 0;
    std::vector<BYTE> data(size);
    if (!GetFileVersionInfoW(file.c_str(), handle, size, data.data()))
        return 0;
    void* value = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(data.data(), u"\\StringFileInfo\\080904b0\\ProductVersion", &value, &length) || !value)
        return 0;
    // The length counts units and may include the terminator; the text ends at either.
    const auto* units = static_cast<const WCHAR*>(value);
    size_t n = 0;
    while (n < length && units[n])
        ++n;
    std::string version = WideToUtf8(WideString(units, n));
    if (buffer && !version.empty())
        std::memcpy(buffer, version.c_str(), version.size() + 1);
    return static_cast<int32_t>(version.size());
}

int32_t QV_GetPlatformName(char* buffer)
{
    WCHAR type[17] = {};
    if (!SystemParametersInfoW(SPI_GETPLATFORMTYPE, 32, type, 0))
        type[0] = 0;
    std::string name = WideToUtf8(type);
    if (name.size() > 32)
        name.resize(32);
    return CopyWhole(name, buffer);
}

int32_t QV_GetUniqueDeviceID(char* buffer, int32_t size)
{
    if (!buffer || size < 43)
        return 0;
    const GetDeviceUniqueIDProc proc = DeviceIdProc();
    BYTE id[20] = {};
    DWORD length = sizeof id;
    char applicationData[] = "MorvantaClient";
    bool ok = proc
        && SUCCEEDED(proc(reinterpret_cast<LPBYTE>(applicationData), 14, 1, id, &length));
    bool allZero = true;
    for (BYTE b : id)
        allZero = allZero && b == 0;
    if (!ok || allZero)
        return 0;
    std::snprintf(buffer, 3, "WM");
    for (int i = 0; i < 20; ++i)
        std::snprintf(buffer + 2 + 2 * i, 3, "%02x", id[i]);
    return 1;
}

int32_t QV_GetOperatorName(char* buffer, int32_t size)
{
    if (!buffer || size <= 0)
        return 0;
    // The name comes from the network: read whatever length is stored, terminated where the
    // value ends, and never write past the caller's buffer.
    std::u16string name;
    bool ok = Setting::ReadRegistryText(HKEY_LOCAL_MACHINE, u"System\\State\\Phone", u"Current Operator Name", name);
    CopyCutAtCharacter(ok ? WideToUtf8(name) : std::string("Unknown"), buffer, size);
    return ok ? 1 : 0;
}

int32_t QV_GetFilePath(int32_t, char* buffer)
{
    WCHAR temp[MAX_PATH + 1] = {};
    DWORD n = GetTempPathW(MAX_PATH, temp);
    if (n > MAX_PATH)
        n = 0;
    WideString folder(temp, n);
    if (!folder.empty() && folder.back() != u'\\')
        folder.push_back(u'\\');
    folder += u"Yarvo\\";
    CreateDirectoryW(folder.c_str(), nullptr);
    std::string path = WideToUtf8(folder);
    if (buffer)
        std::memcpy(buffer, path.c_str(), path.size() + 1);
    return static_cast<int32_t>(path.size()) + 1;
}
