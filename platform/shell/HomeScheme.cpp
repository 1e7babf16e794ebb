#include "shell/HomeScheme.h"

#include "display/Screen.h"
#include "kernel/DeviceRoot.h"

#include <windows.h>

#include <mutex>
#include <string>

namespace platform::shell {

namespace {

constexpr const char16_t* kDefaultHomeScheme = u"\\Windows\\default.home.xml";
constexpr const char16_t* kHomeKey = u"ControlPanel\\Home";
constexpr char kSchemeText[] = "<?xml version=\"1.0\"?>\r\n"
                               "<home>\r\n"
                               "\t<title>Home</title>\r\n"
                               "\t<default font-face=\"Tahoma\"/>\r\n"
                               "</home>\r\n";

void WriteSchemeFile()
{
    if (GetFileAttributesW(kDefaultHomeScheme) != INVALID_FILE_ATTRIBUTES)
        return;
    CreateDirectoryW(u"\\Windows", nullptr);
    HANDLE file = CreateFileW(kDefaultHomeScheme, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return;
    DWORD written = 0;
    WriteFile(file, kSchemeText, sizeof kSchemeText - 1, &written, nullptr);
    CloseHandle(file);
}

void ChooseSchemeUnlessChosen()
{
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, kHomeKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) != ERROR_SUCCESS)
        return;
    auto present = [&](LPCWSTR name) { return RegQueryValueExW(key, name, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS; };
    if (!present(u"Scheme") && !present(u"SchemeFailSafe")) {
        const std::u16string path = kDefaultHomeScheme;
        const auto* bytes = reinterpret_cast<const BYTE*>(path.c_str());
        const auto size = static_cast<DWORD>((path.size() + 1) * sizeof(char16_t));
        RegSetValueExW(key, u"Scheme", 0, REG_SZ, bytes, size);
        RegSetValueExW(key, u"SchemeFailSafe", 0, REG_SZ, bytes, size);
    }
    RegCloseKey(key);
}

}

void LayDefaultHomeScheme()
{
    if (!display::KeypadPhone())
        return;
    static std::mutex lock;
    static unsigned laid = 0; // the root generation it was laid on
    std::lock_guard hold(lock);
    if (laid == DeviceRootGeneration())
        return;
    laid = DeviceRootGeneration();
    WriteSchemeFile();
    // Where the user's own schemes go.
    CreateDirectoryW(u"\\Application Data", nullptr);
    CreateDirectoryW(u"\\Application Data\\Home", nullptr);
    ChooseSchemeUnlessChosen();
}

}
