// The phone's home screen as a process of its own on the device root: the Today screen on a
// Pocket PC, the home screen on a Smartphone (the platform type), any other type neither. It
// loads the items and plug-ins the registry names, as the phone's shell does, and runs until it
// is told to close.
#include "home/HomeScreen.h"
#include "home/TodayScreen.h"

#include <objbase.h>
#include <windows.h>

#include <memory>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPWSTR, int)
{
    WCHAR type[64] {};
    SystemParametersInfoW(SPI_GETPLATFORMTYPE, sizeof type, type, 0);
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    std::unique_ptr<platform::home::TodayScreen> today;
    std::unique_ptr<platform::home::HomeScreen> home;
    if (type[0] == u'P') {
        today = std::make_unique<platform::home::TodayScreen>();
        if (!today->Create())
            return 2;
    } else if (type[0] == u'S') {
        home = std::make_unique<platform::home::HomeScreen>();
        if (!home->Create())
            return 2;
    } else {
        return 1;
    }
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    home.reset();
    today.reset();
    CoUninitialize();
    return static_cast<int>(msg.wParam);
}
