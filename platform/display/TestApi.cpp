#include "display/Display.h"
#include "display/Screen.h"
#include "kernel/DeviceRoot.h"
#include "user/InputRouter.h"
#include "user/WindowManager.h"

#include <platform_test.h>
#include <windows.h>

using platform::user::InputRouter;

void PlatformTest_StylusDown(int x, int y)
{
    InputRouter::instance().stylus_down(x, y);
}

void PlatformTest_StylusMove(int x, int y)
{
    InputRouter::instance().stylus_move(x, y);
}

void PlatformTest_StylusUp(int x, int y)
{
    InputRouter::instance().stylus_up(x, y);
}

void PlatformTest_Tap(int x, int y)
{
    PlatformTest_StylusDown(x, y);
    PlatformTest_StylusUp(x, y);
}

void PlatformTest_KeyDown(UINT virtual_key)
{
    InputRouter::instance().key(virtual_key, true);
}

void PlatformTest_KeyUp(UINT virtual_key)
{
    InputRouter::instance().key(virtual_key, false);
}

void PlatformTest_KeyPress(UINT virtual_key)
{
    PlatformTest_KeyDown(virtual_key);
    PlatformTest_KeyUp(virtual_key);
}

namespace {

struct KeyStroke {
    UINT vk;
    bool shift;
};

KeyStroke stroke_for(WCHAR c)
{
    if (c >= u'a' && c <= u'z')
        return { static_cast<UINT>(c - u'a' + 'A'), false };
    if (c >= u'A' && c <= u'Z')
        return { static_cast<UINT>(c), true };
    if (c >= u'0' && c <= u'9')
        return { static_cast<UINT>(c), false };
    switch (c) {
    case u' ':
        return { VK_SPACE, false };
    case u'\r':
    case u'\n':
        return { VK_RETURN, false };
    case u'\t':
        return { VK_TAB, false };
    case 8:
        return { VK_BACK, false };
    case u'.':
        return { VK_OEM_PERIOD, false };
    case u',':
        return { VK_OEM_COMMA, false };
    case u'-':
        return { VK_OEM_MINUS, false };
    case u'/':
        return { VK_OEM_2, false };
    case u'?':
        return { VK_OEM_2, true };
    case u'!':
        return { '1', true };
    case u'@':
        return { '2', true };
    case u'*':
        return { VK_MULTIPLY, false };
    case u'#':
        return { VK_TPOUND, false };
    default:
        return { 0, false };
    }
}

}

void PlatformTest_TypeText(LPCWSTR text)
{
    for (; text && *text; ++text) {
        KeyStroke k = stroke_for(*text);
        // What no key of the keypad makes comes as a character alone, as from an input method.
        if (!k.vk) {
            InputRouter::instance().character(*text);
            continue;
        }
        if (k.shift)
            PlatformTest_KeyDown(VK_SHIFT);
        PlatformTest_KeyPress(k.vk);
        if (k.shift)
            PlatformTest_KeyUp(VK_SHIFT);
    }
}

void PlatformTest_AdvanceInputClock(DWORD ms)
{
    InputRouter::instance().advance_clock(ms);
}

int PlatformTest_RunUntilIdle(void)
{
    int dispatched = 0;
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT)
            return -1;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
        ++dispatched;
    }
    return dispatched;
}

int PlatformTest_LastShowCommand(HWND hwnd)
{
    auto& manager = platform::user::WindowManager::instance();
    auto guard = manager.lock();
    const platform::user::Window* window = manager.find(hwnd);
    return window ? window->show_command : -1;
}

int PlatformTest_DispatchQueuedInput(void)
{
    int dispatched = 0;
    MSG msg {};
    while (PeekMessageW(&msg, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE)
           || PeekMessageW(&msg, nullptr, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
        ++dispatched;
    }
    return dispatched;
}

COLORREF PlatformTest_ScreenPixel(int x, int y)
{
    const auto& surface = platform::display::ScreenSurface();
    if (!surface.contains(x, y))
        return 0xFFFFFFFF;
    uint32_t p = surface.row(y)[x];
    return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
}

BOOL PlatformTest_SaveScreenshot(const char* png_path)
{
    return platform::display::Display::instance().save_png(png_path) ? TRUE : FALSE;
}

void PlatformTest_ConfigureScreen(int width, int height, int dpi, LPCWSTR platform_type)
{
    platform::display::ScreenConfig config;
    config.width = width;
    config.height = height;
    config.dpi = dpi;
    if (platform_type)
        config.platform_type = platform_type;
    platform::display::ConfigureScreen(config);
}

void PlatformTest_SetDeviceRoot(const char* host_folder)
{
    if (host_folder && *host_folder)
        platform::SetDeviceRoot(host_folder);
}
