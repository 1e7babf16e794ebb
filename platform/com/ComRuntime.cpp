// COM initialisation, class creation, task memory and counted strings.
#include "com/ImagingFactory.h"
#include "com/MemoryStream.h"
#include "com/PictureImage.h"
#include "com/XmlDocument.h"

#include <win/modules.h>
#include <win/registry.h>

#include <win/com.h>
#include <win/kernel.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

using namespace platform::com;

namespace {

thread_local int initialised = 0;

struct ClassObjects {
    std::mutex lock;
    DWORD next_cookie { 1 };
    std::map<DWORD, std::pair<CLSID, IUnknown*>> registered;
};

ClassObjects& class_objects()
{
    static auto* c = new ClassObjects;
    return *c;
}

// In-process servers loaded for their classes, once each, until they say they can go.
struct ServerModules {
    std::mutex lock;
    std::vector<HMODULE> loaded;
};

ServerModules& server_modules()
{
    static auto* s = new ServerModules;
    return *s;
}

using GetClassObjectProc = HRESULT (*)(REFCLSID, REFIID, LPVOID*);
using CanUnloadNowProc = HRESULT (*)();

// The server a class is registered with: the default value of its "InprocServer32" key.
bool server_path(REFCLSID clsid, std::u16string& path)
{
    WCHAR name[40] {};
    StringFromGUID2(clsid, name, 40);
    std::u16string key = u"CLSID\\" + std::u16string(name) + u"\\InprocServer32";
    HKEY server = nullptr;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ, &server) != ERROR_SUCCESS)
        return false;
    WCHAR value[MAX_PATH + 1] {};
    DWORD size = sizeof(value) - sizeof(WCHAR);
    DWORD type = 0;
    LONG e = RegQueryValueExW(server, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(value), &size);
    RegCloseKey(server);
    if (e != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ))
        return false;
    path.assign(value, size / sizeof(WCHAR));
    while (!path.empty() && path.back() == 0)
        path.pop_back();
    return !path.empty();
}

HRESULT create_from_server(REFCLSID clsid, LPUNKNOWN outer, REFIID iid, LPVOID* object)
{
    std::u16string path;
    if (!server_path(clsid, path))
        return REGDB_E_CLASSNOTREG;
    HMODULE module = LoadLibraryW(path.c_str());
    if (!module)
        return CO_E_DLLNOTFOUND;
    auto get_class_object = reinterpret_cast<GetClassObjectProc>(GetProcAddress(module, "DllGetClassObject"));
    IClassFactory* factory = nullptr;
    HRESULT hr = get_class_object ? get_class_object(clsid, IID_IClassFactory, reinterpret_cast<LPVOID*>(&factory))
                                  : CO_E_ERRORINDLL;
    if (SUCCEEDED(hr) && !factory)
        hr = E_NOINTERFACE;
    if (SUCCEEDED(hr)) {
        hr = factory->CreateInstance(outer, iid, object);
        factory->Release();
    }
    std::lock_guard guard(server_modules().lock);
    auto& loaded = server_modules().loaded;
    if (get_class_object && std::find(loaded.begin(), loaded.end(), module) == loaded.end())
        loaded.push_back(module); // stays until CoFreeUnusedLibraries finds it idle
    else
        FreeLibrary(module);
    return hr;
}

// Counted strings carry their byte length in the 4 bytes before the text.
constexpr size_t bstr_prefix = sizeof(uint32_t);

}

PLATFORM_API HRESULT CoInitializeEx(LPVOID, DWORD)
{
    return initialised++ == 0 ? S_OK : S_FALSE;
}

PLATFORM_API HRESULT CoInitialize(LPVOID reserved)
{
    return CoInitializeEx(reserved, COINIT_APARTMENTTHREADED);
}

PLATFORM_API void CoUninitialize(void)
{
    if (initialised > 0)
        --initialised;
}

PLATFORM_API HRESULT CoCreateInstance(REFCLSID clsid, LPUNKNOWN outer, DWORD, REFIID iid, LPVOID* object)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    if (IsEqualGUID(clsid, CLSID_ImagingFactory)) {
        if (!ImagingAvailable())
            return REGDB_E_CLASSNOTREG;
        if (outer)
            return CLASS_E_NOAGGREGATION;
        auto* factory = new ImagingFactory;
        HRESULT hr = factory->QueryInterface(iid, object);
        factory->Release();
        return hr;
    }
    if (IsEqualGUID(clsid, CLSID_DOMDocument)) {
        if (outer)
            return CLASS_E_NOAGGREGATION;
        auto* document = new XmlNode;
        HRESULT hr = document->QueryInterface(iid, object);
        document->Release();
        return hr;
    }
    IUnknown* registered = nullptr;
    {
        std::lock_guard guard(class_objects().lock);
        for (auto& [cookie, entry] : class_objects().registered)
            if (IsEqualGUID(entry.first, clsid)) {
                registered = entry.second;
                registered->AddRef();
                break;
            }
    }
    if (!registered)
        return create_from_server(clsid, outer, iid, object);
    IClassFactory* factory = nullptr;
    HRESULT hr = registered->QueryInterface(IID_IClassFactory, reinterpret_cast<void**>(&factory));
    registered->Release();
    if (FAILED(hr))
        return hr;
    hr = factory->CreateInstance(outer, iid, object);
    factory->Release();
    return hr;
}

PLATFORM_API void CoFreeUnusedLibraries(void)
{
    std::vector<HMODULE> idle;
    {
        std::lock_guard guard(server_modules().lock);
        auto& loaded = server_modules().loaded;
        for (auto it = loaded.begin(); it != loaded.end();) {
            auto can_unload = reinterpret_cast<CanUnloadNowProc>(GetProcAddress(*it, "DllCanUnloadNow"));
            if (can_unload && can_unload() == S_OK) {
                idle.push_back(*it);
                it = loaded.erase(it);
            } else
                ++it;
        }
    }
    for (HMODULE module : idle)
        FreeLibrary(module);
}

PLATFORM_API void VariantInit(VARIANT* value)
{
    if (value)
        *value = VARIANT {};
}

PLATFORM_API HRESULT VariantClear(VARIANT* value)
{
    if (!value)
        return E_INVALIDARG;
    if (value->vt == VT_BSTR)
        SysFreeString(value->bstrVal);
    else if (value->vt == VT_UNKNOWN && value->punkVal)
        value->punkVal->Release();
    *value = VARIANT {};
    return S_OK;
}

PLATFORM_API HRESULT CoRegisterClassObject(REFCLSID clsid, LPUNKNOWN factory, DWORD, DWORD, LPDWORD cookie)
{
    if (!factory || !cookie)
        return E_INVALIDARG;
    std::lock_guard guard(class_objects().lock);
    factory->AddRef();
    *cookie = class_objects().next_cookie++;
    class_objects().registered[*cookie] = { clsid, factory };
    return S_OK;
}

PLATFORM_API HRESULT CoRevokeClassObject(DWORD cookie)
{
    IUnknown* factory = nullptr;
    {
        std::lock_guard guard(class_objects().lock);
        auto it = class_objects().registered.find(cookie);
        if (it == class_objects().registered.end())
            return E_INVALIDARG;
        factory = it->second.second;
        class_objects().registered.erase(it);
    }
    factory->Release();
    return S_OK;
}

PLATFORM_API LPVOID CoTaskMemAlloc(SIZE_T size)
{
    return std::malloc(size ? size : 1);
}

PLATFORM_API LPVOID CoTaskMemRealloc(LPVOID block, SIZE_T size)
{
    return std::realloc(block, size ? size : 1);
}

PLATFORM_API void CoTaskMemFree(LPVOID block)
{
    std::free(block);
}

PLATFORM_API HRESULT CreateStreamOnHGlobal(HGLOBAL block, BOOL delete_on_release, LPSTREAM* stream)
{
    if (!stream)
        return E_INVALIDARG;
    std::vector<uint8_t> initial;
    if (block) {
        // The stream starts with the block's bytes and keeps its own copy from then on.
        const auto* bytes = static_cast<const uint8_t*>(GlobalLock(block));
        initial.assign(bytes, bytes + GlobalSize(block));
        GlobalUnlock(block);
        if (delete_on_release)
            GlobalFree(block);
    }
    *stream = new MemoryStream(std::move(initial));
    return S_OK;
}

PLATFORM_API BSTR SysAllocStringLen(const WCHAR* text, UINT length)
{
    auto* block = static_cast<uint8_t*>(std::malloc(bstr_prefix + (static_cast<size_t>(length) + 1) * sizeof(WCHAR)));
    if (!block)
        return nullptr;
    uint32_t bytes = length * sizeof(WCHAR);
    std::memcpy(block, &bytes, bstr_prefix);
    auto* out = reinterpret_cast<WCHAR*>(block + bstr_prefix);
    if (text)
        std::memcpy(out, text, bytes);
    else
        std::memset(out, 0, bytes);
    out[length] = 0;
    return out;
}

PLATFORM_API BSTR SysAllocString(const WCHAR* text)
{
    if (!text)
        return nullptr;
    return SysAllocStringLen(text, static_cast<UINT>(std::char_traits<char16_t>::length(text)));
}

PLATFORM_API void SysFreeString(BSTR text)
{
    if (text)
        std::free(reinterpret_cast<uint8_t*>(text) - bstr_prefix);
}

PLATFORM_API INT SysReAllocString(BSTR* text, const WCHAR* with)
{
    if (!text)
        return FALSE;
    BSTR fresh = SysAllocString(with);
    if (with && !fresh)
        return FALSE;
    SysFreeString(*text);
    *text = fresh;
    return TRUE;
}

PLATFORM_API UINT SysStringByteLen(BSTR text)
{
    if (!text)
        return 0;
    uint32_t bytes;
    std::memcpy(&bytes, reinterpret_cast<uint8_t*>(text) - bstr_prefix, bstr_prefix);
    return bytes;
}

PLATFORM_API UINT SysStringLen(BSTR text)
{
    return SysStringByteLen(text) / sizeof(WCHAR);
}

PLATFORM_API int StringFromGUID2(REFGUID guid, LPWSTR out, int size)
{
    char text[40];
    std::snprintf(text, sizeof(text), "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", guid.Data1, guid.Data2,
                  guid.Data3, guid.Data4[0], guid.Data4[1], guid.Data4[2], guid.Data4[3], guid.Data4[4], guid.Data4[5],
                  guid.Data4[6], guid.Data4[7]);
    if (!out || size < 39)
        return 0;
    for (int i = 0; i < 39; ++i)
        out[i] = static_cast<WCHAR>(text[i]);
    return 39;
}

PLATFORM_API HRESULT CLSIDFromString(LPCWSTR text, CLSID* clsid)
{
    if (!text || !clsid)
        return E_INVALIDARG;
    char narrow[40] = {};
    for (int i = 0; i < 38; ++i) {
        if (!text[i] || text[i] > 0x7F)
            return E_INVALIDARG;
        narrow[i] = static_cast<char>(text[i]);
    }
    if (text[38] != 0)
        return E_INVALIDARG;
    unsigned d1, d2, d3, b[8];
    char close = 0;
    int n = std::sscanf(narrow, "{%8x-%4x-%4x-%2x%2x-%2x%2x%2x%2x%2x%2x%c", &d1, &d2, &d3, &b[0], &b[1], &b[2], &b[3],
                        &b[4], &b[5], &b[6], &b[7], &close);
    if (n != 12 || close != '}')
        return E_INVALIDARG;
    clsid->Data1 = d1;
    clsid->Data2 = static_cast<WORD>(d2);
    clsid->Data3 = static_cast<WORD>(d3);
    for (int i = 0; i < 8; ++i)
        clsid->Data4[i] = static_cast<BYTE>(b[i]);
    return S_OK;
}
