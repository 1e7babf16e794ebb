// A home-screen item for the tests of the phone's home screen: a Today custom item (export 240)
// and a home-screen plug-in class, both drawing a square in the colour of the shared section and
// counting what the home screen did to them there.
#include "HomeItemShared.h"
#include "TestComObject.h"

#include <home.h>
#include <todaycmn.h>
#include <windows.h>

#include <atomic>
#include <string>

namespace {

constexpr const char16_t* kItemClass = u"HomeTestItem";
HINSTANCE g_instance = nullptr;
std::atomic<int> g_locks { 0 };

HomeItemShared* shared()
{
    static HomeItemShared* data = [] {
        HANDLE mapping = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(HomeItemShared), kHomeItemSection);
        return mapping ? static_cast<HomeItemShared*>(MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, 0)) : nullptr;
    }();
    return data;
}

void paint_square(HDC dc, int left, int top)
{
    RECT square { left + kHomeItemSquare, top + kHomeItemSquare, left + kHomeItemSquare + kHomeItemSquareSize,
                  top + kHomeItemSquare + kHomeItemSquareSize };
    HBRUSH brush = CreateSolidBrush(shared() ? shared()->colour : 0);
    FillRect(dc, &square, brush);
    DeleteObject(brush);
}

LRESULT CALLBACK item_procedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam)
{
    switch (message) {
    case WM_TODAYCUSTOM_QUERYREFRESHCACHE: {
        if (shared())
            ++shared()->queries;
        HANDLE ready = OpenEventW(EVENT_ALL_ACCESS, FALSE, u"SYSTEM/ShellAPIReady");
        DWORD waited = ready ? WaitForSingleObject(ready, 1000) : WAIT_FAILED;
        if (ready)
            CloseHandle(ready);
        auto* item = reinterpret_cast<TODAYLISTITEM*>(wparam);
        if (waited != WAIT_OBJECT_0 || !item || item->cyp != 0)
            return FALSE;
        item->cyp = kHomeItemHeight;
        return TRUE;
    }
    case WM_TODAYCUSTOM_CLEARCACHE:
        if (shared())
            ++shared()->cleared;
        return TRUE;
    case WM_ERASEBKGND: {
        TODAYDRAWWATERMARKINFO info {};
        info.hdc = reinterpret_cast<HDC>(wparam);
        GetClientRect(hwnd, &info.rc);
        info.hwnd = hwnd;
        SendMessageW(GetParent(hwnd), TODAYM_DRAWWATERMARK, 0, reinterpret_cast<LPARAM>(&info));
        return 1;
    }
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        paint_square(dc, 0, 0);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, static_cast<COLORREF>(SendMessageW(GetParent(hwnd), TODAYM_GETCOLOR, TODAYCOLOR_TEXT, 0)));
        RECT text;
        GetClientRect(hwnd, &text);
        text.left += 2 * kHomeItemSquare + kHomeItemSquareSize;
        DrawTextW(dc, u"Test item", -1, &text, DT_SINGLELINE | DT_VCENTER | DT_NOCLIP);
        EndPaint(hwnd, &ps);
        return 0;
    }
    }
    return DefWindowProcW(hwnd, message, wparam, lparam);
}

class TestPlugin final : public IHomePlugin {
public:
    TestPlugin()
    {
        if (shared())
            ++shared()->plugins;
    }
    STDMETHODIMP QueryInterface(REFIID iid, void** out) override
    {
        *out = nullptr;
        if (!IsEqualGUID(iid, IID_IUnknown) && !IsEqualGUID(iid, IID_IObjectWithSite) && !IsEqualGUID(iid, IID_IHomePlugin))
            return E_NOINTERFACE;
        *out = static_cast<IHomePlugin*>(this);
        AddRef();
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++m_references; }
    STDMETHODIMP_(ULONG) Release() override
    {
        ULONG left = --m_references;
        if (left == 0) {
            if (shared()) {
                --shared()->plugins;
                if (m_site)
                    ++shared()->released_with_site;
            }
            if (m_site)
                m_site->Release();
            delete this;
        }
        return left;
    }
    STDMETHODIMP SetSite(IUnknown* site) override
    {
        if (m_site)
            m_site->Release();
        m_site = nullptr;
        return site ? site->QueryInterface(IID_IHomePluginEnvironment2, reinterpret_cast<void**>(&m_site)) : S_OK;
    }
    STDMETHODIMP GetSite(REFIID iid, void** out) override
    {
        *out = nullptr;
        return m_site ? m_site->QueryInterface(iid, out) : E_FAIL;
    }
    STDMETHODIMP Initialize(HPLUGIN plugin, IXMLDOMNode* parameters, IXMLDOMNode*) override
    {
        m_handle = plugin;
        IXMLDOMNamedNodeMap* attributes = nullptr;
        if (!parameters || parameters->get_attributes(&attributes) != S_OK)
            return E_FAIL;
        BSTR key = SysAllocString(u"name");
        IXMLDOMNode* name = nullptr;
        HRESULT hr = attributes->getNamedItem(key, &name);
        SysFreeString(key);
        attributes->Release();
        if (hr != S_OK)
            return E_FAIL;
        VARIANT value;
        VariantInit(&value);
        if (SUCCEEDED(name->get_nodeValue(&value)) && value.vt == VT_BSTR)
            m_name = value.bstrVal;
        VariantClear(&value);
        name->Release();
        return S_OK;
    }
    STDMETHODIMP GetHeight(int* height) override
    {
        *height = m_height;
        return S_OK;
    }
    STDMETHODIMP GetSelectability(BOOL* selectable) override
    {
        *selectable = TRUE;
        return S_OK;
    }
    STDMETHODIMP OnEvent(PluginEvent* event) override
    {
        switch (event->idEvent) {
        case PE_PAINT: {
            const PEPaint& paint = event->p.paint;
            COLORREF colour = 0;
            if (paint.fSelected && m_site && SUCCEEDED(m_site->GetColor(m_handle, u"COLOR_HOMEHIGHLIGHT", &colour))) {
                HBRUSH brush = CreateSolidBrush(colour);
                FillRect(paint.hdc, &paint.rcDraw, brush);
                DeleteObject(brush);
            }
            paint_square(paint.hdc, paint.rcDraw.left, paint.rcDraw.top);
            if (m_site && SUCCEEDED(m_site->GetColor(m_handle, paint.fSelected ? u"COLOR_HOMEHIGHLIGHTTEXT" : u"COLOR_HOMETEXT", &colour)))
                SetTextColor(paint.hdc, colour);
            SetBkMode(paint.hdc, TRANSPARENT);
            RECT text = paint.rcDraw;
            text.left += 2 * kHomeItemSquare + kHomeItemSquareSize;
            DrawTextW(paint.hdc, m_name.c_str(), -1, &text, DT_SINGLELINE | DT_VCENTER);
            break;
        }
        case PE_ACTION:
            if (shared())
                ++shared()->actions;
            m_height = kHomePluginGrownHeight;
            if (m_site) {
                m_site->InvalidatePlugin(m_handle, IPF_HEIGHT_CHANGED | IPF_SELECTABILITY_CHANGED);
                m_site->SetSingleShotTimer(m_handle, kHomePluginTimer);
            }
            break;
        case PE_TIMER:
            if (shared())
                ++shared()->timers;
            break;
        case PE_DATACHANGE:
            if (shared())
                ++shared()->data_changes;
            if (m_site)
                m_site->InvalidatePlugin(m_handle, 0);
            break;
        default:
            break;
        }
        return S_OK;
    }

private:
    std::atomic<ULONG> m_references { 1 };
    IHomePluginEnvironment2* m_site { nullptr };
    HPLUGIN m_handle { nullptr };
    int m_height { kHomePluginHeight };
    std::u16string m_name;
};

}

extern "C" BOOL WINAPI DllMain(HANDLE module, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH) {
        g_instance = static_cast<HINSTANCE>(module);
        WNDCLASSW cls {};
        cls.style = CS_HREDRAW | CS_VREDRAW;
        cls.lpfnWndProc = item_procedure;
        cls.hInstance = g_instance;
        cls.lpszClassName = kItemClass;
        RegisterClassW(&cls);
    } else if (reason == DLL_PROCESS_DETACH) {
        UnregisterClassW(kItemClass, g_instance);
    }
    return TRUE;
}

extern "C" __attribute__((visibility("default"))) HWND InitializeCustomItem(TODAYLISTITEM* item, HWND parent)
{
    if (!item || !item->fEnabled)
        return nullptr;
    HWND window = CreateWindowExW(0, kItemClass, u"Test item", WS_CHILD | WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT, 240, 0,
                                  parent, nullptr, g_instance, nullptr);
    if (window && shared())
        shared()->item_window = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(window));
    if (window)
        UpdateWindow(window);
    return window;
}

extern "C" __attribute__((visibility("default"))) HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, LPVOID* out)
{
    return testcom::ClassFactory<TestPlugin>::Get(clsid, CLSID_TestHomePlugin, iid, out, g_locks);
}

extern "C" __attribute__((visibility("default"))) HRESULT DllCanUnloadNow()
{
    return !shared() || (shared()->plugins == 0 && g_locks == 0) ? S_OK : S_FALSE;
}
