// The Smartphone home screen (home.h): the current scheme's title and its plug-ins, each an
// in-process object created through the registry, stacked under the title and painted through
// their events. SHOnPluginDataChange from any process of the device reaches the plug-ins of that
// class as PE_DATACHANGE; the scheme is read again on WM_WININICHANGE with wParam 0xF2. What
// happens is recorded under "home".
#pragma once

#include "home/HostWindow.h"

#include <home.h>
#include <windows.h>

#include <string>
#include <vector>

namespace platform::home {

class HomeScreen final : public HostWindow {
public:
    HomeScreen() = default;
    ~HomeScreen() override;

    bool Create();

    static constexpr int kTitleHeight = 26;

private:
    class Environment;
    struct Plugin {
        CLSID clsid {};
        std::u16string name;
        IHomePlugin* object { nullptr };
        HPLUGIN handle { nullptr };
        int height { 0 };
        BOOL selectable { FALSE };
        RECT rect {};
    };

    LRESULT Handle(UINT message, WPARAM wparam, LPARAM lparam) override;
    void Paint(HDC dc) override;
    void Closing() override { DropPlugins(); }
    void LoadScheme();
    bool ReadScheme(const std::u16string& path);
    void AddPlugin(IXMLDOMNode* element, IXMLDOMNode* defaults);
    void DropPlugins();
    void Layout();
    void Send(Plugin& plugin, PluginEventID id);
    void Select(int index);
    Plugin* Find(HPLUGIN handle);

    // The environment's operations, on the home screen's thread.
    HRESULT Invalidate(HPLUGIN handle, DWORD flags);
    HRESULT StartTimer(HPLUGIN handle, UINT milliseconds);
    static HRESULT Colour(LPCWSTR name, COLORREF* colour);

    UINT m_data_change { 0 };
    Environment* m_environment { nullptr };
    std::u16string m_title;
    std::vector<Plugin> m_plugins;
    int m_selected { -1 };
    uint32_t m_next_handle { 1 };
};

}
