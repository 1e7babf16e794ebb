#include "home/HomeScreen.h"

#include "com/ComObject.h"
#include "kernel/DeviceText.h"
#include "shell/PluginDataChange.h"

#include <algorithm>
#include <string>

namespace platform::home {

namespace {

constexpr const char16_t* kClass = u"HomeScreen";
constexpr COLORREF kBackground = RGB(0x14, 0x2C, 0x5C);
constexpr COLORREF kText = RGB(0xF0, 0xF0, 0xF0);
constexpr COLORREF kHighlight = RGB(0x38, 0x88, 0xD8);
constexpr COLORREF kHighlightText = RGB(0xFF, 0xFF, 0xFF);
// Timers of the plug-ins carry their handle; the host's own ids stay below.
constexpr UINT_PTR kPluginTimerBase = 0x1000;

std::string clsid_text(const CLSID& clsid)
{
    WCHAR text[40] {};
    StringFromGUID2(clsid, text, 40);
    return Utf8FromWide(text);
}

// Owns a BSTR for one call.
struct Text {
    explicit Text(const char16_t* text) : value(SysAllocString(text)) { }
    ~Text() { SysFreeString(value); }
    Text(const Text&) = delete;
    Text& operator=(const Text&) = delete;
    BSTR value;
};

std::u16string attribute(IXMLDOMNode* node, const char16_t* name)
{
    IXMLDOMElement* element = nullptr;
    if (node->QueryInterface(IID_IXMLDOMElement, reinterpret_cast<void**>(&element)) != S_OK)
        return {};
    Text key(name);
    VARIANT value;
    VariantInit(&value);
    std::u16string text;
    if (element->getAttribute(key.value, &value) == S_OK && value.vt == VT_BSTR && value.bstrVal)
        text = value.bstrVal;
    VariantClear(&value);
    element->Release();
    return text;
}

}

// The site every plug-in gets; it forwards to the home screen while the screen lives.
class HomeScreen::Environment final : public IHomePluginEnvironment2, public com::ComObject<Environment> {
public:
    explicit Environment(HomeScreen* screen) : m_screen(screen) { }
    void Detach() { m_screen = nullptr; }

    STDMETHODIMP QueryInterface(REFIID iid, void** out) override
    {
        auto* self = static_cast<IHomePluginEnvironment2*>(this);
        return query(iid, out, { { &IID_IUnknown, self }, { &IID_IHomePluginEnvironment, self }, { &IID_IHomePluginEnvironment2, self } });
    }
    STDMETHODIMP_(ULONG) AddRef() override { return add_ref(); }
    STDMETHODIMP_(ULONG) Release() override { return release(); }
    STDMETHODIMP InvalidatePlugin(HPLUGIN plugin, DWORD flags) override
    {
        return m_screen ? m_screen->Invalidate(plugin, flags) : E_UNEXPECTED;
    }
    STDMETHODIMP SetSingleShotTimer(HPLUGIN plugin, UINT milliseconds) override
    {
        return m_screen ? m_screen->StartTimer(plugin, milliseconds) : E_UNEXPECTED;
    }
    STDMETHODIMP GetColor(HPLUGIN, LPCWSTR name, COLORREF* colour) override { return Colour(name, colour); }

private:
    HomeScreen* m_screen { nullptr };
};

HomeScreen::~HomeScreen()
{
    DestroyHostWindow();
    DropPlugins();
    if (m_environment) {
        m_environment->Detach();
        m_environment->Release();
    }
}

bool HomeScreen::Create()
{
    m_data_change = shell::PluginDataChangeMessage();
    m_environment = new Environment(this);
    if (!CreateHostWindow(kClass, u"Home", 0))
        return false;
    LoadScheme();
    return true;
}

LRESULT HomeScreen::Handle(UINT message, WPARAM wparam, LPARAM lparam)
{
    if (message == m_data_change && m_data_change) {
        CLSID clsid = shell::UnpackClassId(wparam, lparam);
        Record("datachange " + clsid_text(clsid));
        for (size_t i = 0; i < m_plugins.size(); ++i)
            if (IsEqualGUID(m_plugins[i].clsid, clsid))
                Send(m_plugins[i], PE_DATACHANGE);
        return 0;
    }
    switch (message) {
    case WM_HOTKEY:
        return 0; // the first screen: Back has nowhere to go
    case WM_KEYDOWN: {
        if (wparam == VK_UP || wparam == VK_DOWN) {
            int step = wparam == VK_UP ? -1 : 1;
            for (int i = m_selected + step; i >= 0 && i < static_cast<int>(m_plugins.size()); i += step)
                if (m_plugins[i].selectable) {
                    Select(i);
                    break;
                }
        } else if (wparam == VK_RETURN && m_selected >= 0) {
            Send(m_plugins[m_selected], PE_ACTION);
        } else if (m_selected >= 0 && (wparam == VK_LEFT || wparam == VK_RIGHT)) {
            PluginEvent event {};
            event.idEvent = PE_KEYDOWN;
            event.p.keydown.vk = static_cast<UINT>(wparam);
            m_plugins[m_selected].object->OnEvent(&event);
        }
        return 0;
    }
    case WM_LBUTTONUP: {
        POINT at { static_cast<short>(LOWORD(lparam)), static_cast<short>(HIWORD(lparam)) };
        for (size_t i = 0; i < m_plugins.size(); ++i)
            if (m_plugins[i].selectable && PtInRect(&m_plugins[i].rect, at)) {
                Select(static_cast<int>(i));
                Send(m_plugins[i], PE_ACTION);
                break;
            }
        return 0;
    }
    case WM_TIMER:
        if (wparam >= kPluginTimerBase) {
            KillTimer(m_window, wparam);
            if (Plugin* plugin = Find(reinterpret_cast<HPLUGIN>(wparam - kPluginTimerBase)))
                Send(*plugin, PE_TIMER);
        }
        return 0;
    case WM_SYSCOLORCHANGE:
        for (auto& plugin : m_plugins)
            Send(plugin, PE_SYSCOLORCHANGE);
        return 0;
    case WM_WININICHANGE:
        if (wparam == 0xF2) {
            Record("reload");
            DropPlugins();
            LoadScheme();
        }
        return 0;
    }
    return HostWindow::Handle(message, wparam, lparam);
}

void HomeScreen::LoadScheme()
{
    m_title.clear();
    HKEY key = nullptr;
    std::u16string chosen, fallback;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, u"ControlPanel\\Home", 0, KEY_READ, &key) == ERROR_SUCCESS) {
        auto read = [&](LPCWSTR name) {
            WCHAR text[MAX_PATH] {};
            DWORD size = sizeof text - sizeof(WCHAR), type = 0;
            bool ok = RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(text), &size) == ERROR_SUCCESS
                && type == REG_SZ;
            return ok ? std::u16string(text) : std::u16string();
        };
        chosen = read(u"Scheme");
        fallback = read(u"SchemeFailSafe");
        RegCloseKey(key);
    }
    if (!(!chosen.empty() && ReadScheme(chosen)) && !(!fallback.empty() && ReadScheme(fallback)))
        Record("no scheme");
    m_selected = -1;
    for (size_t i = 0; i < m_plugins.size() && m_selected < 0; ++i)
        if (m_plugins[i].selectable)
            m_selected = static_cast<int>(i);
    Layout();
}

bool HomeScreen::ReadScheme(const std::u16string& path)
{
    IXMLDOMDocument* document = nullptr;
    if (FAILED(CoCreateInstance(CLSID_DOMDocument, nullptr, CLSCTX_INPROC_SERVER, IID_IXMLDOMDocument,
                                reinterpret_cast<void**>(&document))))
        return false;
    VARIANT source;
    VariantInit(&source);
    source.vt = VT_BSTR;
    source.bstrVal = SysAllocString(path.c_str());
    VARIANT_BOOL loaded = VARIANT_FALSE;
    document->load(source, &loaded);
    VariantClear(&source);
    IXMLDOMElement* root = nullptr;
    BSTR root_name = nullptr;
    bool usable = loaded == VARIANT_TRUE && document->get_documentElement(&root) == S_OK
        && SUCCEEDED(root->get_nodeName(&root_name)) && root_name && std::u16string(root_name) == u"home";
    SysFreeString(root_name);
    if (usable) {
        Record("scheme " + Utf8FromWide(path));
        IXMLDOMNode* title = nullptr;
        Text title_path(u"title");
        if (root->selectSingleNode(title_path.value, &title) == S_OK) {
            BSTR text = nullptr;
            if (SUCCEEDED(title->get_text(&text)) && text)
                m_title = text;
            SysFreeString(text);
            title->Release();
        }
        IXMLDOMNode* defaults = nullptr;
        Text defaults_path(u"default");
        root->selectSingleNode(defaults_path.value, &defaults);
        IXMLDOMNodeList* plugins = nullptr;
        Text plugins_path(u"plugin");
        if (root->selectNodes(plugins_path.value, &plugins) == S_OK) {
            IXMLDOMNode* element = nullptr;
            while (plugins->nextNode(&element) == S_OK) {
                AddPlugin(element, defaults);
                element->Release();
            }
            plugins->Release();
        }
        if (defaults)
            defaults->Release();
    }
    if (root)
        root->Release();
    document->Release();
    return usable;
}

void HomeScreen::AddPlugin(IXMLDOMNode* element, IXMLDOMNode* defaults)
{
    Plugin plugin;
    std::u16string clsid = attribute(element, u"clsid");
    plugin.name = attribute(element, u"name");
    IHomePlugin* object = nullptr;
    if (FAILED(CLSIDFromString(clsid.c_str(), &plugin.clsid))
        || FAILED(CoCreateInstance(plugin.clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IHomePlugin, reinterpret_cast<void**>(&object)))) {
        Record("unusable " + Utf8FromWide(clsid));
        return;
    }
    plugin.object = object;
    plugin.handle = reinterpret_cast<HPLUGIN>(static_cast<uintptr_t>(m_next_handle++));
    if (FAILED(object->Initialize(plugin.handle, element, defaults))
        || FAILED(object->SetSite(static_cast<IHomePluginEnvironment2*>(m_environment)))) {
        Record("failed " + Utf8FromWide(plugin.name));
        object->SetSite(nullptr);
        object->Release();
        return;
    }
    object->GetHeight(&plugin.height);
    object->GetSelectability(&plugin.selectable);
    plugin.height = std::clamp(plugin.height, 0, 10000);
    Record("plugin " + Utf8FromWide(plugin.name) + " " + std::to_string(plugin.height));
    m_plugins.push_back(std::move(plugin));
}

void HomeScreen::DropPlugins()
{
    std::vector<Plugin> dropped;
    dropped.swap(m_plugins);
    for (auto& plugin : dropped) {
        plugin.object->SetSite(nullptr);
        plugin.object->Release();
    }
    m_selected = -1;
    CoFreeUnusedLibraries();
}

void HomeScreen::Layout()
{
    RECT client {};
    GetClientRect(m_window, &client);
    int y = kTitleHeight;
    for (auto& plugin : m_plugins) {
        plugin.rect = RECT { 0, y, client.right, y + plugin.height };
        y += plugin.height;
    }
    InvalidateRect(m_window, nullptr, TRUE);
}

void HomeScreen::Paint(HDC dc)
{
    RECT client {};
    GetClientRect(m_window, &client);
    HBRUSH background = CreateSolidBrush(kBackground);
    FillRect(dc, &client, background);
    DeleteObject(background);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, kText);
    RECT title { 6, 0, client.right - 6, kTitleHeight };
    DrawTextW(dc, m_title.c_str(), -1, &title, DT_SINGLELINE | DT_VCENTER | DT_CENTER | DT_END_ELLIPSIS);
    for (size_t i = 0; i < m_plugins.size(); ++i) {
        Plugin& plugin = m_plugins[i];
        if (plugin.height <= 0)
            continue;
        int saved = SaveDC(dc);
        IntersectClipRect(dc, plugin.rect.left, plugin.rect.top, plugin.rect.right, plugin.rect.bottom);
        PluginEvent event {};
        event.idEvent = PE_PAINT;
        event.p.paint.hdc = dc;
        event.p.paint.fSelected = static_cast<int>(i) == m_selected;
        event.p.paint.rcDraw = plugin.rect;
        plugin.object->OnEvent(&event);
        RestoreDC(dc, saved);
    }
}

void HomeScreen::Send(Plugin& plugin, PluginEventID id)
{
    PluginEvent event {};
    event.idEvent = id;
    plugin.object->OnEvent(&event);
}

void HomeScreen::Select(int index)
{
    if (index == m_selected)
        return;
    if (m_selected >= 0)
        InvalidateRect(m_window, &m_plugins[m_selected].rect, TRUE);
    m_selected = index;
    InvalidateRect(m_window, &m_plugins[index].rect, TRUE);
}

HomeScreen::Plugin* HomeScreen::Find(HPLUGIN handle)
{
    for (auto& plugin : m_plugins)
        if (plugin.handle == handle)
            return &plugin;
    return nullptr;
}

HRESULT HomeScreen::Invalidate(HPLUGIN handle, DWORD flags)
{
    Plugin* plugin = Find(handle);
    if (!plugin)
        return E_INVALIDARG;
    if (flags & (IPF_HEIGHT_CHANGED | IPF_SELECTABILITY_CHANGED)) {
        plugin->object->GetHeight(&plugin->height);
        plugin->object->GetSelectability(&plugin->selectable);
        plugin->height = std::clamp(plugin->height, 0, 10000);
        Record("height " + Utf8FromWide(plugin->name) + " " + std::to_string(plugin->height));
        Layout();
        return S_OK;
    }
    InvalidateRect(m_window, &plugin->rect, TRUE);
    return S_OK;
}

HRESULT HomeScreen::StartTimer(HPLUGIN handle, UINT milliseconds)
{
    if (!Find(handle))
        return E_INVALIDARG;
    return SetTimer(m_window, kPluginTimerBase + reinterpret_cast<uintptr_t>(handle), milliseconds, nullptr) ? S_OK : E_FAIL;
}

HRESULT HomeScreen::Colour(LPCWSTR name, COLORREF* colour)
{
    if (!name || !colour)
        return E_POINTER;
    static const struct {
        const char16_t* name;
        COLORREF colour;
    } kColours[] = {
        { u"COLOR_HOMETEXT", kText },
        { u"COLOR_HOMEHIGHLIGHT", kHighlight },
        { u"COLOR_HOMEHIGHLIGHTTEXT", kHighlightText },
        { u"COLOR_HOMEBACKGROUND", kBackground },
    };
    for (const auto& entry : kColours)
        if (std::u16string(name) == entry.name) {
            *colour = entry.colour;
            return S_OK;
        }
    return E_INVALIDARG;
}

}
