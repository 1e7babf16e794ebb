// What the home-screen plug-in's tests share: a device whose program folder holds the program,
// the api library, the language file and glimmet.dll, the library loaded as the program loads its
// plug-ins, and a view of the data it shares with the phone's shell.
#pragma once

#include "../../connection/tests/MessagePump.h"

#include <DeviceTest.h>
#include <PluginLoading.h>
#include <GlimmetSharedData.h>

#include <api/Api.h>
#include <common/TextConversion.h>

#include <windows.h>

#include <filesystem>
#include <string>
#include <vector>

namespace glimmettest {

// The premium state that lets the plug-in copy the account's state.
inline constexpr int32_t kItemPremium = 0x800 | 0x100000;

class GlimmetTest : public testdevice::DeviceTest {
protected:
    void SetUp() override
    {
        QV_API_Cleanup();
        const std::filesystem::path folder = std::filesystem::path(root) / "Program Files" / "Yarvo";
        std::filesystem::create_directories(folder);
        // Copies: the library is loaded from here, and what it needs is found beside it.
        for (const char* file : { "glimmet.dll", "api.dll", "Yarvo.exe", "0409.lang" })
            std::filesystem::copy_file(std::filesystem::path(YARVO_PROGRAM_DIR) / file, folder / file,
                                       std::filesystem::copy_options::overwrite_existing);
        QV_SetSettingString("ExecutablePath", "\\Program Files\\Yarvo\\Yarvo.exe");
        m_mapping = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(GlimmetSharedData),
                                       u"Yarvo/GlimmetSharedData");
        shared = static_cast<GlimmetSharedData*>(MapViewOfFile(m_mapping, FILE_MAP_WRITE, 0, 0, 0));
        ASSERT_NE(shared, nullptr);
        *shared = GlimmetSharedData {};
    }

    void TearDown() override
    {
        pluginloading::StopAndUnload(m_module);
        UnmapViewOfFile(shared);
        CloseHandle(m_mapping);
        QV_API_Cleanup();
    }

    HMODULE Module()
    {
        if (!m_module) {
            m_module = LoadLibraryW(u"\\Program Files\\Yarvo\\glimmet.dll");
            EXPECT_NE(m_module, nullptr);
        }
        return m_module;
    }

    template<typename Proc>
    Proc Export(const char16_t* name)
    {
        return reinterpret_cast<Proc>(GetProcAddressW(Module(), name));
    }

    // Loads the plug-in and starts it, as the program does.
    Plugin* LoadAndStart() { return pluginloading::LoadAndStart(Module()); }

    // The primary service as the connection plug-in leaves it after a sign-in.
    static void SetPrimary(const char* nickname, const char* userName, int32_t presence, int32_t requested)
    {
        ServiceHandle primary = QV_GetPrimaryService();
        ServiceData record {};
        record.size = sizeof record;
        record.mask = kServiceMaskNickname | kServiceMaskUserName | kServiceMaskState | kServiceMaskAutoConnect;
        record.nickname = nickname;
        record.userName = userName;
        record.state = presence;
        record.autoConnect = requested;
        QV_SetServiceData(primary, &record);
        QV_ReleaseService(primary);
    }

    GlimmetSharedData* shared { nullptr };

private:
    HMODULE m_module { nullptr };
    HANDLE m_mapping { nullptr };
};

// A top-level window of this process that counts the broadcasts it hears.
class BroadcastListener {
public:
    BroadcastListener()
    {
        WNDCLASSW windowClass {};
        windowClass.lpfnWndProc = &BroadcastListener::Procedure;
        windowClass.lpszClassName = u"GlimmetTestListener";
        RegisterClassW(&windowClass);
        s_activate = RegisterWindowMessageW(u"YARVO_ACTIVATE");
        window = CreateWindowExW(0, u"GlimmetTestListener", u"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
        s_homeChanges = s_activations = 0;
    }
    ~BroadcastListener() { DestroyWindow(window); }
    BroadcastListener(const BroadcastListener&) = delete;
    BroadcastListener& operator=(const BroadcastListener&) = delete;

    int HomeChanges() const
    {
        pump::For(std::chrono::milliseconds(30));
        return s_homeChanges;
    }
    int Activations() const { return s_activations; }

    HWND window { nullptr };

private:
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
    {
        if (message == WM_WININICHANGE && wParam == 0xF2)
            ++s_homeChanges;
        else if (message == s_activate && s_activate)
            ++s_activations;
        return DefWindowProcW(window, message, wParam, lParam);
    }

    static inline int s_homeChanges = 0;
    static inline int s_activations = 0;
    static inline UINT s_activate = 0;
};

inline std::u16string ReadRegistryText(HKEY root, const std::u16string& key, const char16_t* name)
{
    WCHAR text[300] {};
    DWORD size = sizeof text - sizeof(WCHAR);
    HKEY opened = nullptr;
    if (RegOpenKeyExW(root, key.c_str(), 0, KEY_QUERY_VALUE, &opened) != ERROR_SUCCESS)
        return u"<missing>";
    const bool read = RegQueryValueExW(opened, name, nullptr, nullptr, reinterpret_cast<BYTE*>(text), &size) == ERROR_SUCCESS;
    RegCloseKey(opened);
    return read ? std::u16string(text) : u"<missing>";
}

inline DWORD ReadRegistryDword(HKEY root, const std::u16string& key, const char16_t* name)
{
    DWORD value = 0xFFFFFFFF, size = sizeof value;
    HKEY opened = nullptr;
    if (RegOpenKeyExW(root, key.c_str(), 0, KEY_QUERY_VALUE, &opened) != ERROR_SUCCESS)
        return value;
    RegQueryValueExW(opened, name, nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size);
    RegCloseKey(opened);
    return value;
}

}
