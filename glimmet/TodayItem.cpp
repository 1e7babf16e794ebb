#include "TodayItem.h"

#include "GlimmetModule.h"
#include "GlimmetNames.h"
#include "GlimmetSharedData.h"
#include "TodayItemPainter.h"
#include "TodayPlugin.h"

#include <api/Phrases.h>
#include <common/PaintDC.h>
#include <common/RegistryValues.h>
#include <language/Phrase.h>

#include <aygshell.h>

namespace {

const WideString kItemKey = u"Software\\Microsoft\\Today\\Items\\Yarvo";
constexpr DWORD kCustomItem = 4;
constexpr DWORD kShellReadyWait = 1000;

void AnnounceHomeChange()
{
    PostMessageW(HWND_BROADCAST, WM_WININICHANGE, kHomeSettingsChange, 0);
}

LRESULT AnswerRefreshQuery(TODAYLISTITEM* item)
{
    if (HANDLE ready = OpenEventW(EVENT_ALL_ACCESS, FALSE, kShellReadyEvent)) {
        WaitForSingleObject(ready, kShellReadyWait);
        CloseHandle(ready);
    }
    if (!item || item->cyp != 0)
        return FALSE;
    GetTodayPlugin();
    const int lineHeight = GetTodayItemLineHeight();
    item->cyp = static_cast<DWORD>(2 * lineHeight + lineHeight / 2);
    RefreshTodayItem();
    return TRUE;
}

LRESULT CALLBACK TodayItemProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT: {
        PaintDC paint(window);
        RECT client;
        GetClientRect(window, &client);
        const auto colour = static_cast<COLORREF>(SendMessageW(GetParent(window), TODAYM_GETCOLOR, TODAYCOLOR_TEXT, 0));
        PaintTodayItem(paint.Handle(), client, colour, true);
        return 0;
    }
    case WM_ERASEBKGND: {
        TODAYDRAWWATERMARKINFO watermark {};
        watermark.hdc = reinterpret_cast<HDC>(wParam);
        GetClientRect(window, &watermark.rc);
        watermark.hwnd = window;
        SendMessageW(GetParent(window), TODAYM_DRAWWATERMARK, 0, reinterpret_cast<LPARAM>(&watermark));
        return 1;
    }
    case WM_LBUTTONUP:
        ActivateOrStartProgram();
        return 0;
    case WM_TODAYCUSTOM_QUERYREFRESHCACHE:
        return AnswerRefreshQuery(reinterpret_cast<TODAYLISTITEM*>(wParam));
    case WM_TODAYCUSTOM_CLEARCACHE:
        return 1;
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

}

void RegisterTodayItemClass(HINSTANCE module)
{
    WNDCLASSW windowClass {};
    windowClass.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;
    windowClass.lpfnWndProc = TodayItemProcedure;
    windowClass.hInstance = module;
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH));
    windowClass.lpszClassName = kTodayItemClass;
    RegisterClassW(&windowClass);
}

void UnregisterTodayItemClass(HINSTANCE module)
{
    UnregisterClassW(kTodayItemClass, module);
}

HWND CreateTodayItem(TODAYLISTITEM* item, HWND parent)
{
    if (!item || !item->fEnabled)
        return nullptr;
    const WideString title = Phrase("morvanta today item");
    HWND window = CreateWindowExW(0, kTodayItemClass, title.c_str(), WS_CHILD | WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT, 240,
                                  0, parent, nullptr, GlimmetModule(), nullptr);
    if (!window)
        return nullptr;
    if (GlimmetSharedData* data = GetGlimmetSharedData())
        data->itemWindow = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(window));
    UpdateWindow(window);
    return window;
}

bool IsTodayItemInstalled()
{
    WCHAR path[128] {};
    DWORD size = sizeof path;
    if (!QueryRegistryValue(HKEY_LOCAL_MACHINE, kItemKey, u"DLL", path, size))
        return false;
    DWORD enabled = 0;
    size = sizeof enabled;
    // An "Enabled" that cannot be read counts as enabled.
    return !QueryRegistryValue(HKEY_LOCAL_MACHINE, kItemKey, u"Enabled", &enabled, size) || enabled != 0;
}

void InstallTodayItem()
{
    WriteRegistryValue(HKEY_LOCAL_MACHINE, kItemKey, u"DLL", GetGlimmetModulePath());
    WriteRegistryValue(HKEY_LOCAL_MACHINE, kItemKey, u"Type", kCustomItem);
    WriteRegistryValue(HKEY_LOCAL_MACHINE, kItemKey, u"Enabled", 1);
    WriteRegistryValue(HKEY_LOCAL_MACHINE, kItemKey, u"Options", 0);
    WriteRegistryValue(HKEY_LOCAL_MACHINE, kItemKey, u"Selectability", 1);
    AnnounceHomeChange();
}

void RemoveTodayItem()
{
    RegDeleteKeyW(HKEY_LOCAL_MACHINE, kItemKey.c_str());
    AnnounceHomeChange();
}

void RefreshTodayItem()
{
    const GlimmetSharedData* data = GetGlimmetSharedData();
    if (data && data->itemWindow) {
        InvalidateRect(reinterpret_cast<HWND>(static_cast<uintptr_t>(data->itemWindow)), nullptr, TRUE);
        return;
    }
    SHOnPluginDataChange(&CLSID_GlimmetHomePlugin);
}
